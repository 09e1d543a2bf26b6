/*
 * Binds table T_QUICK_REPORT to members on the table recordset base: two int32_t ids through
 * LongColumn, writer, auditor and their dates as text, two memo spares and five text spares.
 */
#pragma once

#include <cstdint>

#include "database/ColumnTable.h"

namespace tolmar::db {

// T_QUICK_REPORT: members named after their columns, bound as kColumns lists them.
class CTableQuickReport : public TableRecordset<CTableQuickReport> {
 public:
  explicit CTableQuickReport(DbConnection* database = nullptr) : TableRecordset(database) {}
  static constexpr const char* kTable = "T_QUICK_REPORT";

  int32_t m_F_QRPT_ID = 0;
  int32_t m_F_STU_ID = 0;
  // The write and audit dates are QString members bound as text, not date types, and each is given
  // 10 as the third TextColumn argument.
  QString m_F_RPT_WRITE_DATE;
  QString m_F_RPT_AUDIT_DATE;
  QString m_F_RPT_WRITER;
  QString m_F_RPT_AUDITOR;
  // The two memo spares are bound with MemoColumn and take no third argument, unlike the five text
  // spares after them, which each take 50.
  QString m_F_MEMO_SPARE1;
  QString m_F_MEMO_SPARE2;
  QString m_F_RPT_SPARE1;
  QString m_F_RPT_SPARE2;
  QString m_F_RPT_SPARE3;
  QString m_F_RPT_SPARE4;
  QString m_F_RPT_SPARE5;

  // The base recordset lists the columns in this order in its SELECT, INSERT and UPDATE
  // statements, so the values stay matched to their columns by position.
  static constexpr auto kColumns = std::to_array<Column<CTableQuickReport>>({
      LongColumn("F_QRPT_ID", &CTableQuickReport::m_F_QRPT_ID),
      LongColumn("F_STU_ID", &CTableQuickReport::m_F_STU_ID),
      TextColumn("F_RPT_WRITE_DATE", &CTableQuickReport::m_F_RPT_WRITE_DATE, 10),
      TextColumn("F_RPT_AUDIT_DATE", &CTableQuickReport::m_F_RPT_AUDIT_DATE, 10),
      TextColumn("F_RPT_WRITER", &CTableQuickReport::m_F_RPT_WRITER, 20),
      TextColumn("F_RPT_AUDITOR", &CTableQuickReport::m_F_RPT_AUDITOR, 20),
      MemoColumn("F_MEMO_SPARE1", &CTableQuickReport::m_F_MEMO_SPARE1),
      MemoColumn("F_MEMO_SPARE2", &CTableQuickReport::m_F_MEMO_SPARE2),
      TextColumn("F_RPT_SPARE1", &CTableQuickReport::m_F_RPT_SPARE1, 50),
      TextColumn("F_RPT_SPARE2", &CTableQuickReport::m_F_RPT_SPARE2, 50),
      TextColumn("F_RPT_SPARE3", &CTableQuickReport::m_F_RPT_SPARE3, 50),
      TextColumn("F_RPT_SPARE4", &CTableQuickReport::m_F_RPT_SPARE4, 50),
      TextColumn("F_RPT_SPARE5", &CTableQuickReport::m_F_RPT_SPARE5, 50)
  });
};

}  // namespace tolmar::db
