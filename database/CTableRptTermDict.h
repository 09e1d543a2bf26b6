/*
 * Maps T_RPT_TERM_DICT onto three members through kColumns: one Long column and two text columns
 * 16 and 64 wide, with widths that bind only the exchange.
 */
#pragma once

#include <cstdint>

#include "database/ColumnTable.h"

namespace tolmar::db {

// T_RPT_TERM_DICT: members named after their columns, bound as kColumns lists them.
class CTableRptTermDict : public TableRecordset<CTableRptTermDict> {
 public:
  explicit CTableRptTermDict(DbConnection* database = nullptr) : TableRecordset(database) {}
  static constexpr const char* kTable = "T_RPT_TERM_DICT";

  int32_t m_F_TERM_ID = 0;
  QString m_F_TERM_INDEX;
  QString m_F_TERM_DETAIL;

  // Without a Key mark, KeyColumns gives the base recordset's key columns.
  static constexpr auto kColumns = std::to_array<Column<CTableRptTermDict>>({
      LongColumn("F_TERM_ID", &CTableRptTermDict::m_F_TERM_ID),
      TextColumn("F_TERM_INDEX", &CTableRptTermDict::m_F_TERM_INDEX, 16),
      TextColumn("F_TERM_DETAIL", &CTableRptTermDict::m_F_TERM_DETAIL, 64)
  });
};

}  // namespace tolmar::db
