/*
 * Binds table T_DEV_PARAM to five members on the table recordset base: three int32_t members
 * through LongColumn and two QString members through TextColumn.
 */
#pragma once

#include <cstdint>

#include "database/ColumnTable.h"

namespace tolmar::db {

// T_DEV_PARAM: members named after their columns, bound as kColumns lists them.
class CTableDevParam : public TableRecordset<CTableDevParam> {
 public:
  explicit CTableDevParam(DbConnection* database = nullptr) : TableRecordset(database) {}
  static constexpr const char* kTable = "T_DEV_PARAM";

  int32_t m_F_PARAM_ID = 0;
  int32_t m_F_DEV_ID = 0;
  int32_t m_F_PARAM_FLAG = 0;
  QString m_F_PARAM_NAME;
  QString m_F_PARAM_VALUE;

  // Unlike T_COL_CFG, no column here is marked Key(); the entries follow the members' order.
  static constexpr auto kColumns = std::to_array<Column<CTableDevParam>>({
      LongColumn("F_PARAM_ID", &CTableDevParam::m_F_PARAM_ID),
      LongColumn("F_DEV_ID", &CTableDevParam::m_F_DEV_ID),
      LongColumn("F_PARAM_FLAG", &CTableDevParam::m_F_PARAM_FLAG),
      TextColumn("F_PARAM_NAME", &CTableDevParam::m_F_PARAM_NAME),
      TextColumn("F_PARAM_VALUE", &CTableDevParam::m_F_PARAM_VALUE)
  });
};

}  // namespace tolmar::db
