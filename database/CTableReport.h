/*
 * Maps T_REPORT onto 25 members through kColumns, from which TableRecordset builds the field
 * exchange, the field count and the default SQL. Unlike the other report tables it derives from
 * CMyRecordset, overrides PutRecord and converts to and from REPORT_RECORD. No column carries a
 * Key mark, so KeyColumns comes from the base class, and so does the primary key that
 * SchemaStatements writes for this table.
 */
#pragma once

#include <cstdint>

#include "database/CMyRecordset.h"
#include "database/ColumnTable.h"
#include "database/ReportRecord.h"

namespace tolmar::db {

// T_REPORT: members named after their columns, bound as kColumns lists them.
class CTableReport : public TableRecordset<CTableReport, CMyRecordset> {
 public:
  // The connection goes to the base unchanged, and the TableRecordset constructor checks kColumns
  // at compile time and sets the field count to 25.
  explicit CTableReport(DbConnection* database = nullptr) : TableRecordset(database) {}
  // GetDefaultSQL wraps this name in brackets, [T_REPORT], unless a default SQL was already set on
  // the recordset.
  static constexpr const char* kTable = "T_REPORT";

  // Copies the record into the members; a record without a key first receives a new
  // identifier (stored back into it). 0 when no identifier could be had.
  int PutRecord(REPORT_RECORD& record) override;
  // The members as a record.
  REPORT_RECORD GetRecord() const;

  // V_RPT_TEMPL_DICT left-joins T_REPORT on this column to the template dictionary's F_RPT_ID.
  int32_t m_F_RPT_ID = 0;
  // I_REPORT_STUDY indexes this column without uniqueness, so the schema lets one study hold
  // several reports.
  int32_t m_F_STU_ID = 0;
  int32_t m_F_FMT_ID = 0;
  int32_t m_F_RPT_FLAG = 0;
  QString m_F_RPT_UID;
  QString m_F_RPT_WRITE_DATE;
  QString m_F_RPT_AUDIT_DATE;
  QString m_F_RPT_WRITER;
  QString m_F_RPT_AUDITOR;
  QString m_F_RPT_IMG_LIST;
  // V_RPT_TEMPL_DICT reads this memo column and each following one up to F_RPT_SPARE10 by name, so
  // a rename or type change here must also be made in that view's SELECT.
  QString m_F_MEMO_SPARE1;
  QString m_F_MEMO_SPARE2;
  QString m_F_MEMO_SPARE3;
  QString m_F_MEMO_SPARE4;
  QString m_F_MEMO_SPARE5;
  QString m_F_RPT_SPARE1;
  QString m_F_RPT_SPARE2;
  QString m_F_RPT_SPARE3;
  QString m_F_RPT_SPARE4;
  QString m_F_RPT_SPARE5;
  QString m_F_RPT_SPARE6;
  QString m_F_RPT_SPARE7;
  double m_F_RPT_SPARE8 = 0.0;
  double m_F_RPT_SPARE9 = 0.0;
  double m_F_RPT_SPARE10 = 0.0;

  static constexpr auto kColumns = std::to_array<Column<CTableReport>>({
      LongColumn("F_RPT_ID", &CTableReport::m_F_RPT_ID),
      LongColumn("F_STU_ID", &CTableReport::m_F_STU_ID),
      LongColumn("F_FMT_ID", &CTableReport::m_F_FMT_ID),
      LongColumn("F_RPT_FLAG", &CTableReport::m_F_RPT_FLAG),
      TextColumn("F_RPT_UID", &CTableReport::m_F_RPT_UID, 64),
      TextColumn("F_RPT_WRITE_DATE", &CTableReport::m_F_RPT_WRITE_DATE, 10),
      TextColumn("F_RPT_AUDIT_DATE", &CTableReport::m_F_RPT_AUDIT_DATE, 10),
      TextColumn("F_RPT_WRITER", &CTableReport::m_F_RPT_WRITER, 20),
      TextColumn("F_RPT_AUDITOR", &CTableReport::m_F_RPT_AUDITOR, 20),
      MemoColumn("F_RPT_IMG_LIST", &CTableReport::m_F_RPT_IMG_LIST),
      MemoColumn("F_MEMO_SPARE1", &CTableReport::m_F_MEMO_SPARE1),
      MemoColumn("F_MEMO_SPARE2", &CTableReport::m_F_MEMO_SPARE2),
      MemoColumn("F_MEMO_SPARE3", &CTableReport::m_F_MEMO_SPARE3),
      MemoColumn("F_MEMO_SPARE4", &CTableReport::m_F_MEMO_SPARE4),
      MemoColumn("F_MEMO_SPARE5", &CTableReport::m_F_MEMO_SPARE5),
      TextColumn("F_RPT_SPARE1", &CTableReport::m_F_RPT_SPARE1, 50),
      TextColumn("F_RPT_SPARE2", &CTableReport::m_F_RPT_SPARE2, 50),
      TextColumn("F_RPT_SPARE3", &CTableReport::m_F_RPT_SPARE3, 50),
      TextColumn("F_RPT_SPARE4", &CTableReport::m_F_RPT_SPARE4, 50),
      TextColumn("F_RPT_SPARE5", &CTableReport::m_F_RPT_SPARE5, 50),
      TextColumn("F_RPT_SPARE6", &CTableReport::m_F_RPT_SPARE6, 50),
      TextColumn("F_RPT_SPARE7", &CTableReport::m_F_RPT_SPARE7, 50),
      DoubleColumn("F_RPT_SPARE8", &CTableReport::m_F_RPT_SPARE8),
      DoubleColumn("F_RPT_SPARE9", &CTableReport::m_F_RPT_SPARE9),
      DoubleColumn("F_RPT_SPARE10", &CTableReport::m_F_RPT_SPARE10)
  });
};

}  // namespace tolmar::db
