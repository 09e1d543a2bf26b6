#include "database/StudyImporter.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>

#include "database/CFieldExchange.h"
#include "database/DbConnection.h"
#include "database/UniqueIdAllocator.h"
#include "dicom/DicomCodec.h"
#include "dicom/DicomDataSet.h"
#include "dicom/DicomError.h"
#include "dicom/FileAccess.h"
#include "dicom/DicomText.h"

namespace tolmar::db {
namespace {

constexpr size_t kBatchSize = 500;
// Identifiers a server import takes from the counters at a time.
constexpr int32_t kIdBlock = 64;

}  // namespace

// Texts of the header, decoded by the data set's character set.
class HeaderText {
 public:
  explicit HeaderText(const DicomDataSet& ds) : m_ds(ds) {
    const std::string charset = ds.GetText(0x0008, 0x0005);
    if (charset.find("192") != std::string::npos) {
      m_kind = Kind::Utf8;
    } else if (charset.find("GB18030") != std::string::npos || charset.find("GBK") != std::string::npos) {
      m_kind = Kind::Gb18030;
    } else if (charset.find("2022 IR 87") != std::string::npos || charset.find("2022 IR 159") != std::string::npos) {
      // Japanese by code extension: JIS X 0208 (and 0212) switched in and out by escape
      // sequences, which ISO-2022-JP-2 decodes; stored raw they would be cut inside one.
      m_kind = Kind::Iso2022Japanese;
    }
  }

  // The value as it is filed: no longer than a text column holds, cut between characters
  // (never inside a surrogate pair), with a warning that names the element.
  QString Get(uint16_t group, uint16_t element) const {
    QString value = Decode(group, element);
    if (value.size() > kTextBindLength) {
      qsizetype keep = kTextBindLength;
      if (value.at(keep - 1).isHighSurrogate()) --keep;
      value.truncate(keep);
      const auto hex = [](uint16_t n) { return QString::number(n, 16).rightJustified(4, u'0').toUpper(); };
      m_warnings.push_back(QStringLiteral("(%1,%2) is longer than %3 characters and was cut")
                               .arg(hex(group), hex(element))
                               .arg(kTextBindLength)
                               .toStdString());
    }
    return value;
  }

  std::vector<std::string>& Warnings() const { return m_warnings; }

 private:
  QString Decode(uint16_t group, uint16_t element) const {
    const std::string raw = m_ds.GetText(group, element);
    // Leading blanks are not part of a value either.
    const size_t start = raw.find_first_not_of(' ');
    const std::string value = start == std::string::npos ? std::string() : raw.substr(start);
    switch (m_kind) {
      case Kind::Utf8: return QString::fromUtf8(value);
      case Kind::Gb18030: {
        QStringDecoder decoder("GB18030");
        if (decoder.isValid()) return decoder(QByteArray::fromStdString(value));
        return QString::fromLatin1(value);
      }
      case Kind::Iso2022Japanese: {
        QStringDecoder decoder("ISO-2022-JP-2");
        if (decoder.isValid()) return decoder(QByteArray::fromStdString(value));
        return QString::fromLatin1(value);
      }
      case Kind::Default: break;
    }
    return QString::fromLatin1(value);
  }

  enum class Kind { Default, Utf8, Gb18030, Iso2022Japanese };
  const DicomDataSet& m_ds;
  Kind m_kind = Kind::Default;
  mutable std::vector<std::string> m_warnings;
};

namespace {

QString DicomDateTime(std::string date, std::string time) {
  if (date.empty()) return {};
  FormatDicomDate(date);
  if (time.size() >= 6) {
    time = time.substr(0, 6);
    FormatDicomTime(time);
    return QString::fromStdString(date + " " + time);
  }
  return QString::fromStdString(date);
}

bool HasDicmMagic(const std::string& path) {
  FilePtr file = OpenInputFile(path, nullptr);
  char magic[4] = {};
  return file && std::fseek(file.get(), 128, SEEK_SET) == 0 &&
         std::fread(magic, 1, 4, file.get()) == 4 && std::equal(magic, magic + 4, "DICM");
}

// A file that exists but cannot be opened, or is no regular file, failed: it is not
// merely "not DICOM".
bool IsUnreadable(const DicomError& error) {
  return error.what.rfind(kCannotOpenReason, 0) == 0 ||
         error.what.find("not a regular file") != std::string::npos;
}

}  // namespace

// Statements prepared once for the whole import. Rows are inserted "ON CONFLICT DO
// NOTHING" and looked up again: when another importer filed the same patient, study or
// series meanwhile, the unique keys of the schema keep one row and every importer uses it.
struct StudyImporter::Statements {
  QSqlQuery findPatient;
  QSqlQuery insertPatient;
  QSqlQuery findStudy;
  QSqlQuery insertStudy;
  QSqlQuery findSeries;
  QSqlQuery insertSeries;
  QSqlQuery findImage;
  QSqlQuery insertImage;
};

// Identifiers for the rows of one import. On a file data source (one writer at a time)
// they come one by one from the counters inside the import's transaction. On a server
// they come in blocks through a connection of the importer's own that commits at once:
// taken inside the import's transaction, the counter rows would stay locked until the
// batch commits and two workstations importing at once would take turns.
class StudyImporter::IdSource {
 public:
  explicit IdSource(DbConnection& db) : m_db(db) {}

  bool Open(QString& error) {
    if (m_db.IsFileDataSource()) return true;
    m_own = std::make_unique<DbConnection>();
    if (!m_own->Open(m_db.GetConnect())) {
      error = m_own->LastError();
      return false;
    }
    return true;
  }

  int32_t Next(const QString& key, QString& error) {
    if (!m_own) {
      const int32_t id = AllocUniqueID(&m_db, key);
      if (id == 0) error = m_db.LastError();
      return id;
    }
    auto& block = m_blocks[key];
    if (block.first >= block.second) {
      const int32_t first = AllocUniqueIdRange(m_own.get(), key, kIdBlock);
      if (first == 0) {
        error = m_own->LastError();
        return 0;
      }
      block = {first, first + kIdBlock};
    }
    return block.first++;
  }

 private:
  DbConnection& m_db;
  std::unique_ptr<DbConnection> m_own;
  QHash<QString, std::pair<int32_t, int32_t>> m_blocks;  // next, end
};

StudyImporter::StudyImporter(DbConnection& db, int32_t deviceId) : m_db(db), m_deviceId(deviceId) {}

StudyImporter::~StudyImporter() {
  m_statements.reset();
  if (m_db.InTransaction()) m_db.RollbackTransaction();
}

QString StudyImporter::LastError() const { return m_error.isEmpty() ? m_db.LastError() : m_error; }

std::vector<std::string> StudyImporter::TakeWarnings() { return std::exchange(m_warnings, {}); }

bool StudyImporter::Begin() {
  // Two importers may file the first study of a new device at once: one row is made,
  // the other importer finds it.
  if (!m_db.ExecuteSQL(QStringLiteral("INSERT INTO T_DEVICE (F_DEV_ID,F_DEV_NAME,F_TYPE_ID,F_DEV_OWNER,"
                                      "F_DEV_FLAG) VALUES (?,?,0,0,0) ON CONFLICT DO NOTHING"),
                       {m_deviceId, QStringLiteral("本地存档 %1").arg(m_deviceId)})) {
    return false;
  }
  m_ids = std::make_unique<IdSource>(m_db);
  if (!m_ids->Open(m_error)) return false;
  m_statements = std::make_unique<Statements>();
  const auto prepare = [this](QSqlQuery& query, const char* sql) {
    query = QSqlQuery(m_db.Database());
    if (!query.prepare(m_db.Dialect().Translate(QString::fromLatin1(sql)))) {
      m_error = query.lastError().text();
      return false;
    }
    return true;
  };
  if (!prepare(m_statements->findPatient,
               "SELECT F_PAT_ID FROM T_PATIENT WHERE F_DEV_ID=? AND F_PAT_NO=? AND F_PAT_NAME=?") ||
      !prepare(m_statements->insertPatient,
               "INSERT INTO T_PATIENT (F_PAT_ID,F_DEV_ID,F_PAT_NO,F_PAT_NAME,F_SEX,F_PAT_BIRTH) VALUES (?,?,?,?,?,?) "
               "ON CONFLICT DO NOTHING") ||
      !prepare(m_statements->findStudy, "SELECT F_STU_ID FROM T_STUDY WHERE F_DEV_ID=? AND F_STU_UID=?") ||
      !prepare(m_statements->insertStudy,
               "INSERT INTO T_STUDY (F_STU_ID,F_PAT_ID,F_DEV_ID,F_STU_UID,F_STU_NO,F_REQ_NO,F_PAT_AGE,F_STU_DATE,"
               "F_STU_PLACE,F_STU_DESCRIB,F_MODALITY,F_CD_NO,F_REF_DOCTOR,F_STU_SPARE9,F_SER_COUNT,F_IMG_COUNT,"
               "F_STU_FLAG,F_STU_PERCENT) VALUES (?,?,?,?,?,?,?,?,?,?,?,NULL,?,?,0,0,0,0) ON CONFLICT DO NOTHING") ||
      !prepare(m_statements->findSeries, "SELECT F_SER_ID FROM T_SERIES WHERE F_STU_ID=? AND F_SER_UID=?") ||
      !prepare(m_statements->insertSeries,
               "INSERT INTO T_SERIES (F_SER_ID,F_STU_ID,F_SER_UID,F_SER_NO,F_MODALITY,F_SER_DESCRIB,F_BODY_PART,"
               "F_IMG_COUNT) VALUES (?,?,?,?,?,?,?,0) ON CONFLICT DO NOTHING") ||
      !prepare(m_statements->findImage, "SELECT F_IMG_ID FROM T_IMAGE WHERE F_SER_ID=? AND F_SOP_UID=?") ||
      !prepare(m_statements->insertImage,
               "INSERT INTO T_IMAGE (F_IMG_ID,F_SER_ID,F_SOP_UID,F_SOP_CLASS_UID,F_IMG_NO,F_FRAMES,F_FILE_PATH,"
               "F_FILE_SIZE) VALUES (?,?,?,?,?,?,?,?) ON CONFLICT DO NOTHING")) {
    return false;
  }
  return m_db.BeginTransaction();
}

namespace {

bool Run(QSqlQuery& query, const QVariantList& params, QString& error) {
  for (qsizetype i = 0; i < params.size(); ++i) {
    // A missing element is an empty text, not NULL: NULL is kept for "never set".
    const QVariant& value = params[i];
    const bool nullText = value.metaType() == QMetaType::fromType<QString>() && value.toString().isNull();
    query.bindValue(static_cast<int>(i), nullText ? QVariant(QStringLiteral("")) : value);
  }
  if (!query.exec()) {
    error = query.lastError().text();
    return false;
  }
  return true;
}

// First column of the first row, 0 when there is none.
bool RunFind(QSqlQuery& query, const QVariantList& params, int32_t& id, QString& error) {
  if (!Run(query, params, error)) return false;
  id = query.next() ? static_cast<int32_t>(query.value(0).toLongLong()) : 0;
  query.finish();
  return true;
}

}  // namespace

bool StudyImporter::FindOrInsert(QSqlQuery& find, const QVariantList& findParams, QSqlQuery& insert,
                                 const QString& key, const std::function<QVariantList(int32_t)>& insertParams,
                                 int32_t& id, bool& inserted) {
  inserted = false;
  if (!RunFind(find, findParams, id, m_error)) return false;
  if (id != 0) return true;
  const int32_t fresh = m_ids->Next(key, m_error);
  if (fresh == 0) return false;
  // Inserted, or taken meanwhile by another importer: either way the find names the row.
  if (!Run(insert, insertParams(fresh), m_error)) return false;
  insert.finish();
  if (!RunFind(find, findParams, id, m_error)) return false;
  if (id == 0) {
    m_error = QStringLiteral("the row of %1 was neither inserted nor found").arg(key);
    return false;
  }
  inserted = id == fresh;
  return true;
}

StudyImporter::FileResult StudyImporter::ImportFile(const std::string& path, bool named, std::string& reason) {
  ++m_counts.files;
  DicomError error;
  const auto ds = ReadDicomFile(path, ReadMode::HeaderOnly, &error);
  if (!ds) {
    if (!named && !IsUnreadable(error) && !HasDicmMagic(path)) {
      ++m_counts.notDicom;
      reason = "not a DICOM file";
      return FileResult::NotDicom;
    }
    ++m_counts.failed;
    reason = error.ToString();
    return FileResult::Failed;
  }
  const HeaderText text(*ds);
  const QString studyUid = text.Get(0x0020, 0x000D);
  const QString seriesUid = text.Get(0x0020, 0x000E);
  const QString sopUid = text.Get(0x0008, 0x0018);
  if (studyUid.isEmpty() || seriesUid.isEmpty() || sopUid.isEmpty()) {
    ++m_counts.failed;
    reason = studyUid.isEmpty()    ? "no study instance UID (0020,000D)"
             : seriesUid.isEmpty() ? "no series instance UID (0020,000E)"
                                   : "no SOP instance UID (0008,0018)";
    return FileResult::Failed;
  }
  std::error_code ec;
  const QString filePath =
      QString::fromStdString(std::filesystem::absolute(path, ec).lexically_normal().string());
  if (filePath.size() > kTextBindLength) {
    // A cut path would name another file: such a file is not filed at all.
    ++m_counts.failed;
    reason = "its path is longer than " + std::to_string(kTextBindLength) + " characters";
    return FileResult::Failed;
  }
  const auto size = std::filesystem::file_size(path, ec);
  const FileResult result = FileRows(*ds, text, {studyUid, seriesUid, sopUid}, filePath,
                                     static_cast<qlonglong>(ec ? 0 : std::min<uintmax_t>(size, INT32_MAX)));
  for (auto& warning : text.Warnings()) m_warnings.push_back(path + ": " + warning);
  if (result == FileResult::DatabaseError) reason = m_error.toStdString();
  return result;
}

StudyImporter::FileResult StudyImporter::FileRows(const DicomDataSet& ds, const HeaderText& text, const Uids& uids,
                                                  const QString& filePath, qlonglong fileSize) {
  const QString& studyUid = uids.study;
  const QString& seriesUid = uids.series;
  const QString& sopUid = uids.sop;
  Statements& st = *m_statements;
  bool inserted = false;

  // Patient: by patient ID and name on this device.
  const QString patientNo = text.Get(0x0010, 0x0020);
  const QString patientName = text.Get(0x0010, 0x0010);
  const QString patientKey = patientNo + QChar(0x1F) + patientName;
  int32_t patientId = m_patients.value(patientKey, 0);
  if (patientId == 0) {
    const QString sex = text.Get(0x0010, 0x0040);
    const QString birth = DicomDateTime(ds.GetText(0x0010, 0x0030), {});
    if (!FindOrInsert(st.findPatient, {m_deviceId, patientNo, patientName}, st.insertPatient,
                      QStringLiteral("[T_PATIENT]"),
                      [&](int32_t id) { return QVariantList{id, m_deviceId, patientNo, patientName, sex, birth}; },
                      patientId, inserted)) {
      return FileResult::DatabaseError;
    }
    if (inserted) ++m_counts.patientsAdded;
    m_patients.insert(patientKey, patientId);
  }

  // Study: by its UID on this device.
  int32_t studyId = m_studies.value(studyUid, 0);
  if (studyId == 0) {
    QString studyNo = text.Get(0x0008, 0x0050);
    if (studyNo.isEmpty()) studyNo = text.Get(0x0020, 0x0010);
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
    const QVariantList values{studyUid,
                              studyNo,
                              text.Get(0x0008, 0x0050),
                              text.Get(0x0010, 0x1010),
                              DicomDateTime(ds.GetText(0x0008, 0x0020), ds.GetText(0x0008, 0x0030)),
                              text.Get(0x0018, 0x0015),
                              text.Get(0x0008, 0x1030),
                              text.Get(0x0008, 0x0060),
                              text.Get(0x0008, 0x0090),
                              now};
    if (!FindOrInsert(st.findStudy, {m_deviceId, studyUid}, st.insertStudy, QStringLiteral("[T_STUDY]"),
                      [&](int32_t id) { return QVariantList{id, patientId, m_deviceId} + values; }, studyId,
                      inserted)) {
      return FileResult::DatabaseError;
    }
    if (inserted) ++m_counts.studiesAdded;
    m_studies.insert(studyUid, studyId);
  }
  m_batchStudies.insert(studyId);

  // Series: by its UID within the study.
  const QString seriesKey = QString::number(studyId) + u'/' + seriesUid;
  int32_t seriesId = m_series.value(seriesKey, 0);
  if (seriesId == 0) {
    const QVariantList values{seriesUid, text.Get(0x0020, 0x0011).toInt(), text.Get(0x0008, 0x0060),
                              text.Get(0x0008, 0x103E), text.Get(0x0018, 0x0015)};
    if (!FindOrInsert(st.findSeries, {studyId, seriesUid}, st.insertSeries, QStringLiteral("[T_SERIES]"),
                      [&](int32_t id) { return QVariantList{id, studyId} + values; }, seriesId, inserted)) {
      return FileResult::DatabaseError;
    }
    if (inserted) ++m_counts.seriesAdded;
    m_series.insert(seriesKey, seriesId);
  }

  // Image: by its SOP instance UID within the series. The insert does nothing when the
  // series already holds it (filed before, or by another importer just now).
  const int32_t imageId = m_ids->Next(QStringLiteral("[T_IMAGE]"), m_error);
  if (imageId == 0) return FileResult::DatabaseError;
  const QString frames = text.Get(0x0028, 0x0008);
  if (!Run(st.insertImage,
           {imageId, seriesId, sopUid, text.Get(0x0008, 0x0016), text.Get(0x0020, 0x0013).toInt(),
            frames.isEmpty() ? 1 : frames.toInt(), filePath, fileSize},
           m_error)) {
    return FileResult::DatabaseError;
  }
  const bool added = st.insertImage.numRowsAffected() > 0;
  st.insertImage.finish();
  if (!added) {
    ++m_counts.alreadyPresent;
    return FileResult::AlreadyPresent;
  }
  ++m_counts.imagesAdded;
  if (!FlushBatchIfDue()) return FileResult::DatabaseError;
  return FileResult::Added;
}

bool StudyImporter::FlushBatchIfDue() {
  if (++m_inBatch < kBatchSize) return true;
  m_inBatch = 0;
  if (!UpdateCounts() || !m_db.CommitTransaction() || !m_db.BeginTransaction()) {
    if (m_error.isEmpty()) m_error = m_db.LastError();
    return false;
  }
  return true;
}

// The series and image counts of the studies this batch touched, counted inside the
// batch's transaction so that no commit leaves a study whose counts disagree with its
// rows (an import killed halfway lists what it filed). Each study row is locked first,
// in identifier order: the counts are then taken after any other importer of the same
// study has committed, and two importers never wait for each other in a circle.
bool StudyImporter::UpdateCounts() {
  for (int32_t studyId : m_batchStudies) {
    if (!m_db.ExecuteSQL(QStringLiteral("UPDATE T_STUDY SET F_STU_FLAG=F_STU_FLAG WHERE F_STU_ID=?"), {studyId}) ||
        !m_db.ExecuteSQL(QStringLiteral("UPDATE T_SERIES SET F_IMG_COUNT=(SELECT COUNT(*) FROM T_IMAGE i "
                                        "WHERE i.F_SER_ID=T_SERIES.F_SER_ID) WHERE F_STU_ID=?"),
                         {studyId}) ||
        !m_db.ExecuteSQL(QStringLiteral("UPDATE T_STUDY SET F_SER_COUNT=(SELECT COUNT(*) FROM T_SERIES s WHERE "
                                        "s.F_STU_ID=?),F_IMG_COUNT=(SELECT COUNT(*) FROM T_IMAGE i JOIN T_SERIES s "
                                        "ON s.F_SER_ID=i.F_SER_ID WHERE s.F_STU_ID=?) WHERE F_STU_ID=?"),
                         {studyId, studyId, studyId})) {
      m_error = m_db.LastError();
      return false;
    }
  }
  m_batchStudies.clear();
  return true;
}

bool StudyImporter::Finish() {
  if (!UpdateCounts()) {
    m_db.RollbackTransaction();
    return false;
  }
  m_statements.reset();
  if (!m_db.CommitTransaction()) {
    m_error = m_db.LastError();
    return false;
  }
  return true;
}

std::vector<std::pair<std::string, bool>> StudyImporter::CollectFiles(const std::vector<std::string>& paths,
                                                                     std::vector<std::string>& missing) {
  std::vector<std::pair<std::string, std::string>> unreadable;
  return CollectFiles(paths, missing, unreadable);
}

std::vector<std::pair<std::string, bool>> StudyImporter::CollectFiles(
    const std::vector<std::string>& paths, std::vector<std::string>& missing,
    std::vector<std::pair<std::string, std::string>>& unreadable) {
  std::vector<std::pair<std::string, bool>> files;
  for (const auto& path : paths) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
      missing.push_back(path);
      continue;
    }
    if (!std::filesystem::is_directory(status)) {
      // Named files are taken as they are; the import refuses what is not a regular file.
      files.emplace_back(path, true);
      continue;
    }
    std::vector<std::string> found;
    std::vector<UnreadablePath> folders;
    ListFilesBelow(path, found, folders);
    for (auto& folder : folders) unreadable.emplace_back(std::move(folder.path), std::move(folder.reason));
    std::sort(found.begin(), found.end());
    for (auto& file : found) files.emplace_back(std::move(file), false);
  }
  return files;
}

}  // namespace tolmar::db
