/*
 * Binds table T_COL_CFG to recordset members for reading and writing through the table recordset
 * base. Each int32_t member goes with LongColumn and each QString with TextColumn, and the three
 * leading id columns carry Key(), unlike the rest.
 */
#pragma once

#include <cstdint>

#include "database/ColumnTable.h"

namespace tolmar::db {

// T_COL_CFG: members named after their columns, bound as kColumns lists them.
class CTableColCfg : public TableRecordset<CTableColCfg> {
 public:
  explicit CTableColCfg(DbConnection* database = nullptr) : TableRecordset(database) {}
  // A bare name with no space and no V_ prefix is the kind of name the base recordset's TableName
  // keeps and CanUpdate accepts.
  static constexpr const char* kTable = "T_COL_CFG";

  int32_t m_F_DEV_ID = 0;
  int32_t m_F_TAB_ID = 0;
  int32_t m_F_COL_ID = 0;
  QString m_F_COL_NAME;
  QString m_F_COL_TITLE;
  QString m_F_COL_TYPE;
  int32_t m_F_COL_LEN = 0;
  int32_t m_F_COL_FORMAT = 0;
  int32_t m_F_COL_INDEX = 0;
  int32_t m_F_COL_WIDTH = 0;
  int32_t m_F_COL_FLAG = 0;

  // The base recordset lists columns in this order in its SELECT, INSERT and UPDATE statements,
  // and matches values to them by position, so reordering entries moves columns and values
  // together.
  static constexpr auto kColumns = std::to_array<Column<CTableColCfg>>({
      LongColumn("F_DEV_ID", &CTableColCfg::m_F_DEV_ID).Key(),
      LongColumn("F_TAB_ID", &CTableColCfg::m_F_TAB_ID).Key(),
      LongColumn("F_COL_ID", &CTableColCfg::m_F_COL_ID).Key(),
      TextColumn("F_COL_NAME", &CTableColCfg::m_F_COL_NAME),
      TextColumn("F_COL_TITLE", &CTableColCfg::m_F_COL_TITLE),
      TextColumn("F_COL_TYPE", &CTableColCfg::m_F_COL_TYPE),
      LongColumn("F_COL_LEN", &CTableColCfg::m_F_COL_LEN),
      LongColumn("F_COL_FORMAT", &CTableColCfg::m_F_COL_FORMAT),
      LongColumn("F_COL_INDEX", &CTableColCfg::m_F_COL_INDEX),
      LongColumn("F_COL_WIDTH", &CTableColCfg::m_F_COL_WIDTH),
      LongColumn("F_COL_FLAG", &CTableColCfg::m_F_COL_FLAG)
  });
};

}  // namespace tolmar::db
