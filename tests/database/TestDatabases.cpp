/*
 * Gives a test program its databases. The TestDatabases singleton makes a private temporary folder
 * holding the SQLite file and an odbc.ini, and points ODBCINI at it so the TolmarPacs and TolmarPg
 * data source names resolve to this process's own databases. EnsurePostgres starts a PostgreSQL 15
 * server on first call, copying a data folder that initdb builds once per machine and user under a
 * file lock, and caches the outcome for later calls. Wipe empties one engine's database between
 * tests. StopPostgres ends the server and removes its folder, from the gtest environment's
 * TearDown or the destructor, while a signal handler stops the server if the program is killed.
 */
#include "TestDatabases.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "database/UniqueIdAllocator.h"

namespace tolmar::db::test {
namespace {

// EnsurePostgres reports the server as missing when pg_ctl or initdb is absent from this folder.
const QString kPgBin = QStringLiteral("/usr/lib/postgresql/15/bin/");

// mkdtemp fills in the XXXXXX in place; on failure the result is empty, which EnsurePostgres and
// the destructor check.
QString MakeTempFolder(const char* pattern) {
  QByteArray path = QDir::tempPath().toUtf8() + "/" + pattern;
  if (!mkdtemp(path.data())) return {};
  return QString::fromUtf8(path);
}

// Runs a server program, as the postgres user when we are root (the server refuses
// to run as root). Bounded wait.
bool RunPgProgram(const QString& program, const QStringList& args, QString& output) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  // runuser -u postgres -- runs the program under that account.
  if (geteuid() == 0) {
    process.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                                         QStringLiteral("--"), kPgBin + program} + args);
  } else {
    process.start(kPgBin + program, args);
  }
  // Waits up to 60 s; past that the process is killed, given up to 5 s to end, and the call fails.
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished(5000);
    output = QStringLiteral("%1 did not finish").arg(program);
    return false;
  }
  output = QString::fromLocal8Bit(process.readAll());
  // Success needs a normal exit with code 0; stdout and stderr are merged so the output can serve
  // as the failure reason.
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// An initialised data folder shared by every test process of this machine, made once
// under a lock: initdb costs seconds, copying its result a fraction of that.
bool EnsureTemplateData(QString& templateData, QString& reason) {
  // The effective user id in the name gives each user a template and lock of their own.
  const QString root = QDir::tempPath() + QStringLiteral("/tolmar-pgtest-template-%1").arg(geteuid());
  templateData = root + QStringLiteral("/data");
  const QString marker = root + QStringLiteral("/complete");
  QDir().mkpath(root);
  // The lock file sits beside the folder, not inside it, so removing the data folder leaves the
  // lock alone.
  const int lockFd = open((root + QStringLiteral(".lock")).toLocal8Bit().constData(), O_CREAT | O_RDWR, 0600);
  if (lockFd < 0 || flock(lockFd, LOCK_EX) != 0) {
    if (lockFd >= 0) close(lockFd);
    reason = QStringLiteral("cannot lock the template data folder");
    return false;
  }
  // The marker is written only after initdb succeeds, so an interrupted run leaves no marker and
  // the next process clears the partial folder and runs initdb again.
  bool ok = QFile::exists(marker);
  if (!ok) {
    QDir(templateData).removeRecursively();
    // Lets initdb, running as postgres, create the data folder under a root made by root.
    if (geteuid() == 0) QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres:"), root});
    QString output;
    ok = RunPgProgram(QStringLiteral("initdb"),
                      {QStringLiteral("-D"), templateData, QStringLiteral("-A"), QStringLiteral("trust"),
                       QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                       QStringLiteral("--no-locale"), QStringLiteral("-N"),
                       // Small WAL segments keep the folder small to copy.
                       QStringLiteral("--wal-segsize=1")},
                      output);
    if (ok) {
      QFile file(marker);
      ok = file.open(QIODevice::WriteOnly);
    } else {
      reason = QStringLiteral("initdb failed: ") + output;
    }
  }
  flock(lockFd, LOCK_UN);
  close(lockFd);
  return ok;
}

// The server's process id for the signal handler below.
volatile sig_atomic_t g_serverPid = 0;

// A test program ended by a signal (a closed pipe, Ctrl+C, ctest's time-out) still
// stops the server it started.
void StopServerOnSignal(int signalNumber) {
  // SIGINT asks PostgreSQL for a fast shutdown; restoring the default action and raising the
  // signal again ends the program with that signal's usual status.
  if (g_serverPid > 0) kill(static_cast<pid_t>(g_serverPid), SIGINT);
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

}  // namespace

TestDatabases& TestDatabases::Instance() {
  // Built on first call and destroyed at program exit, when the destructor stops the server.
  static TestDatabases instance;
  return instance;
}

TestDatabases::TestDatabases() {
  m_folder = MakeTempFolder("tolmar-dbtest-XXXXXX");
  // The server listens only on a Unix socket in this process's own folder: no port is
  // shared with a test running beside it, so none can be taken away between choosing
  // and starting.
  m_pgFolder = MakeTempFolder("tolmar-pgtest-XXXXXX");
  // Written before any test connects; the file also records m_pgPort, which PostgreSQL uses to
  // name its socket file in m_pgFolder.
  WriteOdbcIni();
}

TestDatabases::~TestDatabases() {
  StopPostgres();
  if (!m_folder.isEmpty()) QDir(m_folder).removeRecursively();
}

QString TestDatabases::SqliteFile() const { return m_folder + QStringLiteral("/pacs.db"); }
QString TestDatabases::OdbcIni() const { return m_folder + QStringLiteral("/odbc.ini"); }

void TestDatabases::WriteOdbcIni() {
  QFile file(OdbcIni());
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  const QString text = QStringLiteral(
                           "[TolmarPacs]\nDriver=SQLite3\nDatabase=%1\nTimeout=60000\nJournalMode=WAL\nSyncPragma=NORMAL\n\n"
                           "[TolmarPg]\nDriver=PostgreSQL Unicode\nServername=%2\nPort=%3\n"
                           "Database=postgres\nUsername=postgres\n")
                           .arg(SqliteFile(), m_pgFolder)
                           .arg(m_pgPort);
  file.write(text.toUtf8());
  file.close();
  // Overwrites any ODBCINI already set, so the ODBC driver manager finds these data sources and
  // not others of the same name.
  setenv("ODBCINI", OdbcIni().toLocal8Bit().constData(), 1);
}

bool TestDatabases::EnsurePostgres(QString& reason, bool& missing) {
  // Later calls repeat the first outcome without trying again.
  if (m_pgTried) {
    reason = m_pgReason;
    missing = m_pgMissing;
    return m_pgPid > 0;
  }
  m_pgTried = true;
  m_pgMissing = !QFile::exists(kPgBin + QStringLiteral("pg_ctl")) ||
                !QFile::exists(kPgBin + QStringLiteral("initdb"));
  if (m_pgMissing) {
    m_pgReason = QStringLiteral("PostgreSQL 15 server programs are not installed in ") + kPgBin;
  } else if (m_pgFolder.isEmpty()) {
    m_pgReason = QStringLiteral("cannot make a folder for the server");
  } else {
    QString output;
    if (geteuid() == 0) {
      // The server runs as postgres and has to write its data and socket into this folder.
      QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres:"), m_pgFolder});
    }
    const QString data = m_pgFolder + QStringLiteral("/data");
    QString templateData;
    if (!EnsureTemplateData(templateData, m_pgReason)) {
      // m_pgReason says why
    } else if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), templateData, data}) != 0) {
      m_pgReason = QStringLiteral("cannot copy the template data folder");
    } else if (!RunPgProgram(QStringLiteral("pg_ctl"),
                             {QStringLiteral("-D"), data, QStringLiteral("-l"),
                              m_pgFolder + QStringLiteral("/server.log"), QStringLiteral("-w"),
                              QStringLiteral("-t"), QStringLiteral("30"), QStringLiteral("-o"),
                              QStringLiteral("-p %1 -k %2 -c listen_addresses= -c fsync=off")
                                  .arg(m_pgPort)
                                  .arg(m_pgFolder),
                              QStringLiteral("start")},
                             output)) {
      m_pgReason = QStringLiteral("the server did not start: ") + output;
    } else {
      QFile pidFile(data + QStringLiteral("/postmaster.pid"));
      // The first line of postmaster.pid holds the server's process id.
      if (pidFile.open(QIODevice::ReadOnly)) m_pgPid = pidFile.readLine().trimmed().toLong();
      if (m_pgPid <= 0) m_pgReason = QStringLiteral("the server wrote no process id");
      // The fresh flag lets the first Wipe skip dropping a schema that is still empty.
      m_pgFresh = m_pgPid > 0;
      if (m_pgPid > 0) {
        g_serverPid = static_cast<sig_atomic_t>(m_pgPid);
        // The handlers are installed only once a process id is known for them to stop.
        for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(signalNumber, StopServerOnSignal);
      }
    }
  }
  reason = m_pgReason;
  missing = m_pgMissing;
  return m_pgPid > 0;
}

void TestDatabases::StopPostgres() {
  if (m_pgPid > 0) {
    // Cleared first so a signal arriving during this shutdown does not signal the server again.
    g_serverPid = 0;
    const auto pid = static_cast<pid_t>(m_pgPid);
    kill(pid, SIGINT);  // fast shutdown
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // kill with signal 0 only checks that the process still exists; this polls every 50 ms for up
    // to 20 s, then forces the end with SIGKILL.
    while (kill(pid, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (kill(pid, 0) == 0) kill(pid, SIGKILL);
    m_pgPid = 0;
  }
  if (!m_pgFolder.isEmpty()) {
    QDir(m_pgFolder).removeRecursively();
    m_pgFolder.clear();
  }
}

bool TestDatabases::Wipe(Engine engine, QString& reason) {
  ResetUniqueIdCache();
  if (engine == Engine::Sqlite) {
    // The next connection creates a new, empty file.
    QFile::remove(SqliteFile());
    return true;
  }
  // A server just started from the template holds nothing yet.
  if (m_pgFresh) {
    m_pgFresh = false;
    return true;
  }
  DbConnection db;
  if (!db.Open(QStringLiteral("ODBC;DSN=TolmarPg"))) {
    reason = db.LastError();
    return false;
  }
  // DROP SCHEMA public CASCADE removes every object in the schema; CREATE SCHEMA then brings it
  // back empty.
  if (!db.ExecuteSQL(QStringLiteral("DROP SCHEMA public CASCADE")) ||
      !db.ExecuteSQL(QStringLiteral("CREATE SCHEMA public"))) {
    reason = db.LastError();
    return false;
  }
  return true;
}

namespace {

class DatabaseEnvironment : public ::testing::Environment {
 public:
  // Stops the server once all tests have run, before static objects are destroyed.
  void TearDown() override { TestDatabases::Instance().StopPostgres(); }
};

}  // namespace

void RegisterTestDatabaseEnvironment() {
  // Creating the singleton first sets up the folders and ODBCINI before any test connects.
  TestDatabases::Instance();
  ::testing::AddGlobalTestEnvironment(new DatabaseEnvironment);  // gtest owns it
}

}  // namespace tolmar::db::test
