/*
 * Checks and dispatches the Relayhouse's commands. CheckCommand runs before a command is queued
 * and refuses what cannot run: an unknown code, a missing device or copy destination, an unusable
 * condition or device form, a request a DICOM node cannot serve, or object references that do not
 * parse. RunCommand later sends each code to its command function, and the three copy codes share
 * CopyObjects. Both functions answer an unknown code with the same text.
 */
#include "RelayCommands.h"

#include <QDate>

#include "ArchiveDevice.h"
#include "ObjectReferences.h"
#include "SqlCondition.h"
#include "database/DbConnection.h"

namespace tolmar::relay {

// A failed lookup counts as an unknown device only when the database is open and the error begins
// with "there is no"; any other error is a database error. Query-device and disc-clearing commands
// return before any object references are parsed. Delete, load and the copy codes all end in
// ParseObjectReferences.
bool CheckCommand(const QueuedCommand& command, db::DbConnection& db, RelayFailure& failure) {
  switch (command.code) {
    case CommandCode::kQueryDevice:
    case CommandCode::kDelete:
    case CommandCode::kLoad:
    case CommandCode::kClearDiscImages:
    case CommandCode::kCopy:
    case CommandCode::kCopyOther:
    case CommandCode::kRestoreDisc:
      break;
    default:
      return failure.Set(RelayResult::kUnknownCode,
                         QStringLiteral("the Relayhouse knows no command %1").arg(command.code));
  }
  DeviceDirectory devices(db);
  ArchiveDevice device;
  QString error;
  if (!devices.FindByName(command.device, device, error)) {
    return failure.Set(db.IsOpen() && error.startsWith(QStringLiteral("there is no"))
                           ? RelayResult::kUnknownDevice
                           : RelayResult::kDatabaseError,
                       error);
  }
  std::vector<ObjectReference> references;
  switch (command.code) {
    case CommandCode::kQueryDevice: {
      SqlCondition condition;
      // Mirrors QueryDevice: the condition is parsed for every device kind, and the device form
      // only for a DICOM node.
      if (!condition.Parse(SqlItem(command.commandText), QDate::currentDate(), error)) {
        return failure.Set(RelayResult::kBadArguments,
                           QStringLiteral("the SQL condition cannot be used: ") + error);
      }
      FindKeys keys;
      if (device.kind == ArchiveDevice::Kind::DicomNode &&
          !ParseDeviceForm(command.commandText, keys, error)) {
        return failure.Set(RelayResult::kBadArguments, error);
      }
      return true;
    }
    case CommandCode::kDelete:
      if (device.kind == ArchiveDevice::Kind::DicomNode) {
        return failure.Set(
            RelayResult::kRefused,
            QStringLiteral("device \"%1\" is a DICOM node: images are not deleted over the network")
                .arg(device.name));
      }
      break;
    case CommandCode::kClearDiscImages:
      if (device.kind == ArchiveDevice::Kind::DicomNode) {
        return failure.Set(
            RelayResult::kRefused,
            QStringLiteral("device \"%1\" is a DICOM node, not a disc buffer").arg(device.name));
      }
      // The disc number is the first ";~;"-separated item of the command text, and a blank one is
      // refused.
      if (command.commandText.split(QStringLiteral(";~;")).value(0).trimmed().isEmpty()) {
        return failure.Set(RelayResult::kBadArguments, QStringLiteral("no disc number given"));
      }
      return true;
    case CommandCode::kCopy:
    case CommandCode::kCopyOther:
    case CommandCode::kRestoreDisc: {
      ArchiveDevice destination;
      if (!devices.FindByName(command.peer, destination, error)) {
        return failure.Set(RelayResult::kUnknownDevice,
                           QStringLiteral("copy destination: ") + error);
      }
      // Source and destination are compared by row id.
      if (destination.id == device.id) {
        return failure.Set(RelayResult::kBadArguments,
                           QStringLiteral("a device cannot be copied onto itself"));
      }
      break;
    }
    default:
      break;
  }
  // A restore-disc command with a blank level names patients by default; every other command
  // passes its level as given.
  const QString level =
      command.code == CommandCode::kRestoreDisc && command.level.trimmed().isEmpty()
          ? QStringLiteral("PATIENT")
          : command.level;
  if (!ParseObjectReferences(command.commandText, level, references, error)) {
    return failure.Set(RelayResult::kBadArguments, error);
  }
  return true;
}

// The three copy codes share CopyObjects. An unknown code gets the same answer text as in
// CheckCommand.
CommandOutcome RunCommand(const QueuedCommand& command, RelayContext& context) {
  switch (command.code) {
    case CommandCode::kQueryDevice:
      return QueryDevice(command, context);
    case CommandCode::kDelete:
      return DeleteObjects(command, context);
    case CommandCode::kLoad:
      return LoadImages(command, context);
    case CommandCode::kClearDiscImages:
      return ClearDiscImages(command, context);
    case CommandCode::kCopy:
    case CommandCode::kCopyOther:
    case CommandCode::kRestoreDisc:
      return CopyObjects(command, context);
    default:
      break;
  }
  return {RelayResult::kUnknownCode,
          QStringLiteral("the Relayhouse knows no command %1").arg(command.code)};
}

}  // namespace tolmar::relay
