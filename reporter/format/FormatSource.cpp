#include "reporter/format/FormatSource.h"

#include <QDir>
#include <QFileInfo>

#include "database/CTableRptFormat.h"
#include "database/DbConnection.h"
#include "reporter/format/ModalityIds.h"

namespace tolmar::reporter {
namespace {

FormatRecord RecordOf(const db::CTableRptFormat& table) {
  return {table.m_F_FMT_ID, table.m_F_MODALITY_ID, table.m_F_FMT_NAME, table.m_F_FMT_SYNTAX};
}

bool OpenFormats(db::CTableRptFormat& table, const QString& filter, QString* error) {
  table.m_strFilter = filter;
  table.m_strSort = QStringLiteral("F_FMT_ID");
  if (table.Open()) return true;
  if (error) *error = table.LastError();
  return false;
}

}  // namespace

bool ReadFormatRecord(db::DbConnection& db, int32_t id, FormatRecord& out, bool& found,
                      QString* error) {
  db::CTableRptFormat table(&db);
  found = false;
  if (!OpenFormats(table, QStringLiteral("F_FMT_ID=%1").arg(id), error)) return false;
  if (!table.IsEOF()) {
    out = RecordOf(table);
    found = true;
  }
  table.Close();
  return true;
}

bool ReadAllFormats(db::DbConnection& db, std::vector<FormatRecord>& out, QString* error) {
  db::CTableRptFormat table(&db);
  if (!OpenFormats(table, {}, error)) return false;
  out.clear();
  for (; !table.IsEOF(); table.MoveNext()) out.push_back(RecordOf(table));
  table.Close();
  return true;
}

bool DefaultFormatId(db::DbConnection& db, const QString& studyModality, int32_t& id,
                     QString* error) {
  std::vector<FormatRecord> formats;
  if (!ReadAllFormats(db, formats, error)) return false;
  id = 0;
  QList<int32_t> wanted;
  for (const QString& modality : StudyModalities(studyModality)) {
    const int32_t modalityId = ModalityId(modality);
    if (modalityId != 0) wanted << modalityId;
  }
  wanted << 0;
  for (int32_t modalityId : wanted) {
    for (const FormatRecord& format : formats) {
      if (format.modalityId == modalityId) {
        id = format.id;
        return true;
      }
    }
  }
  return true;
}

bool ExportFormatCache(db::DbConnection& db, const QString& path, QString* error) {
  std::vector<FormatRecord> formats;
  return ReadAllFormats(db, formats, error) && FormatTemplateFile::Write(path, formats, error);
}

FormatSource::FormatSource(QString programFolder, DatabaseProvider database)
    : m_programFolder(std::move(programFolder)), m_database(std::move(database)) {}

QString FormatSource::CachePath() const {
  return QDir(m_programFolder).absoluteFilePath(FormatTemplateFile::kFileName);
}

FormatSource::Result FormatSource::Load(int32_t id) const {
  Result result;
  result.cachePath = CachePath();
  FormatTemplateFile::Lookup lookup =
      FormatTemplateFile::FindInFile(result.cachePath, id, result.record);
  if (lookup == FormatTemplateFile::Lookup::Found) {
    result.outcome = Outcome::Found;
    return result;
  }
  db::DbConnection* database = m_database ? m_database() : nullptr;
  if (!database) {
    result.detail = QStringLiteral("format %1 is not in %2 and the database cannot be reached")
                        .arg(id)
                        .arg(result.cachePath);
    return result;
  }
  bool found = false;
  QString error;
  if (!ReadFormatRecord(*database, id, result.record, found, &error)) {
    result.detail = error;
    return result;
  }
  if (!found) {
    result.detail = QStringLiteral("format %1 is neither in %2 nor in T_RPT_FORMAT")
                        .arg(id)
                        .arg(result.cachePath);
    return result;
  }
  // The local file lags behind the database: bring it up to date for the next
  // report. A folder the user cannot write to only costs that refresh.
  if (QFileInfo(m_programFolder).isWritable()) ExportFormatCache(*database, result.cachePath);
  result.outcome = Outcome::Found;
  return result;
}

}  // namespace tolmar::reporter
