#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

#include "RelaySettings.h"

namespace tolmar::db {
class DbConnection;
}

namespace tolmar::relay {

class CommandWorkers;

// The two methods of "TolmarPacs.Relayhouse". AddCommand checks and queues a
// command in the database and answers its request identifier; QueryCommand reads
// its state there. Both run on the bus thread with a connection of their own.
class RelayhouseService {
 public:
  RelayhouseService(const RelaySettings& settings, CommandWorkers& workers);
  ~RelayhouseService();

  // Method 2: (code, device, peer, 0, command text, level, out, -1).
  QVariant AddCommand(QVariantList& arguments);
  // Method 6: (peer, request identifier, out).
  QVariant QueryCommand(QVariantList& arguments);

 private:
  bool OpenDatabase(QString& error);

  const RelaySettings& m_settings;
  CommandWorkers& m_workers;
  std::unique_ptr<db::DbConnection> m_db;
};

}  // namespace tolmar::relay
