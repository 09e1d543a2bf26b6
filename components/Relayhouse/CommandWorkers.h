#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "RelaySettings.h"

namespace tolmar::db {
class DbConnection;
}

namespace tolmar::relay {

class IncomingStore;
class MoveStoreService;

// The threads that run queued commands of this station, each with its own
// database connection. Several run at once, so a long retrieval does not hold up
// a query; each command runs on one of them from start to end.
class CommandWorkers {
 public:
  CommandWorkers(const RelaySettings& settings, IncomingStore& images,
                 MoveStoreService& moveService);
  ~CommandWorkers();
  CommandWorkers(const CommandWorkers&) = delete;
  CommandWorkers& operator=(const CommandWorkers&) = delete;

  // Takes up what a stopped server left running, then starts the threads.
  void Start();
  // Asks the threads to end after their current command; false when one is still
  // busy after `waitMs`.
  bool Stop(int waitMs);
  // A command was queued: a waiting thread looks at once.
  void Wake();
  bool Busy() const { return m_busy.load() > 0; }

  // "<station>/<process id>/<token of this run>".
  const QString& WorkerName() const { return m_workerName; }
  // Whether a worker name of the queue belongs to a server that still runs.
  bool WorkerAlive(const QString& name) const;

 private:
  void Run(int index);
  // Queues again what stopped servers of this station left running; forgets old answers.
  void Recover(db::DbConnection& db);

  const RelaySettings& m_settings;
  IncomingStore& m_images;
  MoveStoreService& m_moveService;
  QString m_workerName;
  std::vector<std::thread> m_threads;
  std::atomic<bool> m_stopping{false};
  std::atomic<int> m_busy{0};
  std::atomic<int> m_running{0};
  std::mutex m_lock;
  std::condition_variable m_wake;
  unsigned m_wakeups = 0;
};

}  // namespace tolmar::relay
