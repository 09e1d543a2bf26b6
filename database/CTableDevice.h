/*
 * Binds table T_DEVICE to five members on the table recordset base, with the one text column,
 * F_DEV_NAME, between the numeric ones.
 */
#pragma once

#include <cstdint>

#include "database/ColumnTable.h"

namespace tolmar::db {

// T_DEVICE: members named after their columns, bound as kColumns lists them.
class CTableDevice : public TableRecordset<CTableDevice> {
 public:
  explicit CTableDevice(DbConnection* database = nullptr) : TableRecordset(database) {}
  static constexpr const char* kTable = "T_DEVICE";

  int32_t m_F_DEV_ID = 0;
  QString m_F_DEV_NAME;
  int32_t m_F_TYPE_ID = 0;
  int32_t m_F_DEV_OWNER = 0;
  int32_t m_F_DEV_FLAG = 0;

  // The base recordset's statements list the columns in this order and match values by position,
  // so an entry moved here moves its value with it.
  static constexpr auto kColumns = std::to_array<Column<CTableDevice>>({
      LongColumn("F_DEV_ID", &CTableDevice::m_F_DEV_ID),
      TextColumn("F_DEV_NAME", &CTableDevice::m_F_DEV_NAME),
      LongColumn("F_TYPE_ID", &CTableDevice::m_F_TYPE_ID),
      LongColumn("F_DEV_OWNER", &CTableDevice::m_F_DEV_OWNER),
      LongColumn("F_DEV_FLAG", &CTableDevice::m_F_DEV_FLAG)
  });
};

}  // namespace tolmar::db
