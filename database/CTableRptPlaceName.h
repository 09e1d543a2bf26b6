/*
 * Maps T_RPT_PLACE_NAME onto four members through kColumns. V_RPT_TEMPL_DICT joins its F_PLACE_ID
 * to the template dictionary and takes its F_MODALITY_ID as each template's modality.
 */
#pragma once

#include <cstdint>

#include "database/ColumnTable.h"

namespace tolmar::db {

// T_RPT_PLACE_NAME: members named after their columns, bound as kColumns lists them.
class CTableRptPlaceName : public TableRecordset<CTableRptPlaceName> {
 public:
  explicit CTableRptPlaceName(DbConnection* database = nullptr) : TableRecordset(database) {}
  static constexpr const char* kTable = "T_RPT_PLACE_NAME";

  QString m_F_PLACE_ID;
  int32_t m_F_MODALITY_ID = 0;
  QString m_F_PLACE_NAME;
  int32_t m_F_DICT_ORDER = 0;

  // Both text columns have width 0, and only the exchange sees that width, because the schema
  // creates every column with kTextBindLength.
  static constexpr auto kColumns = std::to_array<Column<CTableRptPlaceName>>({
      TextColumn("F_PLACE_ID", &CTableRptPlaceName::m_F_PLACE_ID),
      LongColumn("F_MODALITY_ID", &CTableRptPlaceName::m_F_MODALITY_ID),
      TextColumn("F_PLACE_NAME", &CTableRptPlaceName::m_F_PLACE_NAME),
      LongColumn("F_DICT_ORDER", &CTableRptPlaceName::m_F_DICT_ORDER)
  });
};

}  // namespace tolmar::db
