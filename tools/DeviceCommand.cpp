// tolmar device add NAME --dicom AE@HOST:PORT | --folder PATH [--retrieve get|move] [--type N]
// [--dsn NAME] tolmar device list [--dsn NAME]
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

#include "ArchiveDevice.h"
#include "ToolCommand.h"
#include "database/DbConnection.h"

namespace tolmar::tool {
namespace {

using relay::ArchiveDevice;
using relay::DeviceDirectory;

// Opens the ODBC data source by name; on failure prints the connection's last error under the DSN
// and returns false.
bool Open(db::DbConnection& connection, const std::string& dsn) {
  if (connection.Open(QStringLiteral("ODBC;DSN=") + QString::fromStdString(dsn))) return true;
  PrintError(dsn, connection.LastError().toStdString());
  return false;
}

// Options are taken out first, so what is left in Rest must be exactly the device name.
int AddDevice(Arguments& arguments, const std::string& dsn) {
  std::string node, folder, retrieve, typeText;
  bool missing = false;
  const bool isNode = arguments.TakeOption("--dicom", node, missing);
  if (missing) return UsageError("device", "--dicom needs AE@HOST:PORT");
  const bool isFolder = arguments.TakeOption("--folder", folder, missing);
  if (missing) return UsageError("device", "--folder needs a path");
  const bool hasRetrieve = arguments.TakeOption("--retrieve", retrieve, missing);
  if (missing) return UsageError("device", "--retrieve needs get or move");
  const bool hasType = arguments.TakeOption("--type", typeText, missing);
  if (missing) return UsageError("device", "--type needs a number");
  if (!arguments.UnknownOption().empty())
    return UsageError("device", "unknown option " + arguments.UnknownOption());
  if (arguments.Rest().size() != 1) return UsageError("device", "add needs one NAME");
  // Refuses both --dicom and --folder as well as neither: a device is one kind or the other.
  if (isNode == isFolder)
    return UsageError("device", "give either --dicom AE@HOST:PORT or --folder PATH");
  // --retrieve is accepted only with --dicom and only as get or move; a node given without it gets
  // useMove false, as for get.
  if (hasRetrieve && (!isNode || (retrieve != "get" && retrieve != "move"))) {
    return UsageError("device", "--retrieve get|move goes with --dicom");
  }
  ArchiveDevice device;
  device.name = QString::fromStdString(arguments.Rest().front()).trimmed();
  if (hasType) {
    char* end = nullptr;
    const long type = std::strtol(typeText.c_str(), &end, 10);
    // Accepts 0 to 2147483647 only, so the value fits int32_t; "12x", "-1" or an empty text are
    // refused.
    if (typeText.empty() || *end != '\0' || type < 0 || type > 2147483647L) {
      return UsageError("device", "--type needs a number");
    }
    device.type = static_cast<int32_t>(type);
  }
  QString error;
  if (isNode) {
    if (!DeviceDirectory::ParseNode(QString::fromStdString(node), device, error)) {
      return UsageError("device", error.toStdString());
    }
    device.useMove = retrieve == "move";
  } else {
    device.kind = ArchiveDevice::Kind::Folder;
    // Stored as an absolute path resolved against the current directory, so "arch" given from
    // /data becomes /data/arch.
    device.folder = QFileInfo(QString::fromStdString(folder)).absoluteFilePath();
  }
  int argc = 1;
  char name[] = "tolmar";
  char* argv[] = {name, nullptr};
  // Made only after the arguments pass, so usage errors need no Qt set-up; declared before the
  // connection, it outlives it.
  QCoreApplication app(argc, argv);
  db::DbConnection connection;
  if (!Open(connection, dsn)) return kExitFailure;
  int32_t id = 0;
  // On success Add fills id with the new device's key, which is printed with the name and
  // description.
  if (!DeviceDirectory(connection).Add(device, id, error)) {
    PrintError(device.name.toStdString(), error.toStdString());
    return kExitFailure;
  }
  std::printf("device %d added: %s %s\n", id, device.name.toUtf8().constData(),
              device.Description().toUtf8().constData());
  return kExitOk;
}

// One tab-separated line per device: key, name, type and what it is.
int ListDevices(Arguments& arguments, const std::string& dsn) {
  // Any option besides --dsn, which the caller already took, is refused here.
  if (!arguments.UnknownOption().empty())
    return UsageError("device", "unknown option " + arguments.UnknownOption());
  if (!arguments.Rest().empty()) return UsageError("device", "list takes no operands");
  int argc = 1;
  char name[] = "tolmar";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  db::DbConnection connection;
  if (!Open(connection, dsn)) return kExitFailure;
  std::vector<ArchiveDevice> devices;
  QString error;
  if (!DeviceDirectory(connection).List(devices, error)) {
    PrintError(dsn, error.toStdString());
    return kExitFailure;
  }
  for (const ArchiveDevice& device : devices) {
    std::printf("%d\t%s\t%d\t%s\n", device.id, device.name.toUtf8().constData(), device.type,
                device.Description().toUtf8().constData());
  }
  return kExitOk;
}

// Both actions take --dsn wherever it stands.
template <int (*Action)(Arguments&, const std::string&)>
int RunOnDataSource(const std::vector<std::string>& args) {
  // Takes --dsn out before the action runs, so neither action sees it as unknown; the data source
  // defaults to TolmarPacs.
  Arguments arguments(args);
  std::string dsn = "TolmarPacs";
  bool missing = false;
  arguments.TakeOption("--dsn", dsn, missing);
  if (missing) return UsageError("device", "--dsn needs a data source name");
  return Action(arguments, dsn);
}

const CommandRegistration kRegistration(
    {"device",
     "add an archive device (a DICOM node or a local folder archive) to T_DEVICE and T_DEV_PARAM, "
     "or list the devices with their parameters",
     {{"add",
       "device add NAME --dicom AE@HOST:PORT [--retrieve get|move] [--type N] [--dsn NAME] | "
       "device add NAME --folder PATH [--type N] [--dsn NAME]",
       "add a DICOM node or a local folder archive as an archive device", RunOnDataSource<AddDevice>},
      {"list", "device list [--dsn NAME]", "list the devices, one line each: key, name, type and what it is",
       RunOnDataSource<ListDevices>}}});

}  // namespace
}  // namespace tolmar::tool
