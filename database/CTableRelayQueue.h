#pragma once

#include <cstdint>

#include "database/ColumnTable.h"

namespace tolmar::db {

// T_RELAY_QUEUE: the Relayhouse server's commands and their answers, kept in the
// database so that they outlive the server and are shared by the workstations of
// one archive. A command runs on the station that queued it.
class CTableRelayQueue : public TableRecordset<CTableRelayQueue> {
 public:
  explicit CTableRelayQueue(DbConnection* database = nullptr) : TableRecordset(database) {}
  static constexpr const char* kTable = "T_RELAY_QUEUE";

  int32_t m_F_REQ_ID = 0;
  int32_t m_F_CMD_CODE = 0;
  QString m_F_DEV_NAME;
  QString m_F_PEER;
  QString m_F_CMD_TEXT;
  QString m_F_LEVEL;
  QString m_F_STATION;
  int32_t m_F_STATUS = 0;  // 0 queued, 1 running, 2 finished, 3 failed
  int32_t m_F_RESULT = 0;  // QueryCommand's result once finished or failed
  QString m_F_ANSWER;      // the answer, or the explanation of a failure
  QString m_F_WORKER;      // who runs it: station, process id and a token of that run
  int32_t m_F_ATTEMPTS = 0;
  QString m_F_ADD_TIME;
  QString m_F_START_TIME;
  QString m_F_END_TIME;

  static constexpr auto kColumns = std::to_array<Column<CTableRelayQueue>>({
      LongColumn("F_REQ_ID", &CTableRelayQueue::m_F_REQ_ID),
      LongColumn("F_CMD_CODE", &CTableRelayQueue::m_F_CMD_CODE),
      TextColumn("F_DEV_NAME", &CTableRelayQueue::m_F_DEV_NAME),
      TextColumn("F_PEER", &CTableRelayQueue::m_F_PEER),
      MemoColumn("F_CMD_TEXT", &CTableRelayQueue::m_F_CMD_TEXT),
      TextColumn("F_LEVEL", &CTableRelayQueue::m_F_LEVEL),
      TextColumn("F_STATION", &CTableRelayQueue::m_F_STATION),
      LongColumn("F_STATUS", &CTableRelayQueue::m_F_STATUS),
      LongColumn("F_RESULT", &CTableRelayQueue::m_F_RESULT),
      MemoColumn("F_ANSWER", &CTableRelayQueue::m_F_ANSWER),
      TextColumn("F_WORKER", &CTableRelayQueue::m_F_WORKER),
      LongColumn("F_ATTEMPTS", &CTableRelayQueue::m_F_ATTEMPTS),
      TextColumn("F_ADD_TIME", &CTableRelayQueue::m_F_ADD_TIME, 19),
      TextColumn("F_START_TIME", &CTableRelayQueue::m_F_START_TIME, 19),
      TextColumn("F_END_TIME", &CTableRelayQueue::m_F_END_TIME, 19)
  });
};

}  // namespace tolmar::db
