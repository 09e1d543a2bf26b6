/*
 * Maps the V_COL_CFG view onto eleven members through kColumns. The order matches the view's
 * SELECT in SchemaViews, which passes each T_COL_CFG column through unchanged. On a new database,
 * SeedColumnConfiguration fills T_COL_CFG with device 0 rows for table numbers 1, 100 and 101, so
 * those rows are what this recordset shows first.
 */
#pragma once

#include <cstdint>

#include "database/ColumnTable.h"

namespace tolmar::db {

// V_COL_CFG: members named after their columns, bound as kColumns lists them.
class CViewColCfg : public TableRecordset<CViewColCfg> {
 public:
  explicit CViewColCfg(DbConnection* database = nullptr) : TableRecordset(database) {}
  static constexpr const char* kTable = "V_COL_CFG";

  int32_t m_F_DEV_ID = 0;
  int32_t m_F_TAB_ID = 0;
  int32_t m_F_COL_ID = 0;
  QString m_F_COL_NAME;
  QString m_F_COL_TITLE;
  // The seed writes INTEGER or VARCHAR here, and in F_COL_LEN it writes 4 for integers or
  // otherwise the study column's own length.
  QString m_F_COL_TYPE;
  int32_t m_F_COL_LEN = 0;
  int32_t m_F_COL_FORMAT = 0;
  int32_t m_F_COL_INDEX = 0;
  int32_t m_F_COL_WIDTH = 0;
  int32_t m_F_COL_FLAG = 0;

  static constexpr auto kColumns = std::to_array<Column<CViewColCfg>>({
      LongColumn("F_DEV_ID", &CViewColCfg::m_F_DEV_ID),
      LongColumn("F_TAB_ID", &CViewColCfg::m_F_TAB_ID),
      LongColumn("F_COL_ID", &CViewColCfg::m_F_COL_ID),
      TextColumn("F_COL_NAME", &CViewColCfg::m_F_COL_NAME),
      TextColumn("F_COL_TITLE", &CViewColCfg::m_F_COL_TITLE),
      TextColumn("F_COL_TYPE", &CViewColCfg::m_F_COL_TYPE),
      LongColumn("F_COL_LEN", &CViewColCfg::m_F_COL_LEN),
      LongColumn("F_COL_FORMAT", &CViewColCfg::m_F_COL_FORMAT),
      LongColumn("F_COL_INDEX", &CViewColCfg::m_F_COL_INDEX),
      LongColumn("F_COL_WIDTH", &CViewColCfg::m_F_COL_WIDTH),
      LongColumn("F_COL_FLAG", &CViewColCfg::m_F_COL_FLAG)
  });
};

}  // namespace tolmar::db
