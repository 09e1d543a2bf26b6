/*
 * Writes single rows into the archive's device, parameter, patient, study, series, image, report
 * and column-layout tables. Each method issues one INSERT with positional placeholders and returns
 * ExecuteSQL's result, so tests wrap the calls in ASSERT_TRUE. Columns that no test varies are
 * written as fixed literals: zero flags and counts, CT modality, a fixed SOP class and a fixed
 * report date. Study rows go through a StudyRow value that Row fills with the fields tests usually
 * vary. Parameter ids come from a counter that belongs to the instance.
 */
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QVariantList>

#include "database/DbConnection.h"

namespace tolmar::archive::test {

// Rows for the archive's tables, written with bound values.
class ArchiveTestData {
 public:
  // Keeps a reference to the connection, which must outlive this object; the fixture resets this
  // object before it resets the connection.
  explicit ArchiveTestData(db::DbConnection& db) : m_db(db) {}

  bool Device(int id, const QString& name, int type = 0) {
    return m_db.ExecuteSQL(QStringLiteral("INSERT INTO T_DEVICE (F_DEV_ID,F_DEV_NAME,F_TYPE_ID,"
                                          "F_DEV_OWNER,F_DEV_FLAG) VALUES (?,?,?,0,0)"),
                           {id, name, type});
  }
  // Pre-increment makes the first parameter id 1 and the next 2. Ids restart whenever a new
  // ArchiveTestData is made, which the fixture does for each test.
  bool Param(int device, const QString& name, const QString& value) {
    return m_db.ExecuteSQL(
        QStringLiteral("INSERT INTO T_DEV_PARAM (F_PARAM_ID,F_DEV_ID,F_PARAM_FLAG,"
                       "F_PARAM_NAME,F_PARAM_VALUE) VALUES (?,?,0,?,?)"),
        {++m_paramId, device, name, value});
  }
  bool Patient(int id, int device, const QString& number, const QString& name, const QString& sex) {
    return m_db.ExecuteSQL(QStringLiteral("INSERT INTO T_PATIENT (F_PAT_ID,F_DEV_ID,F_PAT_NO,"
                                          "F_PAT_NAME,F_SEX) VALUES (?,?,?,?,?)"),
                           {id, device, number, name, sex});
  }
  // Field values are bound in T_STUDY column order. Device defaults to 1, and the series and image
  // counts are always written as 0.
  struct StudyRow {
    int id = 0;
    int patient = 0;
    int device = 1;
    QString uid;
    QString number;
    QString date;  // "2001.01.31 10:00:00"
    QString modality = QStringLiteral("CT");
    QString place;
    QVariant discNo;  // NULL when invalid
    QString transferTime;
  };
  // Leaves place, discNo and transferTime at their defaults; set them on the returned row to write
  // them.
  static StudyRow Row(int id, int patient, int device, QString uid, QString number, QString date,
                      QString modality = QStringLiteral("CT")) {
    StudyRow row;
    row.id = id;
    row.patient = patient;
    row.device = device;
    row.uid = std::move(uid);
    row.number = std::move(number);
    row.date = std::move(date);
    row.modality = std::move(modality);
    return row;
  }
  // An invalid discNo is bound as a typed QString QVariant with no value, so F_CD_NO is stored as
  // SQL NULL, the case that a "null" disc condition matches. transferTime is stored in
  // F_STU_SPARE9.
  bool Study(const StudyRow& row) {
    return m_db.ExecuteSQL(
        QStringLiteral(
            "INSERT INTO T_STUDY (F_STU_ID,F_PAT_ID,F_DEV_ID,F_STU_UID,F_STU_NO,F_STU_DATE,"
            "F_MODALITY,F_STU_PLACE,F_CD_NO,F_STU_SPARE9,F_SER_COUNT,F_IMG_COUNT) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,0,0)"),
        {row.id, row.patient, row.device, row.uid, row.number, row.date, row.modality, row.place,
         row.discNo.isValid() ? row.discNo : QVariant(QMetaType::fromType<QString>()),
         row.transferTime});
  }
  // Series modality is always CT, and the body part is written as an empty string.
  bool Series(int id, int study, int number, const QString& uid, const QString& description = {}) {
    return m_db.ExecuteSQL(
        QStringLiteral("INSERT INTO T_SERIES (F_SER_ID,F_STU_ID,F_SER_UID,F_SER_NO,"
                       "F_MODALITY,F_SER_DESCRIB,F_BODY_PART,F_IMG_COUNT) "
                       "VALUES (?,?,?,?,'CT',?,'',0)"),
        {id, study, uid, number, description});
  }
  bool Image(int id, int series, int number, const QString& uid, const QString& path) {
    return m_db.ExecuteSQL(
        QStringLiteral("INSERT INTO T_IMAGE (F_IMG_ID,F_SER_ID,F_SOP_UID,"
                       "F_SOP_CLASS_UID,F_IMG_NO,F_FRAMES,F_FILE_PATH,F_FILE_SIZE) "
                       "VALUES (?,?,?,'1.2.840.10008.5.1.4.1.1.2',?,1,?,0)"),
        {id, series, uid, number, path});
  }
  // The report uid is derived from the id: report 500 gets "1.9.500". The memo goes into
  // F_MEMO_SPARE1.
  bool Report(int id, int study, const QString& writer, const QString& memo = {}) {
    return m_db.ExecuteSQL(
        QStringLiteral("INSERT INTO T_REPORT (F_RPT_ID,F_STU_ID,F_FMT_ID,F_RPT_FLAG,"
                       "F_RPT_UID,F_RPT_WRITE_DATE,F_RPT_WRITER,F_MEMO_SPARE1) "
                       "VALUES (?,?,0,0,?,'2001.02.01',?,?)"),
        {id, study, QStringLiteral("1.9.%1").arg(id), writer, memo});
  }
  // Length 32, format 0 and width 90 are fixed. The caller picks the table, the column's position
  // through index, and the flag bits that decide which column lists include it.
  bool Column(int device, int table, int columnId, const QString& name, const QString& title,
              int index, int flag, const QString& type = QStringLiteral("VARCHAR")) {
    return m_db.ExecuteSQL(
        QStringLiteral("INSERT INTO T_COL_CFG (F_DEV_ID,F_TAB_ID,F_COL_ID,F_COL_NAME,"
                       "F_COL_TITLE,F_COL_TYPE,F_COL_LEN,F_COL_FORMAT,F_COL_INDEX,"
                       "F_COL_WIDTH,F_COL_FLAG) VALUES (?,?,?,?,?,?,32,0,?,90,?)"),
        {device, table, columnId, name, title, type, index, flag});
  }

 private:
  db::DbConnection& m_db;
  // Last parameter id handed out; 0 until Param is first called.
  int m_paramId = 0;
};

}  // namespace tolmar::archive::test
