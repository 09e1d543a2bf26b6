/*
 * Runs the station's queued relay commands on a pool of threads. Start makes sure the queue table
 * exists, requeues commands left by dead servers, and starts one Run loop per configured worker.
 * Each loop keeps its own connection, claims a command under this run's worker name, runs it and
 * stores the answer. Wake and a 2-second poll bring idle loops back to the queue, thread 0 repeats
 * recovery every 30 seconds, and Stop ends the loops through m_stopping.
 */
#include "CommandWorkers.h"

#include <signal.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <chrono>
#include <cstdio>

#include "RelayCommands.h"
#include "RelayQueue.h"
#include "database/DatabaseSchema.h"
#include "database/DbConnection.h"

namespace tolmar::relay {
namespace {

constexpr qint64 kRecoveryIntervalMs = 30000;

void Log(const QString& text) {
  std::fprintf(stderr, "Relayhouse: %s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
}

}  // namespace

CommandWorkers::CommandWorkers(const RelaySettings& settings, IncomingStore& images,
                               MoveStoreService& moveService)
    : m_settings(settings), m_images(images), m_moveService(moveService) {
  // The name is the station, the process id and 16 hex digits of a random number. The random part
  // tells this run apart from an earlier process that had the same id.
  m_workerName = QStringLiteral("%1/%2/%3")
                     .arg(settings.station)
                     .arg(getpid())
                     .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

// Stop(0) does not wait: busy threads are detached and idle ones are joined.
CommandWorkers::~CommandWorkers() { Stop(0); }

bool CommandWorkers::WorkerAlive(const QString& name) const {
  if (name == m_workerName) return true;
  const QStringList parts = name.split(u'/');
  if (parts.size() != 3) return false;
  bool ok = false;
  const pid_t pid = static_cast<pid_t>(parts[1].toInt(&ok));
  // A name with our process id that is not our own name comes from an earlier run that had this
  // id, so that run is dead.
  if (!ok || pid <= 0 || pid == getpid()) return false;  // our process id, an earlier run
  // kill with signal 0 only tests that the process exists. A process id reused by another program
  // is then caught by its comm name.
  if (kill(pid, 0) != 0) return false;
  QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
  if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "Relayhouse") return false;
  // A server that was killed and not yet reaped is gone all the same.
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray fields = stat.readAll();
  // The state letter follows ") " after the command name, which may itself contain parentheses,
  // hence the search for the last ')'. In "1234 (Relayhouse) S" the letter is 'S'; Z or X means
  // dead.
  const qsizetype end = fields.lastIndexOf(')');
  return end > 0 && end + 2 < fields.size() && fields[end + 2] != 'Z' && fields[end + 2] != 'X';
}

void CommandWorkers::Recover(db::DbConnection& db) {
  RelayQueue queue(db, m_settings.station);
  int requeued = 0;
  QString error;
  // Errors here are only logged, and the purge of old commands still runs.
  if (!queue.RecoverAbandoned([this](const QString& name) { return WorkerAlive(name); }, requeued,
                              error)) {
    Log(QStringLiteral("cannot look at interrupted commands: ") + error);
  } else if (requeued > 0) {
    Log(QStringLiteral("%1 interrupted commands queued again").arg(requeued));
  }
  if (!queue.Purge(m_settings.keepDays, error))
    Log(QStringLiteral("cannot forget old commands: ") + error);
}

void CommandWorkers::Start() {
  {
    db::DbConnection db;
    if (db.Open(m_settings.connect)) {
      // A database made before the queue existed (or not made at all) gets the
      // schema's missing tables; what is there stays as it is.
      QVariant count;
      // Only when this count fails is CreateSchema tried; a table that answers is left alone.
      if (!db.SelectValue(QStringLiteral("SELECT COUNT(*) FROM T_RELAY_QUEUE WHERE F_REQ_ID=0"), {},
                          count) &&
          !db::CreateSchema(db)) {
        Log(QStringLiteral("the queue table cannot be made: ") + db.LastError());
      }
      Recover(db);
    } else {
      Log(QStringLiteral("the queue database cannot be opened yet: ") + db.LastError());
    }
  }
  // m_stopping is reset after any earlier Stop, before the threads start. The threads start even
  // when the database could not be opened above, and keep trying to open it themselves.
  m_stopping = false;
  for (int i = 0; i < m_settings.workers; ++i) m_threads.emplace_back([this, i] { Run(i); });
}

bool CommandWorkers::Stop(int waitMs) {
  m_stopping = true;
  m_wake.notify_all();
  QElapsedTimer waited;
  waited.start();
  // Waits in 50 ms steps while a thread is still busy, up to waitMs. On time-out the threads are
  // detached and false is returned; otherwise all are joined.
  while (m_running.load() > 0 && Busy() && waited.elapsed() < waitMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (Busy()) {
    for (auto& thread : m_threads) thread.detach();
    m_threads.clear();
    return false;
  }
  for (auto& thread : m_threads) {
    if (thread.joinable()) thread.join();
  }
  m_threads.clear();
  return true;
}

void CommandWorkers::Wake() {
  {
    // The counter changes under the lock the waiters use, so a thread about to wait sees the
    // change in its predicate and does not miss the wake.
    std::lock_guard lock(m_lock);
    ++m_wakeups;
  }
  m_wake.notify_all();
}

void CommandWorkers::Run(int index) {
  ++m_running;
  db::DbConnection db;
  unsigned seen = 0;
  QElapsedTimer sinceRecovery;
  sinceRecovery.start();
  while (!m_stopping) {
    // A connection that failed or was closed is opened again each round. After a failure the
    // thread waits 5 s, or less if Stop is called.
    if (!db.IsOpen() && !db.Open(m_settings.connect)) {
      Log(QStringLiteral("worker %1: the database cannot be opened: %2")
              .arg(index)
              .arg(db.LastError()));
      std::unique_lock lock(m_lock);
      m_wake.wait_for(lock, std::chrono::seconds(5), [this] { return m_stopping.load(); });
      continue;
    }
    RelayQueue queue(db, m_settings.station);
    QueuedCommand command;
    bool claimed = false;
    QString error;
    if (!queue.ClaimNext(m_workerName, command, claimed, error)) {
      Log(QStringLiteral("worker %1: cannot read the queue: %2").arg(index).arg(error));
      // claimed stays false, so the thread goes on to wait and retries later with a new
      // connection.
      db.Close();  // opened again on the next round
    }
    // The first worker looks now and then for commands of servers of this station
    // that stopped while this one runs.
    if (index == 0 && sinceRecovery.elapsed() > kRecoveryIntervalMs) {
      Recover(db);
      sinceRecovery.restart();
    }
    if (!claimed) {
      // Asleep until a command is queued here; now and then the queue is read anyway
      // for commands another server of this station left or queued.
      std::unique_lock lock(m_lock);
      // seen starts at 0, so a thread's first wait returns at once if Wake was called earlier;
      // that only costs one extra queue read.
      m_wake.wait_for(lock, std::chrono::seconds(2),
                      [&] { return m_stopping.load() || m_wakeups != seen; });
      seen = m_wakeups;
      continue;
    }
    // m_busy covers both the command and the storing of its answer, and that count is what Stop
    // waits on.
    ++m_busy;
    QElapsedTimer timer;
    timer.start();
    Log(QStringLiteral("request %1: code %2 on \"%3\" started (attempt %4)")
            .arg(command.id)
            .arg(command.code)
            .arg(command.device)
            .arg(command.attempts));
    RelayContext context{m_settings, db, m_images, m_moveService};
    // Any transaction the command leaves open is rolled back afterwards, so the Finish statement
    // runs on its own.
    CommandOutcome outcome = RunCommand(command, context);
    while (db.InTransaction()) db.RollbackTransaction();
    // The answer is stored, and the command marked finished, in one statement; a
    // database that is busy or gone for a moment is tried again.
    bool stored = false;
    // Up to 20 tries, 500 ms apart, about 10 seconds in all, with a closed connection reopened
    // between tries. An error saying the command is no longer this server's ends the tries at
    // once.
    for (int attempt = 0; attempt < 20 && !stored; ++attempt) {
      if (attempt > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (!db.IsOpen() && !db.Open(m_settings.connect)) continue;
      }
      RelayQueue answers(db, m_settings.station);
      stored = answers.Finish(command.id, m_workerName, outcome.result, outcome.answer, error);
      if (!stored && error.contains(QStringLiteral("no longer this server's"))) break;
    }
    if (!stored)
      Log(QStringLiteral("request %1: the answer cannot be stored: %2").arg(command.id).arg(error));
    Log(QStringLiteral("request %1: %2 after %3 ms%4")
            .arg(command.id)
            .arg(outcome.result == RelayResult::kFinished ? QStringLiteral("finished")
                                                          : QStringLiteral("failed"))
            .arg(timer.elapsed())
            .arg(outcome.result == RelayResult::kFinished ? QString()
                                                          : QStringLiteral(": ") + outcome.answer));
    --m_busy;
  }
  --m_running;
}

}  // namespace tolmar::relay
