#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace tolmar::db {
class DbConnection;
}

namespace tolmar::relay {

// Names of the T_DEV_PARAM rows that make a device an archive the Relayhouse can
// reach.
namespace DeviceParam {
inline const QString kAeTitle = QStringLiteral("AETitle");  // DICOM node: its AE title
inline const QString kHost = QStringLiteral("Host");        // DICOM node: host name or address
inline const QString kPort = QStringLiteral("Port");        // DICOM node: TCP port
inline const QString kRetrieve =
    QStringLiteral("Retrieve");  // DICOM node: "GET" (default) or "MOVE"
inline const QString kFolder =
    QStringLiteral("Folder");  // local folder archive: its storage folder
}  // namespace DeviceParam

// One row of T_DEVICE with what its parameters make of it.
struct ArchiveDevice {
  enum class Kind {
    Database,   // rows in the database, files wherever they were filed from (device 1)
    Folder,     // a storage folder of its own (also disc buffers and mounted discs)
    DicomNode,  // reached over the network
  };
  int32_t id = 0;
  QString name;
  int32_t type = 0;
  Kind kind = Kind::Database;
  QString aeTitle;
  QString host;
  int port = 0;
  bool useMove = false;  // retrieve with C-MOVE to our store service instead of C-GET
  QString folder;

  // "dicom AE@HOST:PORT", "folder PATH" or "database".
  QString Description() const;
};

// Reads and adds devices. Values go into SQL as bound values only.
class DeviceDirectory {
 public:
  explicit DeviceDirectory(db::DbConnection& db) : m_db(db) {}

  // False with `error` set when the device does not exist or cannot be read.
  bool FindByName(const QString& name, ArchiveDevice& device, QString& error);
  bool FindById(int32_t id, ArchiveDevice& device, QString& error);
  bool List(std::vector<ArchiveDevice>& devices, QString& error);
  // Adds a device with the next free key above 1 (device 1 is the local database
  // archive). Refuses a name that exists already.
  bool Add(const ArchiveDevice& device, int32_t& id, QString& error);

  // Checks the parts of an "AE@HOST:PORT" text.
  static bool ParseNode(const QString& text, ArchiveDevice& device, QString& error);

 private:
  bool Load(const QString& where, const QVariant& key, std::vector<ArchiveDevice>& devices,
            QString& error);

  db::DbConnection& m_db;
};

}  // namespace tolmar::relay
