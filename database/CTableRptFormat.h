/*
 * Maps T_RPT_FORMAT onto four members through kColumns: two Long columns, a text column 50 wide
 * and a memo. TableRecordset derives the exchange, field count and default SQL from that list.
 */
#pragma once

#include <cstdint>

#include "database/ColumnTable.h"

namespace tolmar::db {

// T_RPT_FORMAT: members named after their columns, bound as kColumns lists them.
class CTableRptFormat : public TableRecordset<CTableRptFormat> {
 public:
  explicit CTableRptFormat(DbConnection* database = nullptr) : TableRecordset(database) {}
  static constexpr const char* kTable = "T_RPT_FORMAT";

  int32_t m_F_FMT_ID = 0;
  int32_t m_F_MODALITY_ID = 0;
  QString m_F_FMT_NAME;
  QString m_F_FMT_SYNTAX;

  // No Key mark is set, so KeyColumns falls back on the base recordset's key columns.
  static constexpr auto kColumns = std::to_array<Column<CTableRptFormat>>({
      LongColumn("F_FMT_ID", &CTableRptFormat::m_F_FMT_ID),
      LongColumn("F_MODALITY_ID", &CTableRptFormat::m_F_MODALITY_ID),
      TextColumn("F_FMT_NAME", &CTableRptFormat::m_F_FMT_NAME, 50),
      MemoColumn("F_FMT_SYNTAX", &CTableRptFormat::m_F_FMT_SYNTAX)
  });
};

}  // namespace tolmar::db
