/*
 * Maps T_UNIQUE_ID onto three members through kColumns, keyed on F_TAB_NAME alone, so each table
 * name has at most one row and that row holds its F_UNIQUE_ID.
 */
#pragma once

#include <cstdint>

#include "database/ColumnTable.h"

namespace tolmar::db {

// T_UNIQUE_ID: members named after their columns, bound as kColumns lists them.
class CTableUniqueID : public TableRecordset<CTableUniqueID> {
 public:
  explicit CTableUniqueID(DbConnection* database = nullptr) : TableRecordset(database) {}
  static constexpr const char* kTable = "T_UNIQUE_ID";

  // This column is not part of the key; only F_TAB_NAME identifies a row.
  int32_t m_F_TAB_ID = 0;
  QString m_F_TAB_NAME;
  int32_t m_F_UNIQUE_ID = 0;

  static constexpr auto kColumns = std::to_array<Column<CTableUniqueID>>({
      LongColumn("F_TAB_ID", &CTableUniqueID::m_F_TAB_ID),
      TextColumn("F_TAB_NAME", &CTableUniqueID::m_F_TAB_NAME, 35).Key(),
      LongColumn("F_UNIQUE_ID", &CTableUniqueID::m_F_UNIQUE_ID)
  });
};

}  // namespace tolmar::db
