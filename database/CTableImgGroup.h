/*
 * Binds table T_IMG_GROUP, in which all three columns are marked Key(). The two order columns are
 * plain int members bound through IntColumn, while F_TAG_ID is int32_t through LongColumn.
 */
#pragma once

#include <cstdint>

#include "database/ColumnTable.h"

namespace tolmar::db {

// T_IMG_GROUP: members named after their columns, bound as kColumns lists them.
class CTableImgGroup : public TableRecordset<CTableImgGroup> {
 public:
  explicit CTableImgGroup(DbConnection* database = nullptr) : TableRecordset(database) {}
  static constexpr const char* kTable = "T_IMG_GROUP";

  int32_t m_F_TAG_ID = 0;
  int m_F_GROUP_ORDER = 0;
  int m_F_SORT_ORDER = 0;

  // The base recordset's Update assigns every bound column, so an edit here rewrites all three key
  // columns.
  static constexpr auto kColumns = std::to_array<Column<CTableImgGroup>>({
      LongColumn("F_TAG_ID", &CTableImgGroup::m_F_TAG_ID).Key(),
      IntColumn("F_GROUP_ORDER", &CTableImgGroup::m_F_GROUP_ORDER).Key(),
      IntColumn("F_SORT_ORDER", &CTableImgGroup::m_F_SORT_ORDER).Key()
  });
};

}  // namespace tolmar::db
