/*
 * Reads report formats from the T_RPT_FORMAT table and keeps the REPTEMPL.DB file in the program
 * folder in step with it. Load asks the database first and falls back to the file. When the
 * database returns a record that the file lacks or holds differently, the whole table is exported
 * again. DefaultFormatId chooses a format from the study's modality texts through ModalityIds, and
 * falls back to modality 0.
 */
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
  // Sorting by id makes "first" mean the lowest id, both in DefaultFormatId and in the record
  // order of the exported file.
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
  // A failed open returns false with found still false; an open that returns no row succeeds with
  // found false.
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
  // Modality 0 is tried last, so for "CT\MR" the search order is 1, 2, then 0. Unknown texts map
  // to 0 and are dropped in the loop above, so they are covered only by this last entry.
  wanted << 0;
  for (int32_t modalityId : wanted) {
    for (const FormatRecord& format : formats) {
      if (format.modalityId == modalityId) {
        id = format.id;
        return true;
      }
    }
  }
  // No match still counts as success, with id left at 0; only a failed read returns false.
  return true;
}

bool ExportFormatCache(db::DbConnection& db, const QString& path, QString* error) {
  std::vector<FormatRecord> formats;
  // Nothing is written when the table cannot be read.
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
  FormatRecord cached;
  // The file is read even when the database can be reached, so that its copy can be compared with
  // the database record.
  const FormatTemplateFile::Lookup lookup =
      FormatTemplateFile::FindInFile(result.cachePath, id, cached);
  // The database holds the formats as they are now; the file is the copy a
  // workstation opens reports with when the database cannot be reached.
  if (db::DbConnection* database = m_database ? m_database() : nullptr) {
    bool found = false;
    QString error;
    // The database is used only when the provider exists and returns a connection; otherwise the
    // lookup goes straight to the file.
    if (ReadFormatRecord(*database, id, result.record, found, &error) && found) {
      // A file that is damaged, unreadable or lacks the id also counts as not current, so each of
      // these states leads to a full export. The export's result is ignored, and the database
      // record is returned either way.
      const bool current = lookup == FormatTemplateFile::Lookup::Found &&
                           cached.text == result.record.text && cached.name == result.record.name;
      // A folder the user cannot write to only costs the refresh.
      if (!current && QFileInfo(m_programFolder).isWritable())
        ExportFormatCache(*database, result.cachePath);
      result.outcome = Outcome::Found;
      return result;
    }
    // A successful query that found nothing, or a failure that gave no message, is reported as a
    // missing row; otherwise the database error is kept. This detail is added to the file message
    // below.
    result.detail = found || error.isEmpty()
                        ? QStringLiteral("format %1 is not in T_RPT_FORMAT").arg(id)
                        : error;
  }
  // A record taken from the file has modalityId 0, because the file does not store it.
  if (lookup == FormatTemplateFile::Lookup::Found) {
    result.record = cached;
    result.outcome = Outcome::Found;
    return result;
  }
  const QString fileState =
      lookup == FormatTemplateFile::Lookup::Damaged      ? QStringLiteral("damaged")
      : lookup == FormatTemplateFile::Lookup::Unreadable ? QStringLiteral("unreadable")
                                                         : QStringLiteral("without it");
  // For example, id 7 missing from both sources gives "format 7 not found: <path> is without it;
  // format 7 is not in T_RPT_FORMAT".
  result.detail =
      QStringLiteral("format %1 not found: %2 is %3%4")
          .arg(id)
          .arg(result.cachePath, fileState,
               result.detail.isEmpty() ? QString() : QStringLiteral("; ") + result.detail);
  return result;
}

}  // namespace tolmar::reporter
