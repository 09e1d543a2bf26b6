// Codes 257 and 258: copy objects to another device; 259: bring a disc's patients
// into the system (a copy from the disc device to the patient-list device).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "ArchiveDevice.h"
#include "ArchiveRows.h"
#include "DicomNodeClient.h"
#include "IncomingStore.h"
#include "ObjectReferences.h"
#include "RelayCommands.h"
#include "database/DbConnection.h"
#include "dicom/DicomCodec.h"
#include "dicom/StandardForm.h"

namespace tolmar::relay {
namespace {

// Converts the Latin-1 header text and strips surrounding whitespace, so padded DICOM values
// compare cleanly and an absent element tests as empty.
QString Trimmed(const std::string& text) { return QString::fromLatin1(text).trimmed(); }

// Files leave the suite only in standard form: the suite's own compressions are
// decoded, its JPEG syntaxes renamed. Converted copies go into `scratch`.
bool PrepareOutgoing(const QString& path, const QString& scratch, int index, OutgoingFile& file,
                     QString& error) {
  DicomError readError;
  // Only the header is read, since the two SOP UIDs and the transfer syntax are all this step
  // needs. A failed read names the file in the error.
  auto header = ReadDicomFile(path.toStdString(), ReadMode::HeaderOnly, &readError);
  if (!header) {
    error = QStringLiteral("%1: %2").arg(path, QString::fromStdString(readError.ToString()));
    return false;
  }
  file.path = path;
  // A file that needs conversion is sent from scratch/<index>.dcm instead of its own path. For
  // example, index 3 with scratch /s gives /s/3.dcm, so each source gets a distinct name in the
  // same folder.
  if (NeedsStandardForm(*header)) {
    file.path = QStringLiteral("%1/%2.dcm").arg(scratch).arg(index);
    if (!WriteStandardDicomFile(path.toStdString(), file.path.toStdString(), &readError)) {
      error = QStringLiteral("%1 cannot be put in standard form: %2")
                  .arg(path, QString::fromStdString(readError.ToString()));
      return false;
    }
    // The converted copy is read again so that the transfer syntax recorded below is the one the
    // copy now carries, not the source's.
    header = ReadDicomFile(file.path.toStdString(), ReadMode::HeaderOnly, &readError);
    if (!header) {
      error = QString::fromStdString(readError.ToString());
      return false;
    }
  }
  file.sopClassUid = Trimmed(header->GetText(0x0008, 0x0016));
  file.sopInstanceUid = Trimmed(header->GetText(0x0008, 0x0018));
  file.transferSyntax = Trimmed(header->GetText(0x0002, 0x0010));
  // A file without a transfer syntax element is treated as implicit little endian, so StoreOnNode
  // always has a syntax to propose.
  if (file.transferSyntax.isEmpty()) file.transferSyntax = QString::fromLatin1(kImplicitLittleUid);
  // StoreOnNode chooses presentation contexts by SOP class, so a file lacking either UID fails
  // preparation, and the caller then abandons the whole copy.
  if (file.sopClassUid.isEmpty() || file.sopInstanceUid.isEmpty()) {
    error = QStringLiteral("%1 has no SOP class or instance UID").arg(path);
    return false;
  }
  return true;
}

// Copies into a folder of the suite: written under a temporary name, renamed into
// place, then filed in the device's rows.
bool CopyIntoFolder(const std::vector<QString>& sources, const QString& folder, int32_t deviceId,
                    db::DbConnection& db, size_t& copied, RelayFailure& failure) {
  IncomingStore store(folder);
  QString error;
  // A folder that cannot be prepared stops the copy before any file is touched.
  if (!store.Prepare(error)) return failure.Set(RelayResult::kFailed, error);
  std::vector<QString> placed;
  QStringList problems;
  // Each source goes to a fresh temporary path and is only moved into place by Commit. A failed
  // copy deletes its partial temporary and the loop carries on, so one unreadable source does not
  // stop the rest.
  for (const QString& source : sources) {
    const QString temporary = store.NewTemporaryPath();
    if (!QFile::copy(source, temporary)) {
      problems << QStringLiteral("cannot copy %1 to %2").arg(source, folder);
      QFile::remove(temporary);
      continue;
    }
    ReceivedFile file;
    if (!store.Commit(temporary, file, error)) {
      problems << QStringLiteral("%1: %2").arg(source, error);
      continue;
    }
    placed.push_back(file.path);
  }
  // Only the files that reached the folder are filed. A database error here outranks any file
  // problems collected above.
  if (!ImportFiles(db, deviceId, placed, problems, error))
    return failure.Set(RelayResult::kDatabaseError, error);
  copied = placed.size();
  // A partial copy still ends as kFailed and names only the first problem. For example, three
  // sources with one unreadable give "2 of 3 images copied; cannot copy …".
  if (!problems.isEmpty()) {
    return failure.Set(RelayResult::kFailed, QStringLiteral("%1 of %2 images copied; %3")
                                                 .arg(placed.size())
                                                 .arg(sources.size())
                                                 .arg(problems.front()));
  }
  return true;
}

}  // namespace

// Resolves both devices by name, parses the references, and gathers the source files: local paths,
// or images retrieved from a node into staging. It then stores them on a node or copies them into
// a folder, and reports success as ";~;COPIED=n".
CommandOutcome CopyObjects(const QueuedCommand& command, RelayContext& context) {
  DeviceDirectory devices(context.db);
  ArchiveDevice source;
  ArchiveDevice destination;
  QString error;
  if (!devices.FindByName(command.device, source, error) ||
      !devices.FindByName(command.peer, destination, error)) {
    return {RelayResult::kUnknownDevice, error};
  }
  if (source.id == destination.id) {
    return {RelayResult::kBadArguments, QStringLiteral("a device cannot be copied onto itself")};
  }
  // Only a disc restore with a blank level defaults to PATIENT. For example, level "  " becomes
  // PATIENT. Every other command keeps its level unchanged, even when it is empty.
  const QString level =
      command.code == CommandCode::kRestoreDisc && command.level.trimmed().isEmpty()
          ? QStringLiteral("PATIENT")
          : command.level;
  std::vector<ObjectReference> references;
  if (!ParseObjectReferences(command.commandText, level, references, error)) {
    return {RelayResult::kBadArguments, error};
  }
  // One report reference refuses the whole command before anything is staged or sent.
  for (const ObjectReference& reference : references) {
    if (reference.level == ObjectLevel::Report) {
      return {RelayResult::kRefused, QStringLiteral("reports are not copied between devices")};
    }
  }

  // The files to copy: the source's own, or retrieved from the source node into a
  // private folder that goes when the copy is done.
  QTemporaryDir staging(context.settings.imageFolder + QStringLiteral("/.staging-XXXXXX"));
  // The staging folder, with any retrieved or converted files in it, is removed when `staging`
  // goes out of scope. That happens on every return below, which is why temporary material is put
  // there.
  if (!staging.isValid())
    return {RelayResult::kFailed,
            QStringLiteral("cannot make a staging folder in ") + context.settings.imageFolder};
  std::vector<QString> sources;
  // A node source is first turned into retrieve targets, then fetched into staging/retrieved.
  // Whatever arrives becomes the list of files to copy.
  if (source.kind == ArchiveDevice::Kind::DicomNode) {
    std::vector<RetrieveTarget> targets;
    if (!ResolveRetrieveTargets(context.db, source.id, references, targets, error))
      return {RelayResult::kFailed, error};
    IncomingStore store(staging.path() + QStringLiteral("/retrieved"));
    std::vector<ReceivedFile> received;
    RelayFailure failure;
    if (!RetrieveFromNode(source, context.settings, targets, store, &context.moveService, received,
                          failure)) {
      return {failure.code, failure.text};
    }
    for (const ReceivedFile& file : received) sources.push_back(file.path);
  } else {
    std::vector<ImageRow> images;
    if (!ResolveImages(context.db, source.id, references, images, error))
      return {RelayResult::kDatabaseError, error};
    int missing = 0;
    for (const ImageRow& image : images) {
      if (QFileInfo::exists(image.path)) {
        sources.push_back(image.path);
      } else {
        ++missing;
      }
    }
    // One missing local file aborts the command before anything is written. For example, 2 absent
    // out of 10 give "2 of the 10 image files are not on this workstation".
    if (missing > 0) {
      return {RelayResult::kFailed,
              QStringLiteral("%1 of the %2 image files are not on this workstation; nothing copied")
                  .arg(missing)
                  .arg(images.size())};
    }
  }
  if (sources.empty()) {
    return {RelayResult::kFailed,
            QStringLiteral("device \"%1\" has no images of these objects").arg(source.name)};
  }

  size_t copied = 0;
  RelayFailure failure;
  // Every file is prepared before any association is opened, so one unreadable or unconvertible
  // file stops the copy with nothing sent. The index i keeps converted copies apart in staging.
  if (destination.kind == ArchiveDevice::Kind::DicomNode) {
    std::vector<OutgoingFile> files;
    for (size_t i = 0; i < sources.size(); ++i) {
      OutgoingFile file;
      if (!PrepareOutgoing(sources[i], staging.path(), static_cast<int>(i), file, error)) {
        return {RelayResult::kFailed, error};
      }
      files.push_back(file);
    }
    if (!StoreOnNode(destination, context.settings, files, copied, failure))
      return {failure.code, failure.text};
  } else {
    // A folder device receives into its own folder. Any other non-node device receives into the
    // local image folder.
    const QString folder = destination.kind == ArchiveDevice::Kind::Folder
                               ? destination.folder
                               : context.settings.imageFolder;
    if (!CopyIntoFolder(sources, folder, destination.id, context.db, copied, failure)) {
      return {failure.code, failure.text};
    }
  }
  return {RelayResult::kFinished, QStringLiteral(";~;COPIED=%1").arg(copied)};
}

}  // namespace tolmar::relay
