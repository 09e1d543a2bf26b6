/*
 * Sets up one SQLite-backed ODBC data source per test process and gives the tests small helpers
 * around it. The constructor writes an odbc.ini into a temporary folder, with two data-source
 * names that share one database file. It points ODBCINI at that file, opens the connection and
 * creates the schema; any failure is kept as a reason rather than thrown. Tests reach the database
 * through the Instance singleton. They call Empty before filling rows, AddStudy to file
 * patient/study pairs and StudyRecord to read a study back. The remaining functions run outside
 * programs and act as the child of the concurrency test, storing reports through CReporterDoc and
 * StoreReport.
 */
#include "ReporterTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>

#include "database/DatabaseSchema.h"
#include "database/StudyColumns.h"
#include "database/UniqueIdAllocator.h"
#include "reporter/document/CReporterDoc.h"
#include "reporter/document/ReportStore.h"

namespace tolmar::reporter::test {

// A function-local static is built on the first call only, so the ini file and schema are set up
// once per process. Every later caller shares the same connection and key counter.
ReporterTestDatabase& ReporterTestDatabase::Instance() {
  static ReporterTestDatabase database;
  return database;
}

ReporterTestDatabase::ReporterTestDatabase() {
  // On each failure the constructor stops with m_ready still false and m_reason set. Db() then
  // answers null, and the fixtures assert on that null and print the reason.
  if (!m_folder.isValid()) {
    m_reason = QStringLiteral("no temporary folder");
    return;
  }
  const QString ini = m_folder.filePath(QStringLiteral("odbc.ini"));
  QFile file(ini);
  if (!file.open(QIODevice::WriteOnly)) {
    m_reason = QStringLiteral("cannot write odbc.ini");
    return;
  }
  // "Pacs" (the term tables) is the same database, as the embedded set-up makes it.
  for (const char* dsn : {"TolmarPacs", "Pacs"}) {
    // Both sections name the same pacs.db, so a connection through either name sees the same
    // tables.
    file.write(QStringLiteral("[%1]\nDriver=SQLite3\nDatabase=%2\nTimeout=20000\n")
                   .arg(QLatin1String(dsn), m_folder.filePath(QStringLiteral("pacs.db")))
                   .toUtf8());
  }
  // The file must be complete on disk before Open below makes the driver manager read it.
  file.close();
  // The third argument 1 overwrites any ODBCINI already in the environment. This must happen
  // before Open, and processes started later from this one inherit it, so they resolve the same
  // names.
  setenv("ODBCINI", QFile::encodeName(ini).constData(), 1);
  // Short-circuit order: the schema is created only on an open connection, and LastError then
  // describes whichever step failed.
  if (!m_db.Open() || !db::CreateSchema(m_db)) {
    m_reason = m_db.LastError();
    return;
  }
  m_ready = true;
}

bool ReporterTestDatabase::Empty() {
  // Each table is emptied with an unfiltered DELETE. The loop stops at the first failure, so the
  // tables after it keep their rows and the caller gets false.
  for (const char* table : {"T_PATIENT", "T_STUDY", "T_REPORT", "T_RPT_FORMAT", "T_UNIQUE_ID",
                            "T_USER", "T_DEVICE", "T_DEV_PARAM", "T_RPT_TEMPL_DICT",
                            "T_RPT_TERM_DICT", "T_RPT_PLACE_NAME", "T_RPT_TAB_DEF",
                            "T_RPT_TAB_COND"}) {
    if (!m_db.ExecuteSQL(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)))) return false;
  }
  // The counters start again, so the process must not remember the old ones.
  db::ResetUniqueIdCache();
  return true;
}

int32_t ReporterTestDatabase::AddStudy(const QString& patientName, const QString& modality,
                                       const QString& requestKey) {
  // Keys start at 1001 and grow for the life of the process, even across Empty; the patient and
  // the study share the key. Example: the first call uses key 1001, patient number "P1001", UID
  // "1.2.3.1001" and study number "S1001".
  const int32_t key = ++m_nextKey;
  const bool ok =
      m_db.ExecuteSQL(
          QStringLiteral("INSERT INTO T_PATIENT (F_PAT_ID,F_DEV_ID,F_PAT_NO,F_PAT_NAME,F_SEX,"
                         "F_PAT_BIRTH) VALUES (?,1,?,?,'F','19700101')"),
          {key, QStringLiteral("P%1").arg(key), patientName}) &&
      m_db.ExecuteSQL(
          QStringLiteral("INSERT INTO T_STUDY (F_STU_ID,F_PAT_ID,F_DEV_ID,F_STU_UID,F_STU_NO,"
                         "F_REQ_NO,F_PAT_AGE,F_STU_DATE,F_STU_PLACE,F_MODALITY,F_SER_COUNT,"
                         "F_IMG_COUNT,F_STU_FLAG,F_STU_PERCENT) VALUES "
                         "(?,?,1,?,?,?,'054Y','2026.12.01','胸部',?,1,1,0,0)"),
          {key, key, QStringLiteral("1.2.3.%1").arg(key), QStringLiteral("S%1").arg(key),
           requestKey, modality});
  // 0 reports a failed insert; the counter never yields 0 because it starts above 1000.
  return ok ? key : 0;
}

db::STUDY_RECORD ReporterTestDatabase::StudyRecord(int32_t studyKey) {
  std::vector<db::STUDY_RECORD> records;
  // The result of the read is not checked: a failed read or an unknown key both leave the vector
  // empty and give a default record.
  db::ReadStudyRecords(m_db, QStringLiteral("F_STU_ID=%1").arg(studyKey), {}, records);
  return records.empty() ? db::STUDY_RECORD() : records.front();
}

bool HasProgram(const char* program) {
  // findExecutable searches the directories of PATH, so only the program name is needed.
  return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

QString RunProgram(const QString& program, const QStringList& arguments, QString* error) {
  QProcess process;
  process.start(program, arguments);
  // A run counts as failed if it is still going after 60 seconds, crashed, or exited non-zero. The
  // caller then gets an empty string and, if asked, the program name with its standard error.
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    if (error) *error = program + QStringLiteral(": ") + QString::fromUtf8(process.readAllStandardError());
    return {};
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

int StoreReportsChild(const char* dsn, int studyKey, int count) {
  db::DbConnection connection;
  // The DSN must be one of those in the odbc.ini that this process inherited through ODBCINI from
  // the parent.
  if (!connection.Open(QStringLiteral("ODBC;DSN=") + QString::fromUtf8(dsn))) {
    std::fprintf(stderr, "open: %s\n", qPrintable(connection.LastError()));
    return 1;
  }
  std::vector<db::STUDY_RECORD> studies;
  if (!db::ReadStudyRecords(connection, QStringLiteral("F_STU_ID=%1").arg(studyKey), {}, studies) ||
      studies.empty()) {
    std::fprintf(stderr, "no study %d\n", studyKey);
    return 1;
  }
  // Writes under the name "child" with the 0x40 right that the template tests call kWrite.
  ReportUser writer{QStringLiteral("child"), 0, 0x40, 0, 0};
  for (int i = 0; i < count; ++i) {
    // Each iteration starts a new document and a report record holding only the study key, so the
    // loop does not carry one report into the next. The text put in column 108 differs by index.
    CReporterDoc document(writer);
    db::REPORT_RECORD report;
    report.F_STU_ID = studyKey;
    if (!document.SetUpData(QStringLiteral("MODIFY REPORT"), {}, studies.front(), report)) return 1;
    document.SetColumn(108, QStringLiteral("findings %1").arg(i));
    const StoreResult result = StoreReport(connection, document, nullptr);
    // The first failure ends the child with 1; reports stored by earlier iterations stay stored
    // and their keys have already been printed.
    if (!result.Stored()) {
      std::fprintf(stderr, "store: %s\n", qPrintable(result.error));
      return 1;
    }
    // One key per line on standard output, for the parent process to collect.
    std::printf("%d\n", result.reportId);
  }
  return 0;
}

}  // namespace tolmar::reporter::test
