/*
 * Maps T_RPT_TEMPL_DICT onto six members through kColumns. V_RPT_TEMPL_DICT reads these rows back
 * and adds the place's modality and the linked report's memo and spare columns.
 */
#pragma once

#include <cstdint>

#include "database/ColumnTable.h"

namespace tolmar::db {

// T_RPT_TEMPL_DICT: members named after their columns, bound as kColumns lists them.
class CTableRptTemplDict : public TableRecordset<CTableRptTemplDict> {
 public:
  explicit CTableRptTemplDict(DbConnection* database = nullptr) : TableRecordset(database) {}
  static constexpr const char* kTable = "T_RPT_TEMPL_DICT";

  int32_t m_F_TEMPL_ID = 0;
  QString m_F_TEMPL_NAME;
  int32_t m_F_USER_ID = 0;
  // This is a text column here, and the view joins it as text to T_RPT_PLACE_NAME's F_PLACE_ID.
  QString m_F_PLACE_ID;
  int32_t m_F_RPT_ID = 0;
  // No column is marked Key, so the base recordset's key columns decide the primary key.
  int32_t m_F_DICT_ORDER = 0;

  static constexpr auto kColumns = std::to_array<Column<CTableRptTemplDict>>({
      LongColumn("F_TEMPL_ID", &CTableRptTemplDict::m_F_TEMPL_ID),
      TextColumn("F_TEMPL_NAME", &CTableRptTemplDict::m_F_TEMPL_NAME),
      LongColumn("F_USER_ID", &CTableRptTemplDict::m_F_USER_ID),
      TextColumn("F_PLACE_ID", &CTableRptTemplDict::m_F_PLACE_ID),
      LongColumn("F_RPT_ID", &CTableRptTemplDict::m_F_RPT_ID),
      LongColumn("F_DICT_ORDER", &CTableRptTemplDict::m_F_DICT_ORDER)
  });
};

}  // namespace tolmar::db
