/*
 * Binds table T_IMAGE to members on the table recordset base: numeric ids, counts and size as
 * int32_t through LongColumn, the two UIDs as text, and the file path as a memo column.
 */
#pragma once

#include <cstdint>

#include "database/ColumnTable.h"

namespace tolmar::db {

// T_IMAGE: members named after their columns, bound as kColumns lists them.
class CTableImage : public TableRecordset<CTableImage> {
 public:
  explicit CTableImage(DbConnection* database = nullptr) : TableRecordset(database) {}
  static constexpr const char* kTable = "T_IMAGE";

  int32_t m_F_IMG_ID = 0;
  int32_t m_F_SER_ID = 0;
  QString m_F_SOP_UID;
  QString m_F_SOP_CLASS_UID;
  int32_t m_F_IMG_NO = 0;
  int32_t m_F_FRAMES = 0;
  QString m_F_FILE_PATH;
  int32_t m_F_FILE_SIZE = 0;

  // Only the two UID columns pass a third argument to TextColumn, and F_FILE_PATH is the one
  // column bound with MemoColumn rather than TextColumn.
  static constexpr auto kColumns = std::to_array<Column<CTableImage>>({
      LongColumn("F_IMG_ID", &CTableImage::m_F_IMG_ID),
      LongColumn("F_SER_ID", &CTableImage::m_F_SER_ID),
      TextColumn("F_SOP_UID", &CTableImage::m_F_SOP_UID, 64),
      TextColumn("F_SOP_CLASS_UID", &CTableImage::m_F_SOP_CLASS_UID, 64),
      LongColumn("F_IMG_NO", &CTableImage::m_F_IMG_NO),
      LongColumn("F_FRAMES", &CTableImage::m_F_FRAMES),
      MemoColumn("F_FILE_PATH", &CTableImage::m_F_FILE_PATH),
      LongColumn("F_FILE_SIZE", &CTableImage::m_F_FILE_SIZE)
  });
};

}  // namespace tolmar::db
