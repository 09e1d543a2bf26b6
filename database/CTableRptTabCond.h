#pragma once

#include <cstdint>

#include "database/ColumnTable.h"

namespace tolmar::db {

// T_RPT_TAB_COND: members named after their columns, bound as kColumns lists them.
class CTableRptTabCond : public TableRecordset<CTableRptTabCond> {
 public:
  explicit CTableRptTabCond(DbConnection* database = nullptr) : TableRecordset(database) {}
  static constexpr const char* kTable = "T_RPT_TAB_COND";

  int32_t m_F_CON_TAB_ID = 0;
  int32_t m_F_TAB_ID = 0;

  static constexpr auto kColumns = std::to_array<Column<CTableRptTabCond>>({
      LongColumn("F_CON_TAB_ID", &CTableRptTabCond::m_F_CON_TAB_ID).Key(),
      LongColumn("F_TAB_ID", &CTableRptTabCond::m_F_TAB_ID).Key()
  });
};

}  // namespace tolmar::db
