/*
 * Maps V_RPT_TAB_DEF onto the same nine columns and widths as CTableRptTabDef, over a view that
 * selects them straight from T_RPT_TAB_DEF. Unlike the table class, it marks no column as Key, so
 * KeyColumns gives the base recordset's key columns rather than F_TAB_ID.
 */
#pragma once

#include <cstdint>

#include "database/ColumnTable.h"

namespace tolmar::db {

// V_RPT_TAB_DEF: members named after their columns, bound as kColumns lists them.
class CViewRptTabDef : public TableRecordset<CViewRptTabDef> {
 public:
  explicit CViewRptTabDef(DbConnection* database = nullptr) : TableRecordset(database) {}
  static constexpr const char* kTable = "V_RPT_TAB_DEF";

  int32_t m_F_MAIN_TAB_ID = 0;
  // Each row here has its own F_TAB_ID when T_RPT_TAB_DEF was created by SchemaStatements, because
  // that table's primary key is F_TAB_ID and the view adds no join.
  int32_t m_F_TAB_ID = 0;
  QString m_F_TAB_NAME;
  QString m_F_TAB_TITLE;
  QString m_F_COL_NAME_ID;
  QString m_F_COL_NAME_CONTENT;
  int32_t m_F_COL_LEN_CONTENT = 0;
  int32_t m_F_COL_FLAG = 0;
  QString m_F_COL_NAME_ORDER;

  static constexpr auto kColumns = std::to_array<Column<CViewRptTabDef>>({
      LongColumn("F_MAIN_TAB_ID", &CViewRptTabDef::m_F_MAIN_TAB_ID),
      LongColumn("F_TAB_ID", &CViewRptTabDef::m_F_TAB_ID),
      TextColumn("F_TAB_NAME", &CViewRptTabDef::m_F_TAB_NAME, 32),
      TextColumn("F_TAB_TITLE", &CViewRptTabDef::m_F_TAB_TITLE, 32),
      TextColumn("F_COL_NAME_ID", &CViewRptTabDef::m_F_COL_NAME_ID, 64),
      TextColumn("F_COL_NAME_CONTENT", &CViewRptTabDef::m_F_COL_NAME_CONTENT, 64),
      LongColumn("F_COL_LEN_CONTENT", &CViewRptTabDef::m_F_COL_LEN_CONTENT),
      LongColumn("F_COL_FLAG", &CViewRptTabDef::m_F_COL_FLAG),
      TextColumn("F_COL_NAME_ORDER", &CViewRptTabDef::m_F_COL_NAME_ORDER, 64)
  });
};

}  // namespace tolmar::db
