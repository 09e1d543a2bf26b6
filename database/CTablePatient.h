/*
 * Binds table T_PATIENT to members on the table recordset base: two numeric ids as int32_t through
 * LongColumn, then the patient number, name, sex, birth and nine spare fields as text through
 * TextColumn.
 */
#pragma once

#include <cstdint>

#include "database/ColumnTable.h"

namespace tolmar::db {

// T_PATIENT: members named after their columns, bound as kColumns lists them.
class CTablePatient : public TableRecordset<CTablePatient> {
 public:
  explicit CTablePatient(DbConnection* database = nullptr) : TableRecordset(database) {}
  static constexpr const char* kTable = "T_PATIENT";

  // F_PAT_ID and F_DEV_ID are the only numeric columns, and neither is marked Key().
  int32_t m_F_PAT_ID = 0;
  int32_t m_F_DEV_ID = 0;
  QString m_F_PAT_NO;
  QString m_F_PAT_NAME;
  QString m_F_SEX;
  // The birth value is a QString bound as text, not a date type, so its form is whatever the
  // stored text holds.
  QString m_F_PAT_BIRTH;
  QString m_F_PAT_SPARE1;
  QString m_F_PAT_SPARE2;
  QString m_F_PAT_SPARE3;
  QString m_F_PAT_SPARE4;
  QString m_F_PAT_SPARE5;
  QString m_F_PAT_SPARE6;
  QString m_F_PAT_SPARE7;
  QString m_F_PAT_SPARE8;
  QString m_F_PAT_SPARE9;

  // Every TextColumn here passes a third argument: 64 for number and name, 16 for sex, 50 for
  // birth and the first four spares, and 20 for the last five spares. The statements follow this
  // order.
  static constexpr auto kColumns = std::to_array<Column<CTablePatient>>({
      LongColumn("F_PAT_ID", &CTablePatient::m_F_PAT_ID),
      LongColumn("F_DEV_ID", &CTablePatient::m_F_DEV_ID),
      TextColumn("F_PAT_NO", &CTablePatient::m_F_PAT_NO, 64),
      TextColumn("F_PAT_NAME", &CTablePatient::m_F_PAT_NAME, 64),
      TextColumn("F_SEX", &CTablePatient::m_F_SEX, 16),
      TextColumn("F_PAT_BIRTH", &CTablePatient::m_F_PAT_BIRTH, 50),
      TextColumn("F_PAT_SPARE1", &CTablePatient::m_F_PAT_SPARE1, 50),
      TextColumn("F_PAT_SPARE2", &CTablePatient::m_F_PAT_SPARE2, 50),
      TextColumn("F_PAT_SPARE3", &CTablePatient::m_F_PAT_SPARE3, 50),
      TextColumn("F_PAT_SPARE4", &CTablePatient::m_F_PAT_SPARE4, 50),
      TextColumn("F_PAT_SPARE5", &CTablePatient::m_F_PAT_SPARE5, 20),
      TextColumn("F_PAT_SPARE6", &CTablePatient::m_F_PAT_SPARE6, 20),
      TextColumn("F_PAT_SPARE7", &CTablePatient::m_F_PAT_SPARE7, 20),
      TextColumn("F_PAT_SPARE8", &CTablePatient::m_F_PAT_SPARE8, 20),
      TextColumn("F_PAT_SPARE9", &CTablePatient::m_F_PAT_SPARE9, 20)
  });
};

}  // namespace tolmar::db
