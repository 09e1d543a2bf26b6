/*
 * Writes a document's report record to T_REPORT and points the study at it, and reads a study
 * together with its newest report. StoreReport works on a copy of the document's record and
 * changes the document only after the commit succeeds, first through SetStored and then through
 * the picture files. ReadStudyReport fills a StudyReport for one study key.
 */
#include "reporter/document/ReportStore.h"

#include "database/CTableReport.h"
#include "database/DbConnection.h"
#include "database/StudyColumns.h"
#include "reporter/document/CReporterDoc.h"
#include "reporter/page/PictureFiles.h"
#include "suite/ItemText.h"

namespace tolmar::reporter {

StoreResult StoreReport(db::DbConnection& db, CReporterDoc& document, PictureFiles* pictures) {
  StoreResult result;
  db::REPORT_RECORD record = document.Report();
  const int32_t studyKey = document.Study().GetInteger(ReportColumn::kStudyKey);
  // A record not yet tied to a study takes the key of the document's study; when both are 0 the
  // report is refused before any database work.
  if (record.F_STU_ID == 0) record.F_STU_ID = studyKey;
  if (record.F_STU_ID == 0) {
    result.outcome = StoreResult::Outcome::NoStudy;
    return result;
  }
  // The identifier is made in the document first, so the written row and the study's link carry
  // the same value.
  document.EnsureReportUid();
  record.F_RPT_UID = document.Report().F_RPT_UID;

  const auto fail = [&](const QString& reason) {
    result.outcome = StoreResult::Outcome::DatabaseError;
    result.error = reason.isEmpty() ? QStringLiteral("the database refused the report") : reason;
    db.RollbackTransaction();
    return result;
  };
  // No transaction was opened, so there is nothing to roll back; the outcome stays DatabaseError
  // by default.
  if (!db.BeginTransaction()) {
    result.error = db.LastError();
    return result;
  }
  db::CTableReport table(&db);
  // Key 0 opens with a filter that matches no row, so IsEOF is true and AddNew inserts. A known
  // key edits its row when found and adds one otherwise.
  table.m_strFilter = record.F_RPT_ID != 0 ? QStringLiteral("F_RPT_ID=%1").arg(record.F_RPT_ID)
                                           : QStringLiteral("1=0");
  if (!table.Open()) return fail(table.LastError());
  const bool update = !table.IsEOF();
  if (update ? !table.Edit() : !table.AddNew()) return fail(table.LastError());
  if (table.PutRecord(record) == 0) return fail(db.LastError());
  if (!table.Update()) return fail(table.LastError());
  table.Close();
  if (!db.ExecuteSQL(QStringLiteral("UPDATE T_STUDY SET F_RPT_UID=? WHERE F_STU_ID=?"),
                     {QString::fromUtf8(record.F_RPT_UID), record.F_STU_ID})) {
    return fail(db.LastError());
  }
  if (!db.CommitTransaction()) {
    result.outcome = StoreResult::Outcome::DatabaseError;
    result.error = db.LastError();
    return result;
  }
  document.SetStored(record.F_RPT_ID, record.F_STU_ID);
  if (pictures) {
    QStringList named = suite::SplitItems(QString::fromUtf8(record.F_RPT_IMG_LIST));
    pictures->ReportStored(named);
  }
  result.outcome = StoreResult::Outcome::Stored;
  result.reportId = record.F_RPT_ID;
  return result;
}

bool ReadStudyReport(db::DbConnection& db, int32_t studyKey, StudyReport& out, QString* error) {
  std::vector<db::STUDY_RECORD> studies;
  if (!db::ReadStudyRecords(db, QStringLiteral("F_STU_ID=%1").arg(studyKey), {}, studies)) {
    if (error) *error = db.LastError();
    return false;
  }
  if (studies.empty()) {
    if (error) *error = QStringLiteral("no study with key %1").arg(studyKey);
    return false;
  }
  out.study = studies.front();
  db::CTableReport table(&db);
  table.m_strFilter = QStringLiteral("F_STU_ID=%1").arg(studyKey);
  // Sorting by key, descending, puts the highest F_RPT_ID first, and that is the only row read.
  table.m_strSort = QStringLiteral("F_RPT_ID DESC");
  if (!table.Open()) {
    if (error) *error = table.LastError();
    return false;
  }
  out.hasReport = !table.IsEOF();
  if (out.hasReport) {
    out.report = table.GetRecord();
  } else {
    out.report = db::REPORT_RECORD();
    out.report.F_STU_ID = studyKey;
  }
  table.Close();
  return true;
}

}  // namespace tolmar::reporter
