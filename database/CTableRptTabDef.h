/*
 * Maps T_RPT_TAB_DEF onto nine members through kColumns, with F_TAB_ID as the only Key column.
 * KeyColumns therefore returns just F_TAB_ID, and Describe passes it on as the table's PRIMARY
 * KEY. V_RPT_TAB_DEF copies all nine columns unchanged, and V_RPT_TAB_COND joins these rows to
 * T_RPT_TAB_COND by F_TAB_ID.
 */
#pragma once

#include <cstdint>

#include "database/ColumnTable.h"

namespace tolmar::db {

// T_RPT_TAB_DEF: members named after their columns, bound as kColumns lists them.
class CTableRptTabDef : public TableRecordset<CTableRptTabDef> {
 public:
  explicit CTableRptTabDef(DbConnection* database = nullptr) : TableRecordset(database) {}
  static constexpr const char* kTable = "T_RPT_TAB_DEF";

  int32_t m_F_MAIN_TAB_ID = 0;
  int32_t m_F_TAB_ID = 0;
  QString m_F_TAB_NAME;
  QString m_F_TAB_TITLE;
  QString m_F_COL_NAME_ID;
  QString m_F_COL_NAME_CONTENT;
  int32_t m_F_COL_LEN_CONTENT = 0;
  int32_t m_F_COL_FLAG = 0;
  QString m_F_COL_NAME_ORDER;

  // The widths 32 and 64 reach only fx.Text. CViewRptTabDef repeats this same list, so any change
  // here also belongs there.
  static constexpr auto kColumns = std::to_array<Column<CTableRptTabDef>>({
      LongColumn("F_MAIN_TAB_ID", &CTableRptTabDef::m_F_MAIN_TAB_ID),
      LongColumn("F_TAB_ID", &CTableRptTabDef::m_F_TAB_ID).Key(),
      TextColumn("F_TAB_NAME", &CTableRptTabDef::m_F_TAB_NAME, 32),
      TextColumn("F_TAB_TITLE", &CTableRptTabDef::m_F_TAB_TITLE, 32),
      TextColumn("F_COL_NAME_ID", &CTableRptTabDef::m_F_COL_NAME_ID, 64),
      TextColumn("F_COL_NAME_CONTENT", &CTableRptTabDef::m_F_COL_NAME_CONTENT, 64),
      LongColumn("F_COL_LEN_CONTENT", &CTableRptTabDef::m_F_COL_LEN_CONTENT),
      LongColumn("F_COL_FLAG", &CTableRptTabDef::m_F_COL_FLAG),
      TextColumn("F_COL_NAME_ORDER", &CTableRptTabDef::m_F_COL_NAME_ORDER, 64)
  });
};

}  // namespace tolmar::db
