// Code 2: query a device again, so that the database holds its fresh patient list.
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <map>

#include "ArchiveDevice.h"
#include "ArchiveRows.h"
#include "DicomNodeClient.h"
#include "IncomingStore.h"
#include "RelayCommands.h"
#include "SqlCondition.h"
#include "database/DbConnection.h"
#include "database/StudyImporter.h"
#include "database/UniqueIdAllocator.h"
#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dcdatset.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dicom/DicomText.h"

namespace tolmar::relay {
namespace {

// Pairs a result code with the text that explains it, for the early returns of QueryDevice.
CommandOutcome Failed(int code, const QString& why) { return {code, why}; }

// Texts of a query answer, decoded by its character set.
class AnswerText {
 public:
  // Picks the decoder once, from the answer's Specific Character Set. A name containing 192
  // (ISO_IR 192) reads as UTF-8, and one containing GB18030 or GBK reads as GB18030. Any other or
  // missing set leaves the decoder invalid, so Get falls back to Latin-1.
  explicit AnswerText(DcmItem& item) : m_item(item) {
    OFString charset;
    item.findAndGetOFStringArray(DCM_SpecificCharacterSet, charset);
    const QString name = QString::fromLatin1(charset.c_str());
    if (name.contains(QStringLiteral("192"))) {
      m_decoder = QStringDecoder(QStringDecoder::Utf8);
    } else if (name.contains(QStringLiteral("GB18030")) || name.contains(QStringLiteral("GBK"))) {
      m_decoder = QStringDecoder("GB18030");
    }
  }

  // Returns an empty text when the element is absent or cannot be read. A multi-valued element
  // comes back whole, with its values still joined by backslashes. The bytes are trimmed of
  // padding before decoding.
  QString Get(const DcmTagKey& tag) {
    OFString value;
    if (m_item.findAndGetOFStringArray(tag, value).bad()) return {};
    const QByteArray bytes =
        QByteArray(value.c_str(), static_cast<qsizetype>(value.size())).trimmed();
    if (m_decoder.isValid()) return m_decoder.decode(bytes);
    return QString::fromLatin1(bytes);
  }
  // The suite's date form "YYYY.MM.DD" (and " HH:MM:SS" when a time is given).
  QString DateTime(const DcmTagKey& dateTag, const DcmTagKey& timeTag) {
    // A date shorter than eight characters gives an empty text; a longer one keeps its first eight
    // before FormatDicomDate.
    std::string date = Get(dateTag).toStdString();
    if (date.size() < 8) return {};
    date = date.substr(0, 8);
    FormatDicomDate(date);
    // Passing the birth date tag as the time tag signals a date alone, so no time is read for
    // birth dates.
    std::string time = timeTag == DCM_PatientBirthDate ? std::string() : Get(timeTag).toStdString();
    // A time needs six characters (HHMMSS). A value such as 101530.25 is cut to 101530 before
    // formatting, and a shorter or absent time leaves the date alone.
    if (time.size() >= 6) {
      time = time.substr(0, 6);
      FormatDicomTime(time);
      return QString::fromStdString(date + " " + time);
    }
    return QString::fromStdString(date);
  }

 private:
  DcmItem& m_item;
  QStringDecoder m_decoder;
};

// Renders a date in the DICOM yyyyMMdd form used by the query's date range.
QString DicomDate(const QDate& date) { return date.toString(QStringLiteral("yyyyMMdd")); }

// Study-level keys: the conditions as matching keys, the rest as return keys.
DcmDataset StudyKeys(const FindKeys& keys) {
  // The query declares ISO_IR 192, so every matching key below is written as UTF-8. An empty value
  // asks the node to return that element without narrowing the match.
  DcmDataset query;
  query.putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 192");
  query.putAndInsertString(DCM_QueryRetrieveLevel, "STUDY");
  const auto put = [&](const DcmTagKey& tag, const QString& value) {
    query.putAndInsertString(tag, value.toUtf8().constData());
  };
  put(DCM_PatientName, keys.patientName);
  put(DCM_PatientID, keys.patientId);
  put(DCM_PatientSex, keys.patientSex);
  // Birth date is only a return key; no field of FindKeys fills it.
  put(DCM_PatientBirthDate, QString());
  QString range;
  // Builds a DICOM range: only a start F gives "F-", only an end T gives "-T", and both give
  // "F-T", while equal ends give just "F". With neither date set, the empty key matches every
  // date.
  if (keys.studyDateFrom.isValid() || keys.studyDateTo.isValid()) {
    range = (keys.studyDateFrom.isValid() ? DicomDate(keys.studyDateFrom) : QString()) + u'-' +
            (keys.studyDateTo.isValid() ? DicomDate(keys.studyDateTo) : QString());
    if (keys.studyDateFrom.isValid() && keys.studyDateFrom == keys.studyDateTo)
      range = DicomDate(keys.studyDateFrom);
  }
  put(DCM_StudyDate, range);
  put(DCM_ModalitiesInStudy, keys.modality);
  for (const DcmTagKey& tag :
       {DCM_StudyTime, DCM_AccessionNumber, DCM_StudyID, DCM_StudyInstanceUID, DCM_StudyDescription,
        DCM_ReferringPhysicianName, DCM_PatientAge, DCM_NumberOfStudyRelatedSeries,
        DCM_NumberOfStudyRelatedInstances}) {
    // These are return-only keys, including the per-study series and instance counts the node
    // answers with.
    query.putAndInsertString(tag, "");
  }
  return query;
}

DcmDataset SeriesKeys(const QString& studyUid) {
  // No character set is declared at this level. UIDs are digits and dots, so Latin-1 bytes carry
  // them unchanged.
  DcmDataset query;
  query.putAndInsertString(DCM_QueryRetrieveLevel, "SERIES");
  query.putAndInsertString(DCM_StudyInstanceUID, studyUid.toLatin1().constData());
  for (const DcmTagKey& tag :
       {DCM_SeriesInstanceUID, DCM_SeriesNumber, DCM_Modality, DCM_SeriesDescription,
        DCM_BodyPartExamined, DCM_NumberOfSeriesRelatedInstances}) {
    query.putAndInsertString(tag, "");
  }
  return query;
}

DcmDataset ImageKeys(const QString& studyUid, const QString& seriesUid) {
  // Narrows the image query to one series of one study; the remaining keys are returned for each
  // image.
  DcmDataset query;
  query.putAndInsertString(DCM_QueryRetrieveLevel, "IMAGE");
  query.putAndInsertString(DCM_StudyInstanceUID, studyUid.toLatin1().constData());
  query.putAndInsertString(DCM_SeriesInstanceUID, seriesUid.toLatin1().constData());
  for (const DcmTagKey& tag :
       {DCM_SOPInstanceUID, DCM_SOPClassUID, DCM_InstanceNumber, DCM_NumberOfFrames}) {
    query.putAndInsertString(tag, "");
  }
  return query;
}

// The node's answers, as rows of its patient list.
struct NodeImage {
  QString sopUid, sopClass;
  int number = 0;
  // Stays one when the node gives no positive frame count.
  int frames = 1;
};
struct NodeSeries {
  QString uid, modality, description, bodyPart;
  int number = 0;
  std::vector<NodeImage> images;
};
struct NodeStudy {
  QString uid, studyNo, accession, age, date, description, modality, doctor;
  QString patientId, patientName, sex, birth;
  std::vector<NodeSeries> series;
};

// Keeps the first of backslash-separated values: CT\PT gives CT.
QString FirstValue(const QString& multi) { return multi.section(u'\\', 0, 0); }

// Runs the whole walk on one session: one study-level find, then one series-level find per study
// and one image-level find per series. Three studies of two series each therefore cost 1 + 3 + 6 =
// 10 finds. Any failed find stops the walk with `failure` filled and `studies` holding what was
// gathered so far. Answers without their UID are dropped at every level.
bool QueryNode(const ArchiveDevice& node, const RelaySettings& settings, const FindKeys& keys,
               std::vector<NodeStudy>& studies, RelayFailure& failure) {
  FindSession session(node, settings);
  // The session must be open before the first Find.
  if (!session.Open(failure)) return false;
  DcmDataset studyKeys = StudyKeys(keys);
  std::vector<std::unique_ptr<DcmDataset>> matches;
  if (!session.Find(studyKeys, matches, failure)) return false;
  for (const auto& match : matches) {
    AnswerText text(*match);
    NodeStudy study;
    study.uid = text.Get(DCM_StudyInstanceUID);
    if (study.uid.isEmpty()) continue;
    study.accession = text.Get(DCM_AccessionNumber);
    // The study number is the accession number when the node gives one, otherwise the study ID.
    study.studyNo = study.accession.isEmpty() ? text.Get(DCM_StudyID) : study.accession;
    study.age = text.Get(DCM_PatientAge);
    study.date = text.DateTime(DCM_StudyDate, DCM_StudyTime);
    study.description = text.Get(DCM_StudyDescription);
    study.modality = FirstValue(text.Get(DCM_ModalitiesInStudy));
    study.doctor = text.Get(DCM_ReferringPhysicianName);
    study.patientId = text.Get(DCM_PatientID);
    study.patientName = text.Get(DCM_PatientName);
    study.sex = text.Get(DCM_PatientSex);
    study.birth = text.DateTime(DCM_PatientBirthDate, DCM_PatientBirthDate);
    studies.push_back(std::move(study));
  }
  // Series are asked for only after every study answer is in. The stored studies are walked by
  // reference, so their series lists fill in place.
  for (NodeStudy& study : studies) {
    DcmDataset seriesKeys = SeriesKeys(study.uid);
    std::vector<std::unique_ptr<DcmDataset>> seriesMatches;
    if (!session.Find(seriesKeys, seriesMatches, failure)) return false;
    for (const auto& match : seriesMatches) {
      AnswerText text(*match);
      NodeSeries series;
      series.uid = text.Get(DCM_SeriesInstanceUID);
      if (series.uid.isEmpty()) continue;
      // A missing or non-numeric series number becomes 0 through toInt, as do image numbers below.
      series.number = text.Get(DCM_SeriesNumber).toInt();
      series.modality = text.Get(DCM_Modality);
      series.description = text.Get(DCM_SeriesDescription);
      series.bodyPart = text.Get(DCM_BodyPartExamined);
      DcmDataset imageKeys = ImageKeys(study.uid, series.uid);
      std::vector<std::unique_ptr<DcmDataset>> imageMatches;
      if (!session.Find(imageKeys, imageMatches, failure)) return false;
      for (const auto& imageMatch : imageMatches) {
        AnswerText imageText(*imageMatch);
        NodeImage image;
        image.sopUid = imageText.Get(DCM_SOPInstanceUID);
        if (image.sopUid.isEmpty()) continue;
        image.sopClass = imageText.Get(DCM_SOPClassUID);
        image.number = imageText.Get(DCM_InstanceNumber).toInt();
        const int frames = imageText.Get(DCM_NumberOfFrames).toInt();
        image.frames = frames > 0 ? frames : 1;
        series.images.push_back(std::move(image));
      }
      study.series.push_back(std::move(series));
    }
    // A study whose node gave no ModalitiesInStudy takes the modality of its first series answer.
    if (study.modality.isEmpty() && !study.series.empty())
      study.modality = study.series.front().modality;
  }
  return true;
}

// Writes the node's answers as the device's rows. Rows keep their keys from one
// query to the next (reports and selections refer to them); rows the node no
// longer lists go.
class NodeRowWriter {
 public:
  NodeRowWriter(db::DbConnection& db, int32_t deviceId) : m_db(db), m_device(deviceId) {}

  // Load must run first, because it fills each Rows map from the device's current rows so that
  // Upsert can reuse their ids. Studies are then written top-down, and each level's reused or new
  // id forms the next level's key. RemoveUnseen finally drops whatever this pass did not reach.
  // Any failure stops at once with `error` set, and QueryDevice then rolls back its transaction.
  bool Write(const std::vector<NodeStudy>& studies, QString& error) {
    if (!Load(error)) return false;
    // This timestamp goes into F_STU_SPARE9 of newly inserted studies only; updates leave that
    // column alone.
    const QString now =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
    for (const NodeStudy& study : studies) {
      int32_t patientId = 0;
      // A patient is keyed by its number and name joined with the unit separator U+001F, the same
      // way Load joins F_PAT_NO and F_PAT_NAME. Several studies of one patient thus reach the same
      // row: the first inserts it, and the rest update its sex and birth date.
      if (!Upsert(
              m_patients, study.patientId + QChar(0x1F) + study.patientName, "[T_PATIENT]",
              QStringLiteral("UPDATE T_PATIENT SET F_SEX=?,F_PAT_BIRTH=? WHERE F_PAT_ID=?"),
              {study.sex, study.birth},
              QStringLiteral(
                  "INSERT INTO T_PATIENT (F_PAT_ID,F_DEV_ID,F_PAT_NO,F_PAT_NAME,F_SEX,F_PAT_BIRTH) "
                  "VALUES (?,?,?,?,?,?)"),
              {m_device, study.patientId, study.patientName, study.sex, study.birth}, patientId,
              error)) {
        return false;
      }
      // The study's image count is the sum of the image answers over its series.
      int imageCount = 0;
      for (const NodeSeries& series : study.series)
        imageCount += static_cast<int>(series.images.size());
      int32_t studyId = 0;
      // Studies are keyed by UID alone; Load's study query supplies an empty third column and an
      // empty separator, so its keys are bare UIDs too. Updating F_PAT_ID lets an existing study
      // move to another patient row.
      if (!Upsert(
              m_studies, study.uid, "[T_STUDY]",
              QStringLiteral(
                  "UPDATE T_STUDY SET F_PAT_ID=?,F_STU_NO=?,F_REQ_NO=?,F_PAT_AGE=?,F_STU_DATE=?,"
                  "F_STU_DESCRIB=?,F_MODALITY=?,F_REF_DOCTOR=?,F_SER_COUNT=?,F_IMG_COUNT=? WHERE "
                  "F_STU_ID=?"),
              {patientId, study.studyNo, study.accession, study.age, study.date, study.description,
               study.modality, study.doctor, static_cast<int>(study.series.size()), imageCount},
              QStringLiteral(
                  "INSERT INTO T_STUDY (F_STU_ID,F_DEV_ID,F_PAT_ID,F_STU_UID,F_STU_NO,F_REQ_NO,"
                  "F_PAT_AGE,F_STU_DATE,F_STU_DESCRIB,F_MODALITY,F_REF_DOCTOR,F_SER_COUNT,F_IMG_"
                  "COUNT,"
                  "F_STU_SPARE9,F_STU_PLACE,F_CD_NO,F_STU_FLAG,F_STU_PERCENT) "
                  "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,'',NULL,0,0)"),
              {m_device, patientId, study.uid, study.studyNo, study.accession, study.age,
               study.date, study.description, study.modality, study.doctor,
               static_cast<int>(study.series.size()), imageCount, now},
              studyId, error)) {
        return false;
      }
      for (const NodeSeries& series : study.series) {
        int32_t seriesId = 0;
        // Series keys carry their study's row id: series UID U under study row 12 gives "12/U". So
        // the same series UID under two study rows gives two rows.
        if (!Upsert(m_series, QString::number(studyId) + u'/' + series.uid, "[T_SERIES]",
                    QStringLiteral(
                        "UPDATE T_SERIES SET F_SER_NO=?,F_MODALITY=?,F_SER_DESCRIB=?,F_BODY_PART=?,"
                        "F_IMG_COUNT=? WHERE F_SER_ID=?"),
                    {series.number, series.modality, series.description, series.bodyPart,
                     static_cast<int>(series.images.size())},
                    QStringLiteral(
                        "INSERT INTO T_SERIES (F_SER_ID,F_STU_ID,F_SER_UID,F_SER_NO,F_MODALITY,"
                        "F_SER_DESCRIB,F_BODY_PART,F_IMG_COUNT) VALUES (?,?,?,?,?,?,?,?)"),
                    {studyId, series.uid, series.number, series.modality, series.description,
                     series.bodyPart, static_cast<int>(series.images.size())},
                    seriesId, error)) {
          return false;
        }
        for (const NodeImage& image : series.images) {
          int32_t imageId = 0;
          // An image key is the series row id and the SOP UID joined by a slash, matching the key
          // Load builds from F_SER_ID and F_SOP_UID.
          if (!Upsert(
                  m_images, QString::number(seriesId) + u'/' + image.sopUid, "[T_IMAGE]",
                  QStringLiteral("UPDATE T_IMAGE SET F_SOP_CLASS_UID=?,F_IMG_NO=?,F_FRAMES=? WHERE "
                                 "F_IMG_ID=?"),
                  {image.sopClass, image.number, image.frames},
                  QStringLiteral(
                      "INSERT INTO T_IMAGE (F_IMG_ID,F_SER_ID,F_SOP_UID,F_SOP_CLASS_UID,F_IMG_NO,"
                      "F_FRAMES,F_FILE_PATH,F_FILE_SIZE) VALUES (?,?,?,?,?,?,'',0)"),
                  {seriesId, image.sopUid, image.sopClass, image.number, image.frames}, imageId,
                  error)) {
            return false;
          }
        }
      }
    }
    // Runs only after every study is written, so `seen` then holds every row this answer reached.
    return RemoveUnseen(error);
  }

 private:
  // `byKey` maps a row's key to its id, from Load and from this pass's inserts. `seen` collects
  // the ids this pass updated or inserted.
  struct Rows {
    QHash<QString, int32_t> byKey;
    std::set<int32_t> seen;
  };

  // Each query selects the row id and then the two key parts. A failing query sets `error`, and
  // the && chain skips the later queries.
  bool Load(QString& error) {
    // Each row's key is made of its columns after the first, joined as Write joins them.
    const auto load = [&](const QString& sql, const QString& separator, Rows& rows) {
      std::vector<db::SqlRow> result;
      if (!m_db.Select(sql, {m_device}, result)) {
        error = m_db.LastError();
        return false;
      }
      for (const auto& row : result) {
        rows.byKey.insert(row.value(1).toString() + separator + row.value(2).toString(),
                          static_cast<int32_t>(row.value(0).toLongLong()));
      }
      return true;
    };
    return load(QStringLiteral(
                    "SELECT F_PAT_ID,F_PAT_NO,F_PAT_NAME FROM T_PATIENT WHERE F_DEV_ID=?"),
                QString(QChar(0x1F)), m_patients) &&
           load(QStringLiteral("SELECT F_STU_ID,F_STU_UID,'' FROM T_STUDY WHERE F_DEV_ID=?"),
                QString(), m_studies) &&
           load(QStringLiteral(
                    "SELECT s.F_SER_ID,s.F_STU_ID,s.F_SER_UID FROM T_SERIES s JOIN T_STUDY st ON "
                    "st.F_STU_ID=s.F_STU_ID WHERE st.F_DEV_ID=?"),
                QStringLiteral("/"), m_series) &&
           load(QStringLiteral(
                    "SELECT i.F_IMG_ID,i.F_SER_ID,i.F_SOP_UID FROM T_IMAGE i JOIN T_SERIES s ON "
                    "s.F_SER_ID=i.F_SER_ID JOIN T_STUDY st ON st.F_STU_ID=s.F_STU_ID WHERE "
                    "st.F_DEV_ID=?"),
                QStringLiteral("/"), m_images);
  }

  // A known key updates its row, with the id appended as the last parameter for the WHERE clause,
  // so `updateValues` must follow the UPDATE's column order. An unknown key takes a new id from
  // the counter named by `counter`, where 0 means the allocation failed. That id goes first in the
  // INSERT's values and is recorded under the key, so a repeat of the key in the same pass updates
  // instead of inserting. Both value lists are taken by value, so the caller's lists stay
  // untouched.
  bool Upsert(Rows& rows, const QString& key, const char* counter, const QString& update,
              QVariantList updateValues, const QString& insert, QVariantList insertValues,
              int32_t& id, QString& error) {
    id = rows.byKey.value(key, 0);
    if (id != 0) {
      updateValues << id;
      if (!m_db.ExecuteSQL(update, updateValues)) {
        error = m_db.LastError();
        return false;
      }
    } else {
      id = db::AllocUniqueID(&m_db, QString::fromLatin1(counter));
      if (id == 0) {
        error = m_db.LastError();
        return false;
      }
      insertValues.prepend(id);
      if (!m_db.ExecuteSQL(insert, insertValues)) {
        error = m_db.LastError();
        return false;
      }
      rows.byKey.insert(key, id);
    }
    rows.seen.insert(id);
    return true;
  }

  // Every loaded row that no Upsert reached in this pass is due to go. Unseen images are listed
  // directly; unseen series, studies and patients become touched rows handed to DeleteImageRows.
  bool RemoveUnseen(QString& error) {
    std::vector<int32_t> images;
    TouchedRows touched;
    for (int32_t id : m_images.byKey) {
      if (!m_images.seen.count(id)) images.push_back(id);
    }
    for (int32_t id : m_series.byKey) {
      if (!m_series.seen.count(id)) touched.series.insert(id);
    }
    for (int32_t id : m_studies.byKey) {
      if (!m_studies.seen.count(id)) touched.studies.insert(id);
    }
    for (int32_t id : m_patients.byKey) {
      if (!m_patients.seen.count(id)) touched.patients.insert(id);
    }
    // Series and studies the node no longer lists lose their images first.
    if (!touched.series.empty() || !touched.studies.empty()) {
      std::vector<db::SqlRow> rows;
      for (int32_t series : touched.series) {
        rows.clear();
        if (!m_db.Select(QStringLiteral("SELECT F_IMG_ID FROM T_IMAGE WHERE F_SER_ID=?"), {series},
                         rows)) {
          error = m_db.LastError();
          return false;
        }
        for (const auto& row : rows)
          images.push_back(static_cast<int32_t>(row.value(0).toLongLong()));
      }
      for (int32_t study : touched.studies) {
        rows.clear();
        // The LEFT JOIN also lists series without images, with a null image id, so those series
        // still join the touched set.
        if (!m_db.Select(QStringLiteral(
                             "SELECT i.F_IMG_ID,s.F_SER_ID FROM T_SERIES s LEFT JOIN T_IMAGE i ON "
                             "i.F_SER_ID=s.F_SER_ID WHERE s.F_STU_ID=?"),
                         {study}, rows)) {
          error = m_db.LastError();
          return false;
        }
        for (const auto& row : rows) {
          if (!row.value(0).isNull())
            images.push_back(static_cast<int32_t>(row.value(0).toLongLong()));
          touched.series.insert(static_cast<int32_t>(row.value(1).toLongLong()));
        }
      }
    }
    return DeleteImageRows(m_db, images, touched, false, error);
  }

  db::DbConnection& m_db;
  int32_t m_device;
  Rows m_patients, m_studies, m_series, m_images;
};

// The studies of the device that the condition does not select leave the list.
bool ApplyCondition(db::DbConnection& db, int32_t deviceId, const SqlCondition& condition,
                    QString& error) {
  // An empty condition keeps every study. Otherwise the studies the condition selects in V_STUDY
  // are kept, and every other study of the device goes; its patient, its series and their images
  // are handed to DeleteImageRows.
  if (condition.IsEmpty()) return true;
  // The device id comes first to fill the F_DEV_ID placeholder, ahead of the condition's own
  // values.
  QVariantList params{deviceId};
  params += condition.Values();
  std::vector<db::SqlRow> rows;
  // The condition's SQL is rendered for this connection's dialect and joined after AND.
  if (!db.Select(QStringLiteral("SELECT F_STU_ID FROM V_STUDY WHERE F_DEV_ID=? AND ") +
                     condition.Sql(db.Dialect()),
                 params, rows)) {
    error = QStringLiteral("the SQL condition failed: ") + db.LastError();
    return false;
  }
  std::set<int32_t> keep;
  for (const auto& row : rows) keep.insert(static_cast<int32_t>(row.value(0).toLongLong()));
  std::vector<db::SqlRow> all;
  if (!db.Select(QStringLiteral("SELECT F_STU_ID,F_PAT_ID FROM T_STUDY WHERE F_DEV_ID=?"),
                 {deviceId}, all)) {
    error = db.LastError();
    return false;
  }
  TouchedRows touched;
  std::vector<int32_t> images;
  for (const auto& row : all) {
    const int32_t study = static_cast<int32_t>(row.value(0).toLongLong());
    if (keep.count(study)) continue;
    touched.studies.insert(study);
    touched.patients.insert(static_cast<int32_t>(row.value(1).toLongLong()));
    std::vector<db::SqlRow> children;
    if (!db.Select(
            QStringLiteral("SELECT s.F_SER_ID,i.F_IMG_ID FROM T_SERIES s LEFT JOIN T_IMAGE i ON "
                           "i.F_SER_ID=s.F_SER_ID WHERE s.F_STU_ID=?"),
            {study}, children)) {
      error = db.LastError();
      return false;
    }
    // A series without images comes back once with a null image id. It is still touched but adds
    // no image.
    for (const auto& child : children) {
      touched.series.insert(static_cast<int32_t>(child.value(0).toLongLong()));
      if (!child.value(1).isNull())
        images.push_back(static_cast<int32_t>(child.value(1).toLongLong()));
    }
  }
  return DeleteImageRows(db, images, touched, false, error);
}

// Counts the device's rows after the command to form the answer text. For example, 1 patient, 2
// studies, 3 series and 40 images give ;~;PATIENTS=1;~;STUDIES=2;~;SERIES=3;~;IMAGES=40.
QString CountAnswer(db::DbConnection& db, int32_t deviceId) {
  QVariant patients, studies, series, images;
  db.SelectValue(QStringLiteral("SELECT COUNT(*) FROM T_PATIENT WHERE F_DEV_ID=?"), {deviceId},
                 patients);
  db.SelectValue(QStringLiteral("SELECT COUNT(*) FROM T_STUDY WHERE F_DEV_ID=?"), {deviceId},
                 studies);
  db.SelectValue(
      QStringLiteral(
          "SELECT COUNT(*) FROM T_SERIES s JOIN T_STUDY st ON st.F_STU_ID=s.F_STU_ID WHERE "
          "st.F_DEV_ID=?"),
      {deviceId}, series);
  db.SelectValue(
      QStringLiteral("SELECT COUNT(*) FROM T_IMAGE i JOIN T_SERIES s ON s.F_SER_ID=i.F_SER_ID JOIN "
                     "T_STUDY st ON st.F_STU_ID=s.F_STU_ID WHERE st.F_DEV_ID=?"),
      {deviceId}, images);
  return QStringLiteral(";~;PATIENTS=%1;~;STUDIES=%2;~;SERIES=%3;~;IMAGES=%4")
      .arg(patients.toLongLong())
      .arg(studies.toLongLong())
      .arg(series.toLongLong())
      .arg(images.toLongLong());
}

// A folder archive is read again: new files are filed, rows of files that are gone
// leave the list. A folder that is not there (an unmounted disc) changes nothing.
bool RescanFolder(const ArchiveDevice& device, db::DbConnection& db, QString& error) {
  // A missing folder returns false before any row is touched, which QueryDevice reports as a
  // failed command.
  if (!QFileInfo(device.folder).isDir()) {
    error = QStringLiteral("the folder %1 of device \"%2\" is not there")
                .arg(device.folder, device.name);
    return false;
  }
  std::vector<db::SqlRow> rows;
  // Every image row of the device whose stored path no longer exists is deleted, and its series,
  // study and patient are marked as touched.
  if (!db.Select(
          QStringLiteral(
              "SELECT i.F_IMG_ID,i.F_FILE_PATH,s.F_SER_ID,st.F_STU_ID,st.F_PAT_ID FROM T_IMAGE i "
              "JOIN T_SERIES s ON s.F_SER_ID=i.F_SER_ID JOIN T_STUDY st ON st.F_STU_ID=s.F_STU_ID "
              "WHERE st.F_DEV_ID=?"),
          {device.id}, rows)) {
    error = db.LastError();
    return false;
  }
  std::vector<int32_t> gone;
  TouchedRows touched;
  for (const auto& row : rows) {
    if (QFileInfo::exists(row.value(1).toString())) continue;
    gone.push_back(static_cast<int32_t>(row.value(0).toLongLong()));
    touched.series.insert(static_cast<int32_t>(row.value(2).toLongLong()));
    touched.studies.insert(static_cast<int32_t>(row.value(3).toLongLong()));
    touched.patients.insert(static_cast<int32_t>(row.value(4).toLongLong()));
  }
  // Deletion runs only when some file is gone, and it finishes before the import starts.
  if (!gone.empty() && !DeleteImageRows(db, gone, touched, false, error)) return false;
  std::vector<std::string> missing;
  std::vector<QString> paths;
  for (const auto& [path, named] :
       db::StudyImporter::CollectFiles({device.folder.toStdString()}, missing)) {
    (void)named;
    // Files anywhere under a /.incoming/ folder are skipped.
    if (path.find("/.incoming/") != std::string::npos) continue;
    paths.push_back(QString::fromStdString(path));
  }
  // Files in a folder archive that are not DICOM are simply not filed.
  db::StudyImporter importer(db, device.id);
  // Begin and Finish bracket the imports. Only a database error stops the scan; any other result
  // of ImportFile is passed over along with its reason. Every collected file goes through
  // ImportFile, including files already filed.
  if (!importer.Begin()) {
    error = importer.LastError();
    return false;
  }
  for (const QString& path : paths) {
    std::string reason;
    if (importer.ImportFile(path.toStdString(), false, reason) ==
        db::StudyImporter::FileResult::DatabaseError) {
      error = importer.LastError();
      return false;
    }
  }
  if (!importer.Finish()) {
    error = importer.LastError();
    return false;
  }
  return true;
}

}  // namespace

// Finds the device by name and parses the SQL condition against today's date before anything else,
// so an unknown device or an unusable condition fails with no work done. A DICOM node is queried
// and its rows rewritten, a folder is rescanned, and a database device is left as it is. Every
// success answers with CountAnswer's counts.
CommandOutcome QueryDevice(const QueuedCommand& command, RelayContext& context) {
  ArchiveDevice device;
  QString error;
  if (!DeviceDirectory(context.db).FindByName(command.device, device, error)) {
    return Failed(RelayResult::kUnknownDevice, error);
  }
  SqlCondition condition;
  if (!condition.Parse(SqlItem(command.commandText), QDate::currentDate(), error)) {
    return Failed(RelayResult::kBadArguments,
                  QStringLiteral("the SQL condition cannot be used: ") + error);
  }
  switch (device.kind) {
    case ArchiveDevice::Kind::DicomNode: {
      FindKeys keys;
      // ParseDeviceForm reads the node's own search form from the same command text.
      if (!ParseDeviceForm(command.commandText, keys, error))
        return Failed(RelayResult::kBadArguments, error);
      // The device form decides; what the SQL condition implies narrows the rest.
      const FindKeys& implied = condition.Keys();
      // Each key the form leaves empty takes the value the condition implies. For example, a form
      // with no modality and a condition implying CT asks the node for CT.
      if (keys.patientName.isEmpty()) keys.patientName = implied.patientName;
      if (keys.patientId.isEmpty()) keys.patientId = implied.patientId;
      if (keys.patientSex.isEmpty()) keys.patientSex = implied.patientSex;
      if (keys.modality.isEmpty()) keys.modality = implied.modality;
      if (!keys.studyDateFrom.isValid()) keys.studyDateFrom = implied.studyDateFrom;
      if (!keys.studyDateTo.isValid()) keys.studyDateTo = implied.studyDateTo;
      std::vector<NodeStudy> studies;
      RelayFailure failure;
      // The network query runs before the transaction opens, so a failing node leaves the database
      // untouched and reports its own failure code.
      if (!QueryNode(device, context.settings, keys, studies, failure))
        return Failed(failure.code, failure.text);
      // One transaction: the archive manager never reads half a list.
      if (!context.db.BeginTransaction())
        return Failed(RelayResult::kDatabaseError, context.db.LastError());
      NodeRowWriter writer(context.db, device.id);
      // The condition is applied to the freshly written rows, inside the same transaction as the
      // write.
      if (!writer.Write(studies, error) ||
          !ApplyCondition(context.db, device.id, condition, error)) {
        context.db.RollbackTransaction();
        return Failed(RelayResult::kDatabaseError, error);
      }
      if (!context.db.CommitTransaction())
        return Failed(RelayResult::kDatabaseError, context.db.LastError());
      break;
    }
    case ArchiveDevice::Kind::Folder:
      // A folder device is rescanned without applying the SQL condition.
      if (!RescanFolder(device, context.db, error)) return Failed(RelayResult::kFailed, error);
      break;
    case ArchiveDevice::Kind::Database:
      break;  // its rows are the list
  }
  return {RelayResult::kFinished, CountAnswer(context.db, device.id)};
}

}  // namespace tolmar::relay
