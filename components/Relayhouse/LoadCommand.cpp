// Code 20: the viewer's load. The answer is the list of image files the viewer
// reads, in display order; images of a DICOM node are retrieved into the local
// image folder and filed in the local database archive first.
#include <QFileInfo>

#include "ArchiveDevice.h"
#include "ArchiveRows.h"
#include "DicomNodeClient.h"
#include "IncomingStore.h"
#include "ObjectReferences.h"
#include "RelayCommands.h"
#include "database/DbConnection.h"
#include "suite/ItemText.h"

namespace tolmar::relay {

CommandOutcome LoadImages(const QueuedCommand& command, RelayContext& context) {
  ArchiveDevice device;
  QString error;
  if (!DeviceDirectory(context.db).FindByName(command.device, device, error)) {
    return {RelayResult::kUnknownDevice, error};
  }
  std::vector<ObjectReference> references;
  if (!ParseObjectReferences(command.commandText, command.level, references, error)) {
    return {RelayResult::kBadArguments, error};
  }
  QStringList paths;
  if (device.kind == ArchiveDevice::Kind::DicomNode) {
    std::vector<RetrieveTarget> targets;
    if (!ResolveRetrieveTargets(context.db, device.id, references, targets, error)) {
      return {RelayResult::kFailed, error};
    }
    std::vector<ReceivedFile> received;
    RelayFailure failure;
    const bool retrieved = RetrieveFromNode(device, context.settings, targets, context.images,
                                            &context.moveService, received, failure);
    // What arrived complete is filed even when the rest did not: those files are
    // whole, and a second load finds them.
    std::vector<QString> files;
    for (const ReceivedFile& file : received) files.push_back(file.path);
    QStringList problems;
    if (!ImportFiles(context.db, RelaySettings::kLocalDevice, files, problems, error)) {
      return {RelayResult::kDatabaseError, error};
    }
    if (!retrieved) return {failure.code, failure.text};
    if (!problems.isEmpty()) {
      return {RelayResult::kFailed, QStringLiteral("%1 retrieved images cannot be filed: %2")
                                        .arg(problems.size())
                                        .arg(problems.front())};
    }
    // Targets known only by their series or image identifier get their study here.
    if (!LocalFilesOf(context.db, RelaySettings::kLocalDevice, targets, paths, error)) {
      return {RelayResult::kDatabaseError, error};
    }
  } else {
    std::vector<ImageRow> images;
    if (!ResolveImages(context.db, device.id, references, images, error))
      return {RelayResult::kDatabaseError, error};
    int missing = 0;
    for (const ImageRow& image : images) {
      if (QFileInfo::exists(image.path)) {
        paths << image.path;
      } else {
        ++missing;
      }
    }
    if (paths.isEmpty() && missing > 0) {
      return {RelayResult::kFailed,
              QStringLiteral("none of the %1 image files is on this workstation (first: %2)")
                  .arg(missing)
                  .arg(images.front().path)};
    }
  }
  if (paths.isEmpty()) {
    return {RelayResult::kFailed,
            QStringLiteral("device \"%1\" has no images of these objects").arg(device.name)};
  }
  return {RelayResult::kFinished, suite::JoinItems(paths)};
}

}  // namespace tolmar::relay
