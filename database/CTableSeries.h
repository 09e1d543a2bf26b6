/*
 * Maps T_SERIES onto eight members through kColumns. The unique index I_SERIES_UID on F_STU_ID and
 * F_SER_UID allows a series UID only once per study, so the engine refuses an insert that repeats
 * the pair.
 */
#pragma once

#include <cstdint>

#include "database/ColumnTable.h"

namespace tolmar::db {

// T_SERIES: members named after their columns, bound as kColumns lists them.
class CTableSeries : public TableRecordset<CTableSeries> {
 public:
  explicit CTableSeries(DbConnection* database = nullptr) : TableRecordset(database) {}
  static constexpr const char* kTable = "T_SERIES";

  int32_t m_F_SER_ID = 0;
  int32_t m_F_STU_ID = 0;
  QString m_F_SER_UID;
  int32_t m_F_SER_NO = 0;
  QString m_F_MODALITY;
  QString m_F_SER_DESCRIB;
  QString m_F_BODY_PART;
  int32_t m_F_IMG_COUNT = 0;

  // No Key mark is set, so the PRIMARY KEY that SchemaStatements writes comes from the base
  // class's KeyColumns.
  static constexpr auto kColumns = std::to_array<Column<CTableSeries>>({
      LongColumn("F_SER_ID", &CTableSeries::m_F_SER_ID),
      LongColumn("F_STU_ID", &CTableSeries::m_F_STU_ID),
      TextColumn("F_SER_UID", &CTableSeries::m_F_SER_UID, 64),
      LongColumn("F_SER_NO", &CTableSeries::m_F_SER_NO),
      TextColumn("F_MODALITY", &CTableSeries::m_F_MODALITY, 10),
      TextColumn("F_SER_DESCRIB", &CTableSeries::m_F_SER_DESCRIB, 64),
      TextColumn("F_BODY_PART", &CTableSeries::m_F_BODY_PART, 20),
      LongColumn("F_IMG_COUNT", &CTableSeries::m_F_IMG_COUNT)
  });
};

}  // namespace tolmar::db
