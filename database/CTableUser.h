/*
 * Maps T_USER onto seven members through kColumns. All four text columns, F_PASSWORD included,
 * have width 0, and the exchange binds each member directly, with no change to the value on the
 * way in or out.
 */
#pragma once

#include <cstdint>

#include "database/ColumnTable.h"

namespace tolmar::db {

// T_USER: members named after their columns, bound as kColumns lists them.
class CTableUser : public TableRecordset<CTableUser> {
 public:
  explicit CTableUser(DbConnection* database = nullptr) : TableRecordset(database) {}
  static constexpr const char* kTable = "T_USER";

  // Without a Key mark, the base recordset's KeyColumns decides how a row is found and which
  // PRIMARY KEY the schema writes.
  int32_t m_F_USER_ID = 0;
  QString m_F_USER_NAME;
  QString m_F_USER_TITLE;
  QString m_F_PASSWORD;
  int32_t m_F_USER_SYS = 0;
  int32_t m_F_USER_FLAG = 0;
  QString m_F_USER_DESCRIB;

  static constexpr auto kColumns = std::to_array<Column<CTableUser>>({
      LongColumn("F_USER_ID", &CTableUser::m_F_USER_ID),
      TextColumn("F_USER_NAME", &CTableUser::m_F_USER_NAME),
      TextColumn("F_USER_TITLE", &CTableUser::m_F_USER_TITLE),
      TextColumn("F_PASSWORD", &CTableUser::m_F_PASSWORD),
      LongColumn("F_USER_SYS", &CTableUser::m_F_USER_SYS),
      LongColumn("F_USER_FLAG", &CTableUser::m_F_USER_FLAG),
      TextColumn("F_USER_DESCRIB", &CTableUser::m_F_USER_DESCRIB)
  });
};

}  // namespace tolmar::db
