#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace tolmar::db {
class DbConnection;
}

namespace tolmar::relay {

// A command as AddCommand received it.
struct QueuedCommand {
  int32_t id = 0;
  int code = 0;
  QString device;
  QString peer;
  QString commandText;
  QString level;
  int attempts = 0;  // runs started, this one included
};

enum class CommandStatus : int { Queued = 0, Running = 1, Finished = 2, Failed = 3 };

struct CommandState {
  CommandStatus status = CommandStatus::Queued;
  int result = 0;
  QString answer;
  QString peer;
};

// The command queue in T_RELAY_QUEUE. Every change is one statement or one
// transaction, so a server that stops at any point leaves each command either
// queued, running (taken up again at the next start) or finished with its
// answer: an answer is stored in the same statement that marks the command
// finished, and a command is never reported finished before.
class RelayQueue {
 public:
  static constexpr int kMaxAttempts = 3;

  RelayQueue(db::DbConnection& db, QString station) : m_db(db), m_station(std::move(station)) {}

  bool Add(QueuedCommand& command, QString& error);
  bool Find(int32_t id, CommandState& state, bool& found, QString& error);
  // Takes the oldest queued command of this station for `worker`; `claimed` is
  // false when there is none (or another server took it first).
  bool ClaimNext(const QString& worker, QueuedCommand& command, bool& claimed, QString& error);
  // Stores the answer (result 0) or the failure and its explanation, only while
  // the command is still this worker's.
  bool Finish(int32_t id, const QString& worker, int result, const QString& answer, QString& error);
  // Commands of this station left running by a server that is gone are queued
  // again, or failed once they have been started kMaxAttempts times.
  bool RecoverAbandoned(const std::function<bool(const QString& worker)>& workerAlive,
                        int& requeued, QString& error);
  // Forgets finished and failed commands older than `keepDays`.
  bool Purge(int keepDays, QString& error);
  bool HasQueued(bool& any, QString& error);

  // "yyyy.MM.dd HH:mm:ss" of now, as the times are kept.
  static QString Now();

 private:
  bool ExecuteCounting(const QString& sql, const QVariantList& params, int& rows, QString& error);

  db::DbConnection& m_db;
  QString m_station;
};

}  // namespace tolmar::relay
