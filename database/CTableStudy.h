/*
 * Maps T_STUDY onto 35 members through kColumns: identifiers, descriptive texts, counters and
 * sixteen spare text columns. Two indexes cover the table: a unique one on F_DEV_ID with
 * F_STU_UID, so a study UID is filed once per device, and a plain one on F_PAT_ID. V_STUDY joins
 * this table to T_PATIENT on F_PAT_ID and reads here each StudyColumns entry that is not from the
 * patient. Every such name must therefore exist in kColumns, or the view's SELECT names a missing
 * column.
 */
#pragma once

#include <cstdint>

#include "database/ColumnTable.h"

namespace tolmar::db {

// T_STUDY: members named after their columns, bound as kColumns lists them.
class CTableStudy : public TableRecordset<CTableStudy> {
 public:
  explicit CTableStudy(DbConnection* database = nullptr) : TableRecordset(database) {}
  static constexpr const char* kTable = "T_STUDY";

  int32_t m_F_STU_ID = 0;
  // V_STUDY inner-joins on this column to T_PATIENT's F_PAT_ID, so a study without a matching
  // patient row does not appear in that view.
  int32_t m_F_PAT_ID = 0;
  int32_t m_F_DEV_ID = 0;
  // I_STUDY_UID makes this column unique together with F_DEV_ID, so the engine refuses to store
  // the same UID twice for one device.
  QString m_F_STU_UID;
  QString m_F_STU_NO;
  QString m_F_REQ_NO;
  // Width 4 here, and 19 on F_STU_DATE, are what fx.Text receives; the created column is
  // kTextBindLength wide whatever these say.
  QString m_F_PAT_AGE;
  QString m_F_STU_DATE;
  QString m_F_STU_PLACE;
  QString m_F_STU_DESCRIB;
  QString m_F_MODALITY;
  QString m_F_CD_NO;
  QString m_F_CD_DATE;
  QString m_F_RPT_UID;
  int32_t m_F_SER_COUNT = 0;
  int32_t m_F_IMG_COUNT = 0;
  int32_t m_F_STU_FLAG = 0;
  int32_t m_F_STU_PERCENT = 0;
  QString m_F_REF_DOCTOR;
  QString m_F_STU_SPARE1;
  QString m_F_STU_SPARE2;
  QString m_F_STU_SPARE3;
  QString m_F_STU_SPARE4;
  QString m_F_STU_SPARE5;
  QString m_F_STU_SPARE6;
  QString m_F_STU_SPARE7;
  QString m_F_STU_SPARE8;
  QString m_F_STU_SPARE9;
  QString m_F_STU_SPARE10;
  QString m_F_STU_SPARE11;
  QString m_F_STU_SPARE12;
  QString m_F_STU_SPARE13;
  QString m_F_STU_SPARE14;
  QString m_F_STU_SPARE15;
  QString m_F_STU_SPARE16;

  // No Key mark is set, so KeyColumns defers to the base class.
  static constexpr auto kColumns = std::to_array<Column<CTableStudy>>({
      LongColumn("F_STU_ID", &CTableStudy::m_F_STU_ID),
      LongColumn("F_PAT_ID", &CTableStudy::m_F_PAT_ID),
      LongColumn("F_DEV_ID", &CTableStudy::m_F_DEV_ID),
      TextColumn("F_STU_UID", &CTableStudy::m_F_STU_UID, 64),
      TextColumn("F_STU_NO", &CTableStudy::m_F_STU_NO, 32),
      TextColumn("F_REQ_NO", &CTableStudy::m_F_REQ_NO, 20),
      TextColumn("F_PAT_AGE", &CTableStudy::m_F_PAT_AGE, 4),
      TextColumn("F_STU_DATE", &CTableStudy::m_F_STU_DATE, 19),
      TextColumn("F_STU_PLACE", &CTableStudy::m_F_STU_PLACE, 20),
      TextColumn("F_STU_DESCRIB", &CTableStudy::m_F_STU_DESCRIB, 100),
      TextColumn("F_MODALITY", &CTableStudy::m_F_MODALITY, 10),
      TextColumn("F_CD_NO", &CTableStudy::m_F_CD_NO, 32),
      TextColumn("F_CD_DATE", &CTableStudy::m_F_CD_DATE, 10),
      TextColumn("F_RPT_UID", &CTableStudy::m_F_RPT_UID, 64),
      LongColumn("F_SER_COUNT", &CTableStudy::m_F_SER_COUNT),
      LongColumn("F_IMG_COUNT", &CTableStudy::m_F_IMG_COUNT),
      LongColumn("F_STU_FLAG", &CTableStudy::m_F_STU_FLAG),
      LongColumn("F_STU_PERCENT", &CTableStudy::m_F_STU_PERCENT),
      TextColumn("F_REF_DOCTOR", &CTableStudy::m_F_REF_DOCTOR, 32),
      TextColumn("F_STU_SPARE1", &CTableStudy::m_F_STU_SPARE1, 20),
      TextColumn("F_STU_SPARE2", &CTableStudy::m_F_STU_SPARE2, 40),
      TextColumn("F_STU_SPARE3", &CTableStudy::m_F_STU_SPARE3, 20),
      TextColumn("F_STU_SPARE4", &CTableStudy::m_F_STU_SPARE4, 20),
      TextColumn("F_STU_SPARE5", &CTableStudy::m_F_STU_SPARE5, 20),
      TextColumn("F_STU_SPARE6", &CTableStudy::m_F_STU_SPARE6, 20),
      TextColumn("F_STU_SPARE7", &CTableStudy::m_F_STU_SPARE7, 20),
      TextColumn("F_STU_SPARE8", &CTableStudy::m_F_STU_SPARE8, 20),
      TextColumn("F_STU_SPARE9", &CTableStudy::m_F_STU_SPARE9, 20),
      TextColumn("F_STU_SPARE10", &CTableStudy::m_F_STU_SPARE10, 20),
      TextColumn("F_STU_SPARE11", &CTableStudy::m_F_STU_SPARE11, 20),
      TextColumn("F_STU_SPARE12", &CTableStudy::m_F_STU_SPARE12, 50),
      TextColumn("F_STU_SPARE13", &CTableStudy::m_F_STU_SPARE13, 50),
      TextColumn("F_STU_SPARE14", &CTableStudy::m_F_STU_SPARE14, 50),
      TextColumn("F_STU_SPARE15", &CTableStudy::m_F_STU_SPARE15, 50),
      TextColumn("F_STU_SPARE16", &CTableStudy::m_F_STU_SPARE16, 50)
  });
};

}  // namespace tolmar::db
