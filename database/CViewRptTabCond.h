/*
 * Maps V_RPT_TAB_COND onto eight members through kColumns, column for column with the view's
 * SELECT. The view inner-joins T_RPT_TAB_COND to T_RPT_TAB_DEF on F_TAB_ID, so each row is one
 * condition pair carrying that table's definition. A pair whose F_TAB_ID has no definition row
 * does not appear.
 */
#pragma once

#include <cstdint>

#include "database/ColumnTable.h"

namespace tolmar::db {

// V_RPT_TAB_COND: members named after their columns, bound as kColumns lists them.
class CViewRptTabCond : public TableRecordset<CViewRptTabCond> {
 public:
  explicit CViewRptTabCond(DbConnection* database = nullptr) : TableRecordset(database) {}
  static constexpr const char* kTable = "V_RPT_TAB_COND";

  // This column comes from T_RPT_TAB_COND, and every other column comes from T_RPT_TAB_DEF.
  int32_t m_F_CON_TAB_ID = 0;
  int32_t m_F_TAB_ID = 0;
  QString m_F_TAB_NAME;
  QString m_F_TAB_TITLE;
  QString m_F_COL_NAME_ID;
  QString m_F_COL_NAME_CONTENT;
  int32_t m_F_COL_LEN_CONTENT = 0;
  QString m_F_COL_NAME_ORDER;

  static constexpr auto kColumns = std::to_array<Column<CViewRptTabCond>>({
      LongColumn("F_CON_TAB_ID", &CViewRptTabCond::m_F_CON_TAB_ID),
      LongColumn("F_TAB_ID", &CViewRptTabCond::m_F_TAB_ID),
      TextColumn("F_TAB_NAME", &CViewRptTabCond::m_F_TAB_NAME),
      TextColumn("F_TAB_TITLE", &CViewRptTabCond::m_F_TAB_TITLE),
      TextColumn("F_COL_NAME_ID", &CViewRptTabCond::m_F_COL_NAME_ID),
      TextColumn("F_COL_NAME_CONTENT", &CViewRptTabCond::m_F_COL_NAME_CONTENT),
      LongColumn("F_COL_LEN_CONTENT", &CViewRptTabCond::m_F_COL_LEN_CONTENT),
      TextColumn("F_COL_NAME_ORDER", &CViewRptTabCond::m_F_COL_NAME_ORDER)
  });
};

}  // namespace tolmar::db
