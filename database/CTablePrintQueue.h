/*
 * Binds table T_PRINT_QUEUE to five members on the table recordset base: four int32_t members
 * through LongColumn and the print file as a memo column.
 */
#pragma once

#include <cstdint>

#include "database/ColumnTable.h"

namespace tolmar::db {

// T_PRINT_QUEUE: members named after their columns, bound as kColumns lists them.
class CTablePrintQueue : public TableRecordset<CTablePrintQueue> {
 public:
  explicit CTablePrintQueue(DbConnection* database = nullptr) : TableRecordset(database) {}
  static constexpr const char* kTable = "T_PRINT_QUEUE";

  int32_t m_F_PRINT_ID = 0;
  int32_t m_F_PRINT_STATUS = 0;
  int32_t m_F_PRINT_SORT = 0;
  int32_t m_F_STU_ID = 0;
  QString m_F_PRINT_FILE;

  // F_PRINT_FILE is the only MemoColumn; the entries follow the members' order, and the base
  // recordset's statements use that order.
  static constexpr auto kColumns = std::to_array<Column<CTablePrintQueue>>({
      LongColumn("F_PRINT_ID", &CTablePrintQueue::m_F_PRINT_ID),
      LongColumn("F_PRINT_STATUS", &CTablePrintQueue::m_F_PRINT_STATUS),
      LongColumn("F_PRINT_SORT", &CTablePrintQueue::m_F_PRINT_SORT),
      LongColumn("F_STU_ID", &CTablePrintQueue::m_F_STU_ID),
      MemoColumn("F_PRINT_FILE", &CTablePrintQueue::m_F_PRINT_FILE)
  });
};

}  // namespace tolmar::db
