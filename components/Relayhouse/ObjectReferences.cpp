/*
 * Turns the suite's object texts into ObjectReference values and resolves them against the rows of
 * one device. ParseObjectReferences reads levels through ParseLevel and keys or UIDs from each
 * object's items. ResolveImages joins image, series and study rows for every reference, filtered
 * by ImageCondition, to list local images in display order. ResolveRetrieveTargets turns
 * references into the study, series or image UIDs a DICOM node is asked for. The parsing and
 * resolving functions append to the caller's vectors and stop at their first failure with `error`
 * set.
 */
#include "ObjectReferences.h"

#include <set>

#include "database/DbConnection.h"
#include "suite/ItemText.h"
#include "suite/ObjectText.h"

namespace tolmar::relay {

bool ParseLevel(const QString& text, ObjectLevel& level) {
  // Matching ignores case and surrounding spaces, so " study " gives Study; on an unknown name
  // `level` is left as it was.
  const QString name = text.trimmed().toUpper();
  if (name == QStringLiteral("PATIENT")) {
    level = ObjectLevel::Patient;
  } else if (name == QStringLiteral("STUDY")) {
    level = ObjectLevel::Study;
  } else if (name == QStringLiteral("SERIES")) {
    level = ObjectLevel::Series;
  } else if (name == QStringLiteral("IMAGE")) {
    level = ObjectLevel::Image;
  } else if (name == QStringLiteral("REPORT")) {
    level = ObjectLevel::Report;
  } else {
    return false;
  }
  return true;
}

QString LevelName(ObjectLevel level) {
  switch (level) {
    case ObjectLevel::Patient:
      return QStringLiteral("PATIENT");
    case ObjectLevel::Study:
      return QStringLiteral("STUDY");
    case ObjectLevel::Series:
      return QStringLiteral("SERIES");
    case ObjectLevel::Image:
      return QStringLiteral("IMAGE");
    case ObjectLevel::Report:
      return QStringLiteral("REPORT");
  }
  // Reached only for a value outside the enumeration.
  return {};
}

bool ParseObjectReferences(const QString& objectText, const QString& levelText,
                           std::vector<ObjectReference>& references, QString& error) {
  QStringList objects = suite::SplitObjects(objectText);
  for (const QString& object : objects) {
    // A level item inside the object overrides the command's level; when several are present, the
    // last one counts.
    QString levelName = levelText;
    for (const QString& item : suite::SplitItems(object)) {
      if (item.startsWith(suite::ObjectKey::kLevel))
        levelName = item.mid(suite::ObjectKey::kLevel.size());
    }
    ObjectLevel level = ObjectLevel::Study;
    // An unknown level is reported only when the object names something, so an object without key
    // or UID items is skipped whatever its level.
    bool levelKnown = ParseLevel(levelName, level);
    // An object text of a copy names its object by key and by UID at once: the key
    // counts then, and the UID only where no key is given.
    const bool hasIds = !suite::FindObjectValues(object, suite::ObjectKey::kObjectId).isEmpty();
    // Every key item, or every UID item when the object has no keys, becomes its own reference, so
    // one object can yield several.
    for (const QString& item : suite::SplitItems(object)) {
      const bool byId = item.startsWith(suite::ObjectKey::kObjectId);
      const bool byUid = !hasIds && item.startsWith(suite::ObjectKey::kObjectUid);
      if (!byId && !byUid) continue;
      if (!levelKnown) {
        error = QStringLiteral("the level \"%1\" is none of PATIENT, STUDY, SERIES, IMAGE, REPORT")
                    .arg(levelName);
        return false;
      }
      ObjectReference reference;
      reference.level = level;
      if (byId) {
        bool ok = false;
        const QString value = item.mid(suite::ObjectKey::kObjectId.size()).trimmed();
        reference.id = value.toInt(&ok);
        // A key must parse as a positive integer, so "0", "-3" or "12a" fails the whole parse.
        if (!ok || reference.id <= 0) {
          error = QStringLiteral("\"%1\" is not an object key").arg(value);
          return false;
        }
      } else {
        reference.byUid = true;
        reference.uid = item.mid(suite::ObjectKey::kObjectUid.size()).trimmed();
        // A UID must have 1 to 64 characters after trimming; its characters are not checked here.
        if (reference.uid.isEmpty() || reference.uid.size() > 64) {
          error = QStringLiteral("\"%1\" is not a unique identifier").arg(reference.uid);
          return false;
        }
      }
      references.push_back(reference);
    }
  }
  // Checked on the whole vector, which may already hold entries the caller passed in.
  if (references.empty()) {
    error = QStringLiteral("the command text names no object (no OBJECT_ID= or OBJECT_UID= item)");
    return false;
  }
  return true;
}

namespace {

// The condition that selects the reference's rows; `params` receives its values.
QString ImageCondition(const ObjectReference& reference, int32_t deviceId, QVariantList& params) {
  // The caller's params already start with the device id for st.F_DEV_ID. The values pushed here
  // follow it in the order of the placeholders in the returned condition.
  if (!reference.byUid) {
    params << reference.id;
    switch (reference.level) {
      case ObjectLevel::Patient:
        return QStringLiteral("st.F_PAT_ID=?");
      case ObjectLevel::Study:
        return QStringLiteral("st.F_STU_ID=?");
      case ObjectLevel::Series:
        return QStringLiteral("s.F_SER_ID=?");
      case ObjectLevel::Image:
        return QStringLiteral("i.F_IMG_ID=?");
      // Reports have no image rows. The empty condition makes ResolveImages skip the reference,
      // and the key already pushed is discarded with its params.
      case ObjectLevel::Report:
        break;
    }
    return {};
  }
  switch (reference.level) {
    case ObjectLevel::Patient:
      // A patient UID is the patient number on this device, so the subquery needs the device id
      // again before the number.
      params << deviceId << reference.uid;
      return QStringLiteral(
          "st.F_PAT_ID IN (SELECT F_PAT_ID FROM T_PATIENT WHERE F_DEV_ID=? AND F_PAT_NO=?)");
    case ObjectLevel::Study:
      params << reference.uid;
      return QStringLiteral("st.F_STU_UID=?");
    case ObjectLevel::Series:
      params << reference.uid;
      return QStringLiteral("s.F_SER_UID=?");
    case ObjectLevel::Image:
      params << reference.uid;
      return QStringLiteral("i.F_SOP_UID=?");
    case ObjectLevel::Report:
      break;
  }
  return {};
}

}  // namespace

bool ResolveImages(db::DbConnection& db, int32_t deviceId,
                   const std::vector<ObjectReference>& references, std::vector<ImageRow>& images,
                   QString& error) {
  // Image ids already listed are skipped, so overlapping references, such as a study and one of
  // its series, give each image once, in the place where the first reference found it.
  std::set<int32_t> seen;
  for (const ObjectReference& reference : references) {
    QVariantList params{deviceId};
    const QString condition = ImageCondition(reference, deviceId, params);
    if (condition.isEmpty()) continue;
    std::vector<db::SqlRow> rows;
    // Rows come in study, series-number and image-number order, with the row ids breaking ties.
    if (!db.Select(
            QStringLiteral(
                "SELECT i.F_IMG_ID,i.F_SER_ID,s.F_STU_ID,st.F_PAT_ID,i.F_SOP_UID,"
                "i.F_SOP_CLASS_UID,s.F_SER_UID,st.F_STU_UID,i.F_FILE_PATH FROM T_IMAGE i "
                "JOIN T_SERIES s ON s.F_SER_ID=i.F_SER_ID JOIN T_STUDY st ON "
                "st.F_STU_ID=s.F_STU_ID "
                "WHERE st.F_DEV_ID=? AND ") +
                condition +
                QStringLiteral(" ORDER BY st.F_STU_ID,s.F_SER_NO,s.F_SER_ID,i.F_IMG_NO,i.F_IMG_ID"),
            params, rows)) {
      error = db.LastError();
      return false;
    }
    for (const auto& row : rows) {
      ImageRow image;
      image.imageId = static_cast<int32_t>(row.value(0).toLongLong());
      if (!seen.insert(image.imageId).second) continue;
      image.seriesId = static_cast<int32_t>(row.value(1).toLongLong());
      image.studyId = static_cast<int32_t>(row.value(2).toLongLong());
      image.patientId = static_cast<int32_t>(row.value(3).toLongLong());
      image.sopUid = row.value(4).toString();
      image.sopClassUid = row.value(5).toString();
      image.seriesUid = row.value(6).toString();
      image.studyUid = row.value(7).toString();
      image.path = row.value(8).toString();
      images.push_back(std::move(image));
    }
  }
  return true;
}

bool ResolveRetrieveTargets(db::DbConnection& db, int32_t deviceId,
                            const std::vector<ObjectReference>& references,
                            std::vector<RetrieveTarget>& targets, QString& error) {
  // Runs one query and copies the connection's error into `error` on failure.
  const auto select = [&](const QString& sql, const QVariantList& params,
                          std::vector<db::SqlRow>& rows) {
    if (db.Select(sql, params, rows)) return true;
    error = db.LastError();
    return false;
  };
  for (const ObjectReference& reference : references) {
    RetrieveTarget target;
    target.level = reference.level;
    std::vector<db::SqlRow> rows;
    switch (reference.level) {
      case ObjectLevel::Report:
        error = QStringLiteral("a DICOM node keeps no reports of ours");
        return false;
      case ObjectLevel::Patient: {
        // A patient is retrieved study by study, as the node listed them.
        const QString sql = reference.byUid
                                ? QStringLiteral(
                                      "SELECT st.F_STU_UID FROM T_STUDY st JOIN T_PATIENT p ON "
                                      "p.F_PAT_ID=st.F_PAT_ID WHERE st.F_DEV_ID=? AND p.F_PAT_NO=?")
                                : QStringLiteral(
                                      "SELECT F_STU_UID FROM T_STUDY st WHERE st.F_DEV_ID=? AND "
                                      "st.F_PAT_ID=?");
        // A patient given by UID is matched by number, and one given by key is matched by key.
        // Each study found becomes its own study-level target.
        if (!select(sql,
                    {deviceId, reference.byUid ? QVariant(reference.uid) : QVariant(reference.id)},
                    rows)) {
          return false;
        }
        // A patient without studies on this device is an error, not an empty result.
        if (rows.empty()) {
          error = QStringLiteral("the device has no studies of patient %1")
                      .arg(reference.byUid ? reference.uid : QString::number(reference.id));
          return false;
        }
        for (const auto& row : rows) {
          RetrieveTarget study;
          study.level = ObjectLevel::Study;
          study.studyUid = row.value(0).toString();
          targets.push_back(study);
        }
        continue;
      }
      case ObjectLevel::Study:
        // A study UID is passed through without a database check; a study key must match a row of
        // this device.
        if (reference.byUid) {
          target.studyUid = reference.uid;
        } else {
          if (!select(
                  QStringLiteral("SELECT F_STU_UID FROM T_STUDY WHERE F_DEV_ID=? AND F_STU_ID=?"),
                  {deviceId, reference.id}, rows)) {
            return false;
          }
          if (rows.empty()) break;
          target.studyUid = rows.front().value(0).toString();
        }
        targets.push_back(target);
        continue;
      case ObjectLevel::Series: {
        const QString sql =
            QStringLiteral(
                "SELECT st.F_STU_UID,s.F_SER_UID FROM T_SERIES s JOIN T_STUDY st ON "
                "st.F_STU_ID=s.F_STU_ID WHERE st.F_DEV_ID=? AND ") +
            (reference.byUid ? QStringLiteral("s.F_SER_UID=?") : QStringLiteral("s.F_SER_ID=?"));
        if (!select(sql,
                    {deviceId, reference.byUid ? QVariant(reference.uid) : QVariant(reference.id)},
                    rows)) {
          return false;
        }
        // A series UID not in the database still becomes a target. A series key that matches
        // nothing falls through to the error below.
        if (rows.empty() && !reference.byUid) break;
        // A UID "1.2.3" with no rows gives {Series, seriesUid "1.2.3", studyUid ""}; when rows
        // exist, the first row's UIDs are used.
        target.seriesUid = rows.empty() ? reference.uid : rows.front().value(1).toString();
        target.studyUid = rows.empty() ? QString() : rows.front().value(0).toString();
        targets.push_back(target);
        continue;
      }
      case ObjectLevel::Image: {
        const QString sql =
            QStringLiteral(
                "SELECT st.F_STU_UID,s.F_SER_UID,i.F_SOP_UID FROM T_IMAGE i JOIN T_SERIES s ON "
                "s.F_SER_ID=i.F_SER_ID JOIN T_STUDY st ON st.F_STU_ID=s.F_STU_ID WHERE "
                "st.F_DEV_ID=? AND ") +
            (reference.byUid ? QStringLiteral("i.F_SOP_UID=?") : QStringLiteral("i.F_IMG_ID=?"));
        if (!select(sql,
                    {deviceId, reference.byUid ? QVariant(reference.uid) : QVariant(reference.id)},
                    rows)) {
          return false;
        }
        // Images follow the same rule: an unknown SOP UID is kept with empty series and study
        // UIDs, and an unknown image key is an error.
        if (rows.empty() && !reference.byUid) break;
        target.sopUid = rows.empty() ? reference.uid : rows.front().value(2).toString();
        target.seriesUid = rows.empty() ? QString() : rows.front().value(1).toString();
        target.studyUid = rows.empty() ? QString() : rows.front().value(0).toString();
        targets.push_back(target);
        continue;
      }
    }
    // Reached only by a break, which happens only for a key reference with no row, so reference.id
    // is the key that was asked for. A series key 17 gives "the device has no series 17 (query the
    // device again)".
    error = QStringLiteral("the device has no %1 %2 (query the device again)")
                .arg(LevelName(reference.level).toLower())
                .arg(reference.id);
    // Targets already appended for earlier references stay in `targets` after this failure.
    return false;
  }
  return true;
}

}  // namespace tolmar::relay
