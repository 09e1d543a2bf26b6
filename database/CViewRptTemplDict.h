/*
 * Maps V_RPT_TEMPL_DICT onto 22 members through kColumns, in the order the view's SELECT produces
 * them. Each row is one T_RPT_TEMPL_DICT entry. It is left-joined to T_REPORT by F_RPT_ID for the
 * five memo and ten spare columns, and to T_RPT_PLACE_NAME by F_PLACE_ID for the modality. Because
 * both joins are left joins, a template that matches neither still appears, with null memo and
 * spare columns and modality 0.
 */
#pragma once

#include <cstdint>

#include "database/ColumnTable.h"

namespace tolmar::db {

// V_RPT_TEMPL_DICT: members named after their columns, bound as kColumns lists them.
class CViewRptTemplDict : public TableRecordset<CViewRptTemplDict> {
 public:
  explicit CViewRptTemplDict(DbConnection* database = nullptr) : TableRecordset(database) {}
  static constexpr const char* kTable = "V_RPT_TEMPL_DICT";

  // COALESCE in the view turns a missing place into 0. For example, a template whose F_PLACE_ID
  // matches no T_RPT_PLACE_NAME row reads 0 here.
  int32_t m_F_MODALITY_ID = 0;
  int32_t m_F_TEMPL_ID = 0;
  QString m_F_TEMPL_NAME;
  int32_t m_F_USER_ID = 0;
  int32_t m_F_PLACE_ID = 0;
  int32_t m_F_RPT_ID = 0;
  // These fifteen columns, through F_RPT_SPARE10, are the linked T_REPORT row's columns and keep
  // its types, so the last three are doubles.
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
  int32_t m_F_DICT_ORDER = 0;

  static constexpr auto kColumns = std::to_array<Column<CViewRptTemplDict>>({
      LongColumn("F_MODALITY_ID", &CViewRptTemplDict::m_F_MODALITY_ID),
      LongColumn("F_TEMPL_ID", &CViewRptTemplDict::m_F_TEMPL_ID),
      TextColumn("F_TEMPL_NAME", &CViewRptTemplDict::m_F_TEMPL_NAME),
      LongColumn("F_USER_ID", &CViewRptTemplDict::m_F_USER_ID),
      LongColumn("F_PLACE_ID", &CViewRptTemplDict::m_F_PLACE_ID),
      LongColumn("F_RPT_ID", &CViewRptTemplDict::m_F_RPT_ID),
      MemoColumn("F_MEMO_SPARE1", &CViewRptTemplDict::m_F_MEMO_SPARE1),
      MemoColumn("F_MEMO_SPARE2", &CViewRptTemplDict::m_F_MEMO_SPARE2),
      MemoColumn("F_MEMO_SPARE3", &CViewRptTemplDict::m_F_MEMO_SPARE3),
      MemoColumn("F_MEMO_SPARE4", &CViewRptTemplDict::m_F_MEMO_SPARE4),
      MemoColumn("F_MEMO_SPARE5", &CViewRptTemplDict::m_F_MEMO_SPARE5),
      TextColumn("F_RPT_SPARE1", &CViewRptTemplDict::m_F_RPT_SPARE1, 50),
      TextColumn("F_RPT_SPARE2", &CViewRptTemplDict::m_F_RPT_SPARE2, 50),
      TextColumn("F_RPT_SPARE3", &CViewRptTemplDict::m_F_RPT_SPARE3, 50),
      TextColumn("F_RPT_SPARE4", &CViewRptTemplDict::m_F_RPT_SPARE4, 50),
      TextColumn("F_RPT_SPARE5", &CViewRptTemplDict::m_F_RPT_SPARE5, 50),
      TextColumn("F_RPT_SPARE6", &CViewRptTemplDict::m_F_RPT_SPARE6, 50),
      TextColumn("F_RPT_SPARE7", &CViewRptTemplDict::m_F_RPT_SPARE7, 50),
      DoubleColumn("F_RPT_SPARE8", &CViewRptTemplDict::m_F_RPT_SPARE8),
      DoubleColumn("F_RPT_SPARE9", &CViewRptTemplDict::m_F_RPT_SPARE9),
      DoubleColumn("F_RPT_SPARE10", &CViewRptTemplDict::m_F_RPT_SPARE10),
      LongColumn("F_DICT_ORDER", &CViewRptTemplDict::m_F_DICT_ORDER)
  });
};

}  // namespace tolmar::db
