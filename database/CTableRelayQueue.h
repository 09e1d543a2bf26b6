#pragma once

#include <cstdint>

#include "database/CQVRecordset.h"

namespace tolmar::db {

// T_RELAY_QUEUE: the Relayhouse server's commands and their answers, kept in the
// database so that they outlive the server and are shared by the workstations of
// one archive. A command runs on the station that queued it.
class CTableRelayQueue : public CQVRecordset {
 public:
  explicit CTableRelayQueue(DbConnection* database = nullptr) : CQVRecordset(database) {
    m_nFields = 15;
  }

  QString GetDefaultSQL() const override {
    return m_strDefaultSQL.isEmpty() ? QStringLiteral("[T_RELAY_QUEUE]") : m_strDefaultSQL;
  }
  void DoFieldExchange(CFieldExchange& fx) override {
    fx.Long("F_REQ_ID", m_F_REQ_ID);
    fx.Long("F_CMD_CODE", m_F_CMD_CODE);
    fx.Text("F_DEV_NAME", m_F_DEV_NAME);
    fx.Text("F_PEER", m_F_PEER);
    fx.Memo("F_CMD_TEXT", m_F_CMD_TEXT);
    fx.Text("F_LEVEL", m_F_LEVEL);
    fx.Text("F_STATION", m_F_STATION);
    fx.Long("F_STATUS", m_F_STATUS);
    fx.Long("F_RESULT", m_F_RESULT);
    fx.Memo("F_ANSWER", m_F_ANSWER);
    fx.Text("F_WORKER", m_F_WORKER);
    fx.Long("F_ATTEMPTS", m_F_ATTEMPTS);
    fx.Text("F_ADD_TIME", m_F_ADD_TIME, 19);
    fx.Text("F_START_TIME", m_F_START_TIME, 19);
    fx.Text("F_END_TIME", m_F_END_TIME, 19);
  }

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
};

}  // namespace tolmar::db
