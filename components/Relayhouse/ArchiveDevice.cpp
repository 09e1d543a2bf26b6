/*
 * Turns T_DEVICE rows and their T_DEV_PARAM name/value rows into ArchiveDevice values, and writes
 * new ones back. Load is the only reader: FindByName, FindById and List just pass it a WHERE
 * clause and a bound key, and it picks each device's kind from its parameters. Add writes the
 * device row and its parameter rows in one transaction, in the shape Load reads back. ParseNode
 * checks an AE@HOST:PORT text on its own, without the database.
 */
#include "ArchiveDevice.h"

#include <map>

#include "database/DbConnection.h"
#include "database/UniqueIdAllocator.h"

namespace tolmar::relay {

// For a node the result reads like "dicom STORE@pacs:104 (C-MOVE)", with the suffix only when
// useMove is set. Kind::Database leaves the switch and ends at the last return.
QString ArchiveDevice::Description() const {
  switch (kind) {
    case Kind::DicomNode:
      return QStringLiteral("dicom %1@%2:%3%4")
          .arg(aeTitle, host)
          .arg(port)
          .arg(useMove ? QStringLiteral(" (C-MOVE)") : QString());
    case Kind::Folder:
      return QStringLiteral("folder ") + folder;
    case Kind::Database:
      break;
  }
  return QStringLiteral("database");
}

bool DeviceDirectory::ParseNode(const QString& text, ArchiveDevice& device, QString& error) {
  const qsizetype at = text.indexOf(u'@');
  const qsizetype colon = text.lastIndexOf(u':');
  // The port is split off at the last colon, so a host with colons keeps them: "A@::1:104" gives
  // host "::1" and port 104. The test needs an AE title before the @, at least one host character
  // and at least one character after the colon.
  if (at <= 0 || colon <= at + 1 || colon == text.size() - 1) {
    error = QStringLiteral("\"%1\" is not AE@HOST:PORT").arg(text);
    return false;
  }
  const QString ae = text.left(at);
  const QString host = text.mid(at + 1, colon - at - 1);
  bool ok = false;
  // The port is parsed here but checked last, so faults in the AE title are reported first.
  const int port = text.mid(colon + 1).toInt(&ok);
  // trimmed() rejects an AE title made only of spaces, while the 16-character limit counts the
  // text as given, spaces included.
  if (ae.size() > 16 || ae.contains(u'\\') || ae.trimmed().isEmpty()) {
    error =
        QStringLiteral("the AE title \"%1\" is not 1 to 16 characters without backslash").arg(ae);
    return false;
  }
  for (QChar c : ae) {
    if (c.unicode() < 0x20 || c.unicode() > 0x7E) {
      error =
          QStringLiteral("the AE title \"%1\" has characters other than printable ASCII").arg(ae);
      return false;
    }
  }
  if (!ok || port < 1 || port > 65535) {
    error =
        QStringLiteral("the port \"%1\" is not a number from 1 to 65535").arg(text.mid(colon + 1));
    return false;
  }
  // Only the node fields are set; useMove and the other fields keep whatever the caller's device
  // already holds.
  device.kind = ArchiveDevice::Kind::DicomNode;
  device.aeTitle = ae;
  device.host = host;
  device.port = port;
  return true;
}

bool DeviceDirectory::Load(const QString& where, const QVariant& key,
                           std::vector<ArchiveDevice>& devices, QString& error) {
  std::vector<db::SqlRow> rows;
  // An invalid key binds no value, which fits List's query without a WHERE clause. `where` is
  // joined into the SQL text, and the shown callers pass fixed clauses with one ? for the key.
  const QVariantList keys = key.isValid() ? QVariantList{key} : QVariantList{};
  if (!m_db.Select(QStringLiteral("SELECT F_DEV_ID,F_DEV_NAME,F_TYPE_ID FROM T_DEVICE ") + where +
                       QStringLiteral(" ORDER BY F_DEV_ID"),
                   keys, rows)) {
    error = m_db.LastError();
    return false;
  }
  for (const auto& row : rows) {
    ArchiveDevice device;
    device.id = static_cast<int32_t>(row.value(0).toLongLong());
    device.name = row.value(1).toString();
    device.type = static_cast<int32_t>(row.value(2).toLongLong());
    // Parameters are read with one query per device, in F_PARAM_ID order, so the earliest row of a
    // repeated name is the one kept.
    std::vector<db::SqlRow> params;
    if (!m_db.Select(
            QStringLiteral("SELECT F_PARAM_NAME,F_PARAM_VALUE FROM T_DEV_PARAM WHERE F_DEV_ID=? "
                           "ORDER BY F_PARAM_ID"),
            {device.id}, params)) {
      error = m_db.LastError();
      return false;
    }
    std::map<QString, QString> values;  // by lower-case name; the first row of a name wins
    for (const auto& param : params) {
      values.try_emplace(param.value(0).toString().trimmed().toLower(),
                         param.value(1).toString().trimmed());
    }
    const auto value = [&](const QString& name) {
      const auto it = values.find(name.toLower());
      return it == values.end() ? QString() : it->second;
    };
    // A node needs all three of AE title, host and port to be non-empty. Otherwise a Folder value
    // makes a folder device, and a device with neither stays Kind::Database. A port that is not a
    // number becomes 0, and any Retrieve value other than MOVE (in any case) means C-GET.
    if (!value(DeviceParam::kAeTitle).isEmpty() && !value(DeviceParam::kHost).isEmpty() &&
        !value(DeviceParam::kPort).isEmpty()) {
      device.kind = ArchiveDevice::Kind::DicomNode;
      device.aeTitle = value(DeviceParam::kAeTitle);
      device.host = value(DeviceParam::kHost);
      device.port = value(DeviceParam::kPort).toInt();
      device.useMove =
          value(DeviceParam::kRetrieve).compare(QStringLiteral("MOVE"), Qt::CaseInsensitive) == 0;
    } else if (!value(DeviceParam::kFolder).isEmpty()) {
      device.kind = ArchiveDevice::Kind::Folder;
      device.folder = value(DeviceParam::kFolder);
    }
    devices.push_back(std::move(device));
  }
  return true;
}

bool DeviceDirectory::FindByName(const QString& name, ArchiveDevice& device, QString& error) {
  std::vector<ArchiveDevice> devices;
  // Several rows with the same name yield the one with the lowest F_DEV_ID, because of Load's
  // ordering.
  if (!Load(QStringLiteral("WHERE F_DEV_NAME=?"), name, devices, error)) return false;
  if (devices.empty()) {
    error = QStringLiteral("there is no device named \"%1\"").arg(name);
    return false;
  }
  device = devices.front();
  return true;
}

bool DeviceDirectory::FindById(int32_t id, ArchiveDevice& device, QString& error) {
  std::vector<ArchiveDevice> devices;
  if (!Load(QStringLiteral("WHERE F_DEV_ID=?"), id, devices, error)) return false;
  if (devices.empty()) {
    error = QStringLiteral("there is no device %1").arg(id);
    return false;
  }
  device = devices.front();
  return true;
}

bool DeviceDirectory::List(std::vector<ArchiveDevice>& devices, QString& error) {
  return Load(QString(), QVariant(), devices, error);
}

bool DeviceDirectory::Add(const ArchiveDevice& device, int32_t& id, QString& error) {
  if (device.name.trimmed().isEmpty()) {
    error = QStringLiteral("a device needs a name");
    return false;
  }
  // The database's error is read before the rollback. Every failure after BeginTransaction goes
  // through here or rolls back itself, so no failure path leaves the transaction open.
  const auto fail = [&] {
    error = m_db.LastError();
    m_db.RollbackTransaction();
    return false;
  };
  if (!m_db.BeginTransaction()) {
    error = m_db.LastError();
    return false;
  }
  QVariant found;
  bool exists = false;
  if (!m_db.SelectValue(QStringLiteral("SELECT F_DEV_ID FROM T_DEVICE WHERE F_DEV_NAME=?"),
                        {device.name}, found, &exists)) {
    return fail();
  }
  if (exists) {
    m_db.RollbackTransaction();
    error = QStringLiteral("a device named \"%1\" exists already (device %2)")
                .arg(device.name, found.toString());
    return false;
  }
  QVariant highest;
  if (!m_db.SelectValue(QStringLiteral("SELECT MAX(F_DEV_ID) FROM T_DEVICE"), {}, highest))
    return fail();
  // The new key is one above the highest and at least 2. An empty table gives MAX as NULL, read as
  // 0, so id 2; a highest of 7 gives 8.
  id = std::max<int32_t>(1, static_cast<int32_t>(highest.toLongLong())) + 1;
  if (!m_db.ExecuteSQL(
          QStringLiteral(
              "INSERT INTO T_DEVICE (F_DEV_ID,F_DEV_NAME,F_TYPE_ID,F_DEV_OWNER,F_DEV_FLAG) "
              "VALUES (?,?,?,0,0)"),
          {id, device.name, device.type})) {
    return fail();
  }
  // A Database device gets no parameter rows. A node without useMove gets no Retrieve row, which
  // Load reads as C-GET.
  std::vector<std::pair<QString, QString>> params;
  if (device.kind == ArchiveDevice::Kind::DicomNode) {
    params = {{DeviceParam::kAeTitle, device.aeTitle},
              {DeviceParam::kHost, device.host},
              {DeviceParam::kPort, QString::number(device.port)}};
    if (device.useMove) params.emplace_back(DeviceParam::kRetrieve, QStringLiteral("MOVE"));
  } else if (device.kind == ArchiveDevice::Kind::Folder) {
    params = {{DeviceParam::kFolder, device.folder}};
  }
  for (const auto& [name, value] : params) {
    // Parameter keys come from the allocator rather than from MAX, and an allocator result of 0
    // counts as failure.
    const int32_t paramId = db::AllocUniqueID(&m_db, QStringLiteral("[T_DEV_PARAM]"));
    if (paramId == 0 ||
        !m_db.ExecuteSQL(
            QStringLiteral("INSERT INTO T_DEV_PARAM (F_PARAM_ID,F_DEV_ID,F_PARAM_FLAG,F_PARAM_NAME,"
                           "F_PARAM_VALUE) VALUES (?,?,0,?,?)"),
            {paramId, id, name, value})) {
      return fail();
    }
  }
  if (!m_db.CommitTransaction()) return fail();
  return true;
}

}  // namespace tolmar::relay
