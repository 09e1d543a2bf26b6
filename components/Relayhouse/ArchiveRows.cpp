/*
 * Database work on a device's image rows: filing files in through the study importer, finding the
 * files behind retrieval targets, and deleting image rows together with the parents they leave
 * empty. Deletion sends its id lists through ForIds, which splits them into statements of at most
 * 200 bound values. IsInsideFolder is a path test that does not touch the database.
 */
#include "ArchiveRows.h"

#include <QDir>
#include <QFileInfo>

#include "database/DbConnection.h"
#include "database/StudyImporter.h"

namespace tolmar::relay {

bool ImportFiles(db::DbConnection& db, int32_t deviceId, const std::vector<QString>& paths,
                 QStringList& problems, QString& error) {
  // An empty list returns before the importer is created, so nothing is begun or finished.
  if (paths.empty()) return true;
  db::StudyImporter importer(db, deviceId);
  if (!importer.Begin()) {
    error = importer.LastError();
    return false;
  }
  for (const QString& path : paths) {
    std::string reason;
    // NotDicom and Failed only add a line to `problems`, and the loop goes on; DatabaseError
    // returns at once without calling Finish.
    switch (importer.ImportFile(path.toStdString(), true, reason)) {
      case db::StudyImporter::FileResult::Added:
      case db::StudyImporter::FileResult::AlreadyPresent:
        break;
      case db::StudyImporter::FileResult::NotDicom:
      case db::StudyImporter::FileResult::Failed:
        problems << QStringLiteral("%1: %2").arg(path, QString::fromStdString(reason));
        break;
      case db::StudyImporter::FileResult::DatabaseError:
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

bool LocalFilesOf(db::DbConnection& db, int32_t deviceId,
                  const std::vector<RetrieveTarget>& targets, QStringList& paths, QString& error) {
  std::vector<ObjectReference> references;
  for (const RetrieveTarget& target : targets) {
    ObjectReference reference;
    reference.level = target.level;
    reference.byUid = true;
    switch (target.level) {
      case ObjectLevel::Study:
        reference.uid = target.studyUid;
        break;
      case ObjectLevel::Series:
        reference.uid = target.seriesUid;
        break;
      case ObjectLevel::Image:
        reference.uid = target.sopUid;
        break;
      // Targets at any other level are skipped.
      default:
        continue;
    }
    references.push_back(reference);
  }
  std::vector<ImageRow> images;
  if (!ResolveImages(db, deviceId, references, images, error)) return false;
  for (const ImageRow& image : images) {
    // A file missing on disk is left out, and a path met twice is kept once, at its first place.
    if (QFileInfo::exists(image.path) && !paths.contains(image.path)) paths << image.path;
  }
  return true;
}

namespace {

// Placeholders(3) gives "?,?,?".
QString Placeholders(size_t count) {
  QStringList marks;
  for (size_t i = 0; i < count; ++i) marks << QStringLiteral("?");
  return marks.join(u',');
}

// Runs `sql` with "%1" replaced by up to 200 placeholders at a time for the ids.
template <typename Ids>
bool ForIds(db::DbConnection& db, const QString& sql, const Ids& ids, QString& error) {
  // The ids are copied into a vector so a std::set can be sliced by index. 450 ids run as
  // statements of 200, 200 and 50, and no ids run no statement at all.
  std::vector<int32_t> all(ids.begin(), ids.end());
  for (size_t at = 0; at < all.size(); at += 200) {
    const size_t count = std::min<size_t>(200, all.size() - at);
    QVariantList params;
    for (size_t i = 0; i < count; ++i) params << all[at + i];
    if (!db.ExecuteSQL(sql.arg(Placeholders(count)), params)) {
      error = db.LastError();
      return false;
    }
  }
  return true;
}

}  // namespace

bool DeleteImageRows(db::DbConnection& db, const std::vector<int32_t>& imageIds,
                     const TouchedRows& touched, bool keepParents, QString& error) {
  if (!db.BeginTransaction()) {
    error = db.LastError();
    return false;
  }
  const auto fail = [&] {
    db.RollbackTransaction();
    return false;
  };
  if (!ForIds(db, QStringLiteral("DELETE FROM T_IMAGE WHERE F_IMG_ID IN (%1)"), imageIds, error))
    return fail();
  // The order matters. Series are checked against the images left, reports and studies against the
  // series left, and patients against the studies left, so emptying a series can take its study
  // and patient with it. Reports go before their study because both test for remaining series.
  if (!keepParents) {
    if (!ForIds(db,
                QStringLiteral("DELETE FROM T_SERIES WHERE F_SER_ID IN (%1) AND NOT EXISTS "
                               "(SELECT 1 FROM T_IMAGE i WHERE i.F_SER_ID=T_SERIES.F_SER_ID)"),
                touched.series, error) ||
        !ForIds(db,
                QStringLiteral("DELETE FROM T_REPORT WHERE F_STU_ID IN (%1) AND NOT EXISTS "
                               "(SELECT 1 FROM T_SERIES s WHERE s.F_STU_ID=T_REPORT.F_STU_ID)"),
                touched.studies, error) ||
        !ForIds(db,
                QStringLiteral("DELETE FROM T_STUDY WHERE F_STU_ID IN (%1) AND NOT EXISTS "
                               "(SELECT 1 FROM T_SERIES s WHERE s.F_STU_ID=T_STUDY.F_STU_ID)"),
                touched.studies, error) ||
        !ForIds(db,
                QStringLiteral("DELETE FROM T_PATIENT WHERE F_PAT_ID IN (%1) AND NOT EXISTS "
                               "(SELECT 1 FROM T_STUDY s WHERE s.F_PAT_ID=T_PATIENT.F_PAT_ID)"),
                touched.patients, error)) {
      return fail();
    }
  }
  // Counts are recomputed for every touched id; ids whose rows were deleted above match nothing.
  if (!ForIds(
          db,
          QStringLiteral("UPDATE T_SERIES SET F_IMG_COUNT=(SELECT COUNT(*) FROM T_IMAGE i WHERE "
                         "i.F_SER_ID=T_SERIES.F_SER_ID) WHERE F_SER_ID IN (%1)"),
          touched.series, error) ||
      !ForIds(
          db,
          QStringLiteral(
              "UPDATE T_STUDY SET F_SER_COUNT=(SELECT COUNT(*) FROM T_SERIES s WHERE "
              "s.F_STU_ID=T_STUDY.F_STU_ID),F_IMG_COUNT=(SELECT COUNT(*) FROM T_IMAGE i JOIN "
              "T_SERIES s "
              "ON s.F_SER_ID=i.F_SER_ID WHERE s.F_STU_ID=T_STUDY.F_STU_ID) WHERE F_STU_ID IN (%1)"),
          touched.studies, error)) {
    return fail();
  }
  if (!db.CommitTransaction()) {
    error = db.LastError();
    return false;
  }
  return true;
}

bool IsInsideFolder(const QString& path, const QString& folder) {
  if (folder.trimmed().isEmpty()) return false;
  const QString file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  // The trailing slash keeps "/data/a" from matching "/data/ab/x", and the folder's own path does
  // not count as inside it. The comparison is case-sensitive.
  if (!root.endsWith(u'/')) root += u'/';
  return file.startsWith(root);
}

}  // namespace tolmar::relay
