// Code 3: delete objects of a local device (folder archive or the database
// archive); code 22: clear the images of burnt discs from a disc buffer.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ArchiveDevice.h"
#include "ArchiveRows.h"
#include "ObjectReferences.h"
#include "RelayCommands.h"
#include "database/DbConnection.h"

namespace tolmar::relay {
namespace {

// The files a device owns: those inside its folder; for the database archive those
// inside the local image folder (files filed from elsewhere stay where they are).
QString OwnedFolder(const ArchiveDevice& device, const RelaySettings& settings) {
  return device.kind == ArchiveDevice::Kind::Folder ? device.folder : settings.imageFolder;
}

// The series and study folders a deletion leaves empty go too, never the device's own.
void RemoveEmptyFolders(QString folder, const QString& ownedFolder) {
  // Walks up at most four levels from the given folder, removing each folder rmdir accepts (empty
  // ones). It stops at the owned root, at anything outside it, or at the first folder that stays.
  // For example, with root /img and file /img/p/st/se/1.dcm, it removes se, st and p in turn when
  // empty, then stops at /img.
  const QString root = QDir::cleanPath(QFileInfo(ownedFolder).absoluteFilePath());
  for (int depth = 0; depth < 4; ++depth) {
    folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // IsInsideFolder is asked about a child of `folder`, so this tests whether `folder` itself
    // lies inside the root. Equality with the root is checked separately so the device's own
    // folder survives.
    if (folder == root || !IsInsideFolder(folder + QStringLiteral("/x"), root) ||
        !QDir().rmdir(folder))
      return;
    // Moves up to the parent for the next level.
    folder = QFileInfo(folder).path();
  }
}

// Removes the files of the images (those the device owns) and then their rows; an
// image whose file cannot be removed keeps its row.
bool RemoveImages(const std::vector<ImageRow>& images, TouchedRows touched,
                  const QString& ownedFolder, bool keepParents, db::DbConnection& db,
                  size_t& removed, RelayFailure& failure) {
  // `touched` is a copy of the caller's set, extended with the patient, study and series of every
  // image, so DeleteImageRows sees every parent these images belong to.
  std::vector<int32_t> rows;
  QStringList problems;
  for (const ImageRow& image : images) {
    touched.patients.insert(image.patientId);
    touched.studies.insert(image.studyId);
    touched.series.insert(image.seriesId);
    // Files are removed only when they exist inside the owned folder. An image with no path, with
    // a file elsewhere, or with a file already gone still loses its row.
    if (!image.path.isEmpty() && IsInsideFolder(image.path, ownedFolder) &&
        QFileInfo::exists(image.path)) {
      // When a file cannot be removed, the loop skips it before its id is collected, so its row
      // stays and still points at the existing file.
      if (!QFile::remove(image.path)) {
        problems << QStringLiteral("cannot delete %1").arg(image.path);
        continue;
      }
      RemoveEmptyFolders(QFileInfo(image.path).path(), ownedFolder);
    }
    rows.push_back(image.imageId);
  }
  QString error;
  // Rows are deleted even after file problems, so the images whose files did go leave no stale
  // rows.
  if (!DeleteImageRows(db, rows, touched, keepParents, error))
    return failure.Set(RelayResult::kDatabaseError, error);
  // The count is of rows, including images whose files lay outside the owned folder.
  removed = rows.size();
  if (!problems.isEmpty()) {
    return failure.Set(RelayResult::kFailed, QStringLiteral("%1 of %2 images deleted; %3")
                                                 .arg(rows.size())
                                                 .arg(images.size())
                                                 .arg(problems.front()));
  }
  return true;
}

// The rows the references name themselves, so that an object without images goes too.
bool TouchReferences(db::DbConnection& db, int32_t deviceId,
                     const std::vector<ObjectReference>& references, TouchedRows& touched,
                     QString& error) {
  // Each patient, study or series reference is looked up on this device by key or by UID, so its
  // own row is touched even when it has no images. Other levels are skipped.
  for (const ObjectReference& reference : references) {
    QString sql;
    switch (reference.level) {
      case ObjectLevel::Patient:
        sql =
            reference.byUid
                ? QStringLiteral("SELECT F_PAT_ID FROM T_PATIENT WHERE F_DEV_ID=? AND F_PAT_NO=?")
                : QStringLiteral("SELECT F_PAT_ID FROM T_PATIENT WHERE F_DEV_ID=? AND F_PAT_ID=?");
        break;
      case ObjectLevel::Study:
        sql = reference.byUid
                  ? QStringLiteral("SELECT F_STU_ID FROM T_STUDY WHERE F_DEV_ID=? AND F_STU_UID=?")
                  : QStringLiteral("SELECT F_STU_ID FROM T_STUDY WHERE F_DEV_ID=? AND F_STU_ID=?");
        break;
      // Series rows are matched to the device through their study's F_DEV_ID.
      case ObjectLevel::Series:
        sql =
            QStringLiteral(
                "SELECT s.F_SER_ID FROM T_SERIES s JOIN T_STUDY st ON st.F_STU_ID=s.F_STU_ID WHERE "
                "st.F_DEV_ID=? AND ") +
            (reference.byUid ? QStringLiteral("s.F_SER_UID=?") : QStringLiteral("s.F_SER_ID=?"));
        break;
      default:
        continue;
    }
    std::vector<db::SqlRow> rows;
    if (!db.Select(sql,
                   {deviceId, reference.byUid ? QVariant(reference.uid) : QVariant(reference.id)},
                   rows)) {
      error = db.LastError();
      return false;
    }
    for (const auto& row : rows) {
      // Keys are narrowed to 32 bits to match the id sets.
      const int32_t id = static_cast<int32_t>(row.value(0).toLongLong());
      if (reference.level == ObjectLevel::Patient) touched.patients.insert(id);
      if (reference.level == ObjectLevel::Study) touched.studies.insert(id);
      if (reference.level == ObjectLevel::Series) touched.series.insert(id);
    }
  }
  return true;
}

// Reports of the device's studies, by key or unique identifier.
bool DeleteReports(db::DbConnection& db, int32_t deviceId,
                   const std::vector<ObjectReference>& references, size_t& removed,
                   QString& error) {
  // Issues one DELETE per report reference, limited to reports whose study belongs to this device.
  // `removed` counts these statements, one per reference.
  for (const ObjectReference& reference : references) {
    if (reference.level != ObjectLevel::Report) continue;
    if (!db.ExecuteSQL(
            QStringLiteral("DELETE FROM T_REPORT WHERE ") +
                (reference.byUid ? QStringLiteral("F_RPT_UID=?") : QStringLiteral("F_RPT_ID=?")) +
                QStringLiteral(" AND F_STU_ID IN (SELECT F_STU_ID FROM T_STUDY WHERE F_DEV_ID=?)"),
            {reference.byUid ? QVariant(reference.uid) : QVariant(reference.id), deviceId})) {
      error = db.LastError();
      return false;
    }
    ++removed;
  }
  return true;
}

}  // namespace

// Runs the steps in order: reports are deleted, then the images are resolved and the referenced
// rows collected, then files and rows are removed. A database error after the first step leaves
// the reports already gone.
CommandOutcome DeleteObjects(const QueuedCommand& command, RelayContext& context) {
  ArchiveDevice device;
  QString error;
  if (!DeviceDirectory(context.db).FindByName(command.device, device, error)) {
    return {RelayResult::kUnknownDevice, error};
  }
  if (device.kind == ArchiveDevice::Kind::DicomNode) {
    return {RelayResult::kRefused,
            QStringLiteral("device \"%1\" is a DICOM node: images are not deleted over the network")
                .arg(device.name)};
  }
  std::vector<ObjectReference> references;
  if (!ParseObjectReferences(command.commandText, command.level, references, error)) {
    return {RelayResult::kBadArguments, error};
  }
  size_t reports = 0;
  if (!DeleteReports(context.db, device.id, references, reports, error))
    return {RelayResult::kDatabaseError, error};
  std::vector<ImageRow> images;
  TouchedRows touched;
  if (!ResolveImages(context.db, device.id, references, images, error) ||
      !TouchReferences(context.db, device.id, references, touched, error)) {
    return {RelayResult::kDatabaseError, error};
  }
  size_t removed = 0;
  RelayFailure failure;
  // keepParents is false, so parents touched here may go along with their images. The result
  // counts image rows plus report references.
  if (!RemoveImages(images, touched, OwnedFolder(device, context.settings), false, context.db,
                    removed, failure)) {
    return {failure.code, failure.text};
  }
  return {RelayResult::kFinished, QStringLiteral(";~;DELETED=%1").arg(removed + reports)};
}

// Clears the images of studies whose disc number falls in the requested range, while the study
// rows themselves are kept.
CommandOutcome ClearDiscImages(const QueuedCommand& command, RelayContext& context) {
  ArchiveDevice device;
  QString error;
  if (!DeviceDirectory(context.db).FindByName(command.device, device, error)) {
    return {RelayResult::kUnknownDevice, error};
  }
  if (device.kind == ArchiveDevice::Kind::DicomNode) {
    return {RelayResult::kRefused,
            QStringLiteral("device \"%1\" is a DICOM node, not a disc buffer").arg(device.name)};
  }
  // "FIRST" or "FIRST;~;LAST": the first number stands before the separator.
  const QStringList parts = command.commandText.split(QStringLiteral(";~;"));
  // A single number gives a range of one: `last` repeats `first`.
  const QString first = parts.value(0).trimmed();
  const QString last = parts.size() > 1 ? parts.value(1).trimmed() : first;
  if (first.isEmpty()) return {RelayResult::kBadArguments, QStringLiteral("no disc number given")};
  bool firstNumeric = false;
  bool lastNumeric = false;
  const qlonglong low = first.toLongLong(&firstNumeric);
  const qlonglong high = last.toLongLong(&lastNumeric);
  std::vector<db::SqlRow> studies;
  if (!context.db.Select(
          QStringLiteral(
              "SELECT F_STU_ID,F_CD_NO FROM T_STUDY WHERE F_DEV_ID=? AND F_CD_NO IS NOT NULL"),
          {device.id}, studies)) {
    return {RelayResult::kDatabaseError, context.db.LastError()};
  }
  std::vector<ObjectReference> references;
  for (const auto& row : studies) {
    const QString disc = row.value(1).toString().trimmed();
    // Studies whose disc number is blank are never cleared.
    if (disc.isEmpty()) continue;
    bool numeric = false;
    const qlonglong number = disc.toLongLong(&numeric);
    // Numbers are compared numerically only when both bounds and the disc number all parse.
    // Otherwise strings are compared. For example, range "5;~;12" includes disc "9", but range
    // "A1;~;A5" compares "A3" as text.
    const bool inRange = firstNumeric && lastNumeric && numeric ? number >= low && number <= high
                                                                : disc >= first && disc <= last;
    if (!inRange) continue;
    ObjectReference reference;
    reference.level = ObjectLevel::Study;
    reference.id = static_cast<int32_t>(row.value(0).toLongLong());
    references.push_back(reference);
  }
  std::vector<ImageRow> images;
  if (!ResolveImages(context.db, device.id, references, images, error))
    return {RelayResult::kDatabaseError, error};
  size_t removed = 0;
  RelayFailure failure;
  // The studies stay listed with their disc number; only their images leave the buffer.
  if (!RemoveImages(images, TouchedRows(), OwnedFolder(device, context.settings), true, context.db,
                    removed, failure)) {
    return {failure.code, failure.text};
  }
  return {RelayResult::kFinished, QStringLiteral(";~;CLEARED=%1").arg(removed)};
}

}  // namespace tolmar::relay
