// The command queue in the database, on both engines: commands survive their server,
// several servers never run one command twice, and an answer is never reported
// before it is stored.
#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "../database/EngineFixture.h"
#include "RelayQueue.h"
#include "RelayResult.h"

namespace tolmar::relay {
namespace {

using db::test::Engine;

// Each TEST_P runs once per database engine. Add queues a STUDY command with code N for device
// ORTHANC and returns it with the id the queue assigned; the later tests compare and claim by that
// id.
class RelayQueueTest : public db::test::EngineTest {
 protected:
  QueuedCommand Add(RelayQueue& queue, int code, const QString& peer = QString()) {
    QueuedCommand command;
    command.code = code;
    command.device = QStringLiteral("ORTHANC");
    command.peer = peer;
    command.commandText = QStringLiteral(";~;OBJECT_ID=1");
    command.level = QStringLiteral("STUDY");
    QString error;
    EXPECT_TRUE(queue.Add(command, error)) << error.toStdString();
    return command;
  }
  // Reads a command by id and fails the test if the lookup errors or finds nothing.
  CommandState State(RelayQueue& queue, int32_t id) {
    CommandState state;
    bool found = false;
    QString error;
    EXPECT_TRUE(queue.Find(id, state, found, error)) << error.toStdString();
    EXPECT_TRUE(found);
    return state;
  }
};

// The lower id is claimed first. A claim raises attempts to 1 and marks the command Running.
// Finish with kFinished gives Finished, while kNetworkError gives Failed with the result and text
// stored. Once both are done, a claim returns got == false.
TEST_P(RelayQueueTest, CommandsRunOldestFirstAndTheAnswerComesWithTheFinish) {
  RelayQueue queue(*m_db, QStringLiteral("ward-1"));
  const QueuedCommand first = Add(queue, 2, QStringLiteral("station A"));
  const QueuedCommand second = Add(queue, 20);
  EXPECT_LT(first.id, second.id);
  EXPECT_EQ(State(queue, first.id).status, CommandStatus::Queued);
  EXPECT_EQ(State(queue, first.id).peer, QStringLiteral("station A"));

  QueuedCommand claimed;
  bool got = false;
  QString error;
  ASSERT_TRUE(queue.ClaimNext(QStringLiteral("ward-1/1/a"), claimed, got, error))
      << error.toStdString();
  ASSERT_TRUE(got);
  EXPECT_EQ(claimed.id, first.id);
  EXPECT_EQ(claimed.code, 2);
  EXPECT_EQ(claimed.commandText, QStringLiteral(";~;OBJECT_ID=1"));
  EXPECT_EQ(claimed.attempts, 1);
  EXPECT_EQ(State(queue, first.id).status, CommandStatus::Running);

  // Finish names the worker that claimed the command; a later test shows a Finish under a name
  // that no longer holds the command is refused.
  ASSERT_TRUE(queue.Finish(first.id, QStringLiteral("ward-1/1/a"), RelayResult::kFinished,
                           QStringLiteral(";~;/images/a.dcm"), error));
  const CommandState done = State(queue, first.id);
  EXPECT_EQ(done.status, CommandStatus::Finished);
  EXPECT_EQ(done.answer, QStringLiteral(";~;/images/a.dcm"));

  ASSERT_TRUE(queue.ClaimNext(QStringLiteral("ward-1/1/a"), claimed, got, error));
  ASSERT_TRUE(got);
  ASSERT_TRUE(queue.Finish(claimed.id, QStringLiteral("ward-1/1/a"), RelayResult::kNetworkError,
                           QStringLiteral("ORTHANC did not answer"), error));
  const CommandState failed = State(queue, second.id);
  EXPECT_EQ(failed.status, CommandStatus::Failed);
  EXPECT_EQ(failed.result, RelayResult::kNetworkError);
  EXPECT_EQ(failed.answer, QStringLiteral("ORTHANC did not answer"));

  ASSERT_TRUE(queue.ClaimNext(QStringLiteral("ward-1/1/a"), claimed, got, error));
  EXPECT_FALSE(got);
}

// Claims are limited to the queue's own station, but Find by id reads any station's command.
TEST_P(RelayQueueTest, AStationRunsOnlyItsOwnCommands) {
  RelayQueue ward(*m_db, QStringLiteral("ward-1"));
  RelayQueue theatre(*m_db, QStringLiteral("theatre"));
  const QueuedCommand theirs = Add(theatre, 20);
  QueuedCommand claimed;
  bool got = false;
  QString error;
  ASSERT_TRUE(ward.ClaimNext(QStringLiteral("ward-1/1/a"), claimed, got, error));
  EXPECT_FALSE(got);
  // Every station reads every answer: the identifier is the whole key.
  EXPECT_EQ(State(ward, theirs.id).status, CommandStatus::Queued);
}

// Each run claims under a new worker name, then RecoverAbandoned treats only names containing
// "alive" as living. The dead worker's command goes back to Queued until kMaxAttempts claims have
// been made; after that it ends Failed with kFailed and an answer containing "stopped". The
// command held by the live worker stays Running.
TEST_P(RelayQueueTest, AnInterruptedCommandRunsAgainAndNeverRunsForever) {
  RelayQueue queue(*m_db, QStringLiteral("ward-1"));
  const QueuedCommand command = Add(queue, 2);
  const QueuedCommand elsewhere = Add(queue, 3);
  QString error;
  int requeued = 0;
  for (int run = 1; run <= RelayQueue::kMaxAttempts; ++run) {
    QueuedCommand claimed;
    bool got = false;
    const QString worker = QStringLiteral("ward-1/%1/x").arg(run);
    ASSERT_TRUE(queue.ClaimNext(worker, claimed, got, error));
    ASSERT_TRUE(got);
    ASSERT_EQ(claimed.id, command.id);
    EXPECT_EQ(claimed.attempts, run);
    // The second command stays with a server that is still alive.
    if (run == 1) {
      QueuedCommand other;
      ASSERT_TRUE(queue.ClaimNext(QStringLiteral("ward-1/99/alive"), other, got, error));
      ASSERT_EQ(other.id, elsewhere.id);
    }
    // The server stops here; the next one finds the command running under a dead name.
    ASSERT_TRUE(queue.RecoverAbandoned(
        [](const QString& name) { return name.contains(QStringLiteral("alive")); }, requeued,
        error))
        << error.toStdString();
    // A late answer of the stopped server is refused: the command is no longer its own.
    EXPECT_FALSE(
        queue.Finish(command.id, worker, RelayResult::kFinished, QStringLiteral("late"), error));
    // On the last run recovery fails the command rather than requeuing it, so neither requeued nor
    // Queued is checked there.
    if (run < RelayQueue::kMaxAttempts) {
      EXPECT_EQ(requeued, 1);
      EXPECT_EQ(State(queue, command.id).status, CommandStatus::Queued);
    }
  }
  const CommandState state = State(queue, command.id);
  EXPECT_EQ(state.status, CommandStatus::Failed);
  EXPECT_EQ(state.result, RelayResult::kFailed);
  EXPECT_NE(state.answer.indexOf(QStringLiteral("stopped")), -1) << state.answer.toStdString();
  EXPECT_EQ(State(queue, elsewhere.id).status, CommandStatus::Running);
}

// Two threads, each with its own DbConnection, claim from one station's queue. A failed claim is
// retried after 20 ms, and a thread stops after three empty answers in total. The multiset size
// counts all claims and the set size counts distinct ids, so both equal to 24 means every command
// was taken exactly once.
TEST_P(RelayQueueTest, TwoServersOfOneStationNeverTakeTheSameCommand) {
  constexpr int kCommands = 24;
  {
    RelayQueue queue(*m_db, QStringLiteral("ward-1"));
    for (int i = 0; i < kCommands; ++i) Add(queue, 2);
  }
  std::mutex lock;
  std::multiset<int32_t> taken;
  std::atomic<int> failures{0};
  const auto server = [&](const QString& name) {
    db::DbConnection connection;
    if (!connection.Open(Connect())) {
      ++failures;
      return;
    }
    RelayQueue queue(connection, QStringLiteral("ward-1"));
    for (int idle = 0; idle < 3;) {
      QueuedCommand command;
      bool got = false;
      QString error;
      if (!queue.ClaimNext(name, command, got, error)) {
        // A busy database is tried again, as the workers do.
        QThread::msleep(20);
        continue;
      }
      if (!got) {
        ++idle;
        continue;
      }
      // The lock guards the shared multiset across both threads until the end of the loop body.
      std::lock_guard guard(lock);
      taken.insert(command.id);
    }
  };
  std::thread a(server, QStringLiteral("ward-1/1/a"));
  std::thread b(server, QStringLiteral("ward-1/2/b"));
  a.join();
  b.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(taken.size(), static_cast<size_t>(kCommands));
  EXPECT_EQ(std::set<int32_t>(taken.begin(), taken.end()).size(), static_cast<size_t>(kCommands));
}

// Purge(7) must drop the command whose end time lies long past, keep the one that ended now, and
// keep the one that never ended.
TEST_P(RelayQueueTest, OldAnswersAreForgottenAndUnfinishedOnesKept) {
  RelayQueue queue(*m_db, QStringLiteral("ward-1"));
  const QueuedCommand old = Add(queue, 2);
  const QueuedCommand recent = Add(queue, 2);
  const QueuedCommand waiting = Add(queue, 2);
  // Status and end time are written straight into T_RELAY_QUEUE, so the old end time can be set.
  // RelayQueue::Now() supplies the current time for the recent command.
  ASSERT_TRUE(m_db->ExecuteSQL(
      QStringLiteral("UPDATE T_RELAY_QUEUE SET F_STATUS=2,F_END_TIME=? WHERE F_REQ_ID=?"),
      {QStringLiteral("2001.01.01 00:00:00"), old.id}));
  ASSERT_TRUE(m_db->ExecuteSQL(
      QStringLiteral("UPDATE T_RELAY_QUEUE SET F_STATUS=3,F_END_TIME=? WHERE F_REQ_ID=?"),
      {RelayQueue::Now(), recent.id}));
  QString error;
  ASSERT_TRUE(queue.Purge(7, error)) << error.toStdString();
  CommandState state;
  // found starts true, so the first check only passes if Find clears it for the purged command.
  bool found = true;
  ASSERT_TRUE(queue.Find(old.id, state, found, error));
  EXPECT_FALSE(found);
  ASSERT_TRUE(queue.Find(recent.id, state, found, error));
  EXPECT_TRUE(found);
  ASSERT_TRUE(queue.Find(waiting.id, state, found, error));
  EXPECT_TRUE(found);
}

// Instantiates every TEST_P of the fixture once per engine.
TOLMAR_ON_BOTH_ENGINES(RelayQueueTest);

}  // namespace
}  // namespace tolmar::relay
