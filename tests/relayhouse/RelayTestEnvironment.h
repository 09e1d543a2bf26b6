#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "database/DbConnection.h"

namespace tolmar::relay::test {

// A DICOM node that accepts associations and, while `hang` is set, never answers a
// query; once released it answers every query with no matches.
class SilentNode {
 public:
  explicit SilentNode(int port);
  ~SilentNode();
  std::atomic<bool> hang{true};
  std::atomic<int> queries{0};  // queries received

 private:
  class Scp;
  std::unique_ptr<Scp> m_scp;
  std::thread m_thread;
};

// Everything the service tests share, made once for the whole program: a private
// database and image folder, the Relayhouse's configuration handed to the bus for
// activation, a real Orthanc holding a demo study and a few patients for queries,
// three storescp nodes (one taking every syntax, one native pixels only, one MR
// objects only), a node that is down and one that never answers, and the devices
// that name them. Servers are started on free loopback ports and stopped by pid.
class RelayTestEnvironment {
 public:
  static RelayTestEnvironment& Instance();

  // Empty when everything is ready, else why not (a missing program, a server that
  // did not start).
  QString Problem() const { return m_problem; }
  bool ProgramsMissing() const { return m_missing; }

  bool SetUp();
  void TearDown();

  QString Root() const { return m_root; }
  QString ImageFolder() const { return m_root + QStringLiteral("/images"); }
  QString DemoFolder() const { return m_root + QStringLiteral("/demo"); }
  QString StoreFolder(const QString& node) const { return m_root + QStringLiteral("/scp-") + node; }
  QString Connect() const { return QStringLiteral("ODBC;DSN=TolmarPacs"); }
  int OrthancPort() const { return m_orthancPort; }
  SilentNode& Silent() { return *m_silent; }

  // The original of every file put into Orthanc, by SOP instance UID.
  const std::map<QString, QString>& StoredFiles() const { return m_stored; }

  // Writes the Relayhouse's configuration (DICOM TIMEOUT in seconds) and ends a
  // running server, so that the next call starts one that reads it.
  bool Reconfigure(int timeoutSeconds);
  // Ends the running server at once (SIGKILL); true once its name is free.
  bool KillServer();
  qint64 ServerPid() const;

 private:
  RelayTestEnvironment() = default;
  bool StartProcess(const QString& name, const QString& program, const QStringList& arguments,
                    int port);
  bool AddDevice(const QString& name, const QStringList& options);
  bool WriteConfig(int timeoutSeconds);

  QString m_root;
  QString m_problem;
  bool m_missing = false;
  int m_orthancPort = 0;
  int m_storePort = 0;
  std::map<QString, qint64> m_processes;  // name -> pid
  std::map<QString, QString> m_stored;
  std::unique_ptr<SilentNode> m_silent;
};

int FreeLoopbackPort();

}  // namespace tolmar::relay::test
