/*
 * Keeps relay commands as rows of T_RELAY_QUEUE and moves each one through the statuses queued
 * (0), running (1), finished (2) and failed (3). Add inserts a queued row under this queue's
 * station with a freshly allocated id. ClaimNext picks the station's oldest queued row and takes
 * it with an update that only counts while the row is still queued, so of two servers that read
 * the same row only one gets it. Finish stores the outcome only while the row is still running
 * under the same worker, and RecoverAbandoned puts rows of dead workers back in the queue or fails
 * them. All times are stored as text in Now's format, which keeps text order equal to time order
 * for Purge.
 */
#include "RelayQueue.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

#include "RelayResult.h"
#include "database/DbConnection.h"
#include "database/UniqueIdAllocator.h"

namespace tolmar::relay {

// Fixed width with the largest unit first, so comparing two of these texts as strings orders them
// in time; Purge relies on this.
QString RelayQueue::Now() {
  return QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
}

// Runs one statement and reports how many rows it changed; ClaimNext, Finish and RecoverAbandoned
// use that count to learn whether their WHERE condition still held when the statement ran.
bool RelayQueue::ExecuteCounting(const QString& sql, const QVariantList& params, int& rows,
                                 QString& error) {
  QSqlQuery query(m_db.Database());
  // The statement is written with ? placeholders and passed through the connection's dialect
  // before it is prepared.
  if (!query.prepare(m_db.Dialect().Translate(sql))) {
    error = query.lastError().text();
    return false;
  }
  // Values bind by position, so params must follow the order of the ? marks in the statement.
  for (const QVariant& value : params) query.addBindValue(value);
  if (!query.exec()) {
    error = query.lastError().text();
    return false;
  }
  // Qt gives -1 when the driver cannot tell, which callers comparing against 1 read as "not this
  // server's".
  rows = query.numRowsAffected();
  return true;
}

bool RelayQueue::Add(QueuedCommand& command, QString& error) {
  // The id is allocated before the insert and 0 is taken as a failed allocation, so a command
  // never gets id 0.
  command.id = db::AllocUniqueID(&m_db, QStringLiteral("[T_RELAY_QUEUE]"));
  if (command.id == 0) {
    error = m_db.LastError();
    return false;
  }
  // A new row starts queued with result 0, empty answer, worker and start and end times, zero
  // attempts, and this queue's station rather than anything from the command.
  if (!m_db.ExecuteSQL(
          QStringLiteral(
              "INSERT INTO T_RELAY_QUEUE (F_REQ_ID,F_CMD_CODE,F_DEV_NAME,F_PEER,F_CMD_TEXT,"
              "F_LEVEL,F_STATION,F_STATUS,F_RESULT,F_ANSWER,F_WORKER,F_ATTEMPTS,F_ADD_TIME,"
              "F_START_TIME,F_END_TIME) VALUES (?,?,?,?,?,?,?,0,0,'','',0,?,'','')"),
          {command.id, command.code, command.device, command.peer, command.commandText,
           command.level, m_station, Now()})) {
    error = m_db.LastError();
    return false;
  }
  return true;
}

// Returning true with found false means the lookup worked but no row has this id; state is then
// left as it was.
bool RelayQueue::Find(int32_t id, CommandState& state, bool& found, QString& error) {
  std::vector<db::SqlRow> rows;
  if (!m_db.Select(
          QStringLiteral(
              "SELECT F_STATUS,F_RESULT,F_ANSWER,F_PEER FROM T_RELAY_QUEUE WHERE F_REQ_ID=?"),
          {id}, rows)) {
    error = m_db.LastError();
    return false;
  }
  found = !rows.empty();
  if (!found) return true;
  // The cast takes F_STATUS to hold 0 to 3, the only values this class writes.
  state.status = static_cast<CommandStatus>(rows.front().value(0).toInt());
  state.result = rows.front().value(1).toInt();
  state.answer = rows.front().value(2).toString();
  state.peer = rows.front().value(3).toString();
  return true;
}

bool RelayQueue::ClaimNext(const QString& worker, QueuedCommand& command, bool& claimed,
                           QString& error) {
  claimed = false;
  std::vector<db::SqlRow> rows;
  if (!m_db.Select(
          QStringLiteral(
              "SELECT F_REQ_ID,F_CMD_CODE,F_DEV_NAME,F_PEER,F_CMD_TEXT,F_LEVEL,F_ATTEMPTS "
              "FROM T_RELAY_QUEUE WHERE F_STATION=? AND F_STATUS=0 ORDER BY F_REQ_ID LIMIT 1"),
          {m_station}, rows)) {
    error = m_db.LastError();
    return false;
  }
  // An empty queue is success with claimed still false.
  if (rows.empty()) return true;
  const db::SqlRow& row = rows.front();
  command.id = static_cast<int32_t>(row.value(0).toLongLong());
  command.code = row.value(1).toInt();
  command.device = row.value(2).toString();
  command.peer = row.value(3).toString();
  command.commandText = row.value(4).toString();
  command.level = row.value(5).toString();
  // Counts the run about to start, matching the +1 the update below stores: a row read with 0
  // attempts becomes attempt 1.
  command.attempts = row.value(6).toInt() + 1;
  // Only one server wins the row: the update counts only while it is still queued.
  int changed = 0;
  // If another server updated the row between the select and this update, changed stays 0 and the
  // command fields filled above must be ignored.
  if (!ExecuteCounting(
          QStringLiteral("UPDATE T_RELAY_QUEUE SET F_STATUS=1,F_WORKER=?,F_START_TIME=?,"
                         "F_ATTEMPTS=F_ATTEMPTS+1 WHERE F_REQ_ID=? AND F_STATUS=0"),
          {worker, Now(), command.id}, changed, error)) {
    return false;
  }
  // command stays filled even when claimed is false, so callers must test claimed before using it.
  claimed = changed == 1;
  return true;
}

// A result of kFinished (0) marks the row finished; any other result marks it failed and is stored
// as is, e.g. 9 gives status 3 with result 9.
bool RelayQueue::Finish(int32_t id, const QString& worker, int result, const QString& answer,
                        QString& error) {
  int changed = 0;
  const int status = static_cast<int>(result == RelayResult::kFinished ? CommandStatus::Finished
                                                                       : CommandStatus::Failed);
  if (!ExecuteCounting(
          QStringLiteral("UPDATE T_RELAY_QUEUE SET F_STATUS=?,F_RESULT=?,F_ANSWER=?,F_END_TIME=? "
                         "WHERE F_REQ_ID=? AND F_STATUS=1 AND F_WORKER=?"),
          {status, result, answer, Now(), id, worker}, changed, error)) {
    return false;
  }
  // No row changes once the command was recovered, failed by recovery or claimed by another worker
  // meanwhile; the answer is then dropped and the caller gets an error.
  if (changed != 1) {
    error = QStringLiteral("request %1 is no longer this server's").arg(id);
    return false;
  }
  return true;
}

// workerAlive is asked once for each running row of this station, and rows of live workers are
// left alone.
bool RelayQueue::RecoverAbandoned(const std::function<bool(const QString&)>& workerAlive,
                                  int& requeued, QString& error) {
  requeued = 0;
  std::vector<db::SqlRow> rows;
  if (!m_db.Select(
          QStringLiteral(
              "SELECT F_REQ_ID,F_WORKER,F_ATTEMPTS FROM T_RELAY_QUEUE WHERE F_STATION=? AND "
              "F_STATUS=1"),
          {m_station}, rows)) {
    error = m_db.LastError();
    return false;
  }
  for (const auto& row : rows) {
    const QString worker = row.value(1).toString();
    if (workerAlive(worker)) continue;
    const qlonglong id = row.value(0).toLongLong();
    int changed = 0;
    bool ok = false;
    // F_ATTEMPTS already counts the run that was cut short, so with kMaxAttempts 3 a row abandoned
    // at attempt 3 is failed, while one abandoned at attempt 2 is queued again and its next claim
    // makes it 3.
    if (row.value(2).toInt() >= kMaxAttempts) {
      ok = ExecuteCounting(
          QStringLiteral("UPDATE T_RELAY_QUEUE SET F_STATUS=3,F_RESULT=?,F_ANSWER=?,F_END_TIME=? "
                         "WHERE F_REQ_ID=? "
                         "AND F_STATUS=1 AND F_WORKER=?"),
          {RelayResult::kFailed,
           QStringLiteral("the Relayhouse server stopped %1 times while running this command")
               .arg(kMaxAttempts),
           Now(), id, worker},
          changed, error);
    } else {
      // Requeueing keeps F_ATTEMPTS, so the count keeps growing across claims until the limit
      // above is reached.
      ok = ExecuteCounting(
          QStringLiteral("UPDATE T_RELAY_QUEUE SET F_STATUS=0,F_WORKER='' WHERE F_REQ_ID=? AND "
                         "F_STATUS=1 AND F_WORKER=?"),
          {id, worker}, changed, error);
      // Only rows actually moved back are counted; failed rows are not, and a row another server
      // already handled adds 0.
      requeued += changed;
    }
    // Stops at the first failing statement; rows changed before stay changed and requeued holds
    // their count.
    if (!ok) return false;
  }
  return true;
}

// Removes finished and failed rows of every station whose end time is older than keepDays: with
// keepDays 7, a row ended eight days ago goes and one ended six days ago stays. Queued and running
// rows never match, as their status is below 2.
bool RelayQueue::Purge(int keepDays, QString& error) {
  const QString before = QDateTime::currentDateTime().addDays(-keepDays).toString(
      QStringLiteral("yyyy.MM.dd HH:mm:ss"));
  if (!m_db.ExecuteSQL(
          QStringLiteral("DELETE FROM T_RELAY_QUEUE WHERE F_STATUS>=2 AND F_END_TIME<?"),
          {before})) {
    error = m_db.LastError();
    return false;
  }
  return true;
}

// Running commands count too (status <= 1), so any stays true until every command of the station
// has finished or failed.
bool RelayQueue::HasQueued(bool& any, QString& error) {
  QVariant value;
  if (!m_db.SelectValue(
          QStringLiteral("SELECT COUNT(*) FROM T_RELAY_QUEUE WHERE F_STATION=? AND F_STATUS<=1"),
          {m_station}, value)) {
    error = m_db.LastError();
    return false;
  }
  any = value.toLongLong() > 0;
  return true;
}

}  // namespace tolmar::relay
