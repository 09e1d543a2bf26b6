// Storing the edited report in T_REPORT: new rows and updates, a new report
// never overwriting the previous one, a failing write that keeps the report
// in memory, and keys from T_UNIQUE_ID under two writers at once.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <set>

#include "ReporterTestSupport.h"
#include "reporter/document/CReporterDoc.h"
#include "reporter/document/ReportStore.h"

namespace tolmar::reporter {
namespace {

class ReportStore : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& database = test::ReporterTestDatabase::Instance();
    m_db = database.Db();
    ASSERT_NE(m_db, nullptr) << database.Reason().toStdString();
    ASSERT_TRUE(database.Empty());
    m_study = database.AddStudy(QStringLiteral("张伟"), QStringLiteral("CT"), QStringLiteral("A1"));
    ASSERT_NE(m_study, 0);
  }

  void Open(CReporterDoc& doc, const db::REPORT_RECORD& report) {
    ASSERT_TRUE(doc.SetUpData(QStringLiteral("MODIFY REPORT"), {},
                              test::ReporterTestDatabase::Instance().StudyRecord(m_study), report));
  }

  // Runs a query that returns one value. A failed query is only recorded as a non-fatal failure,
  // and an invalid QVariant comes back. Its toInt() of 0 and toString() of "" make the comparison
  // that follows fail instead of crashing the test.
  QVariant Value(const QString& sql, const QVariantList& params = {}) {
    QVariant value;
    EXPECT_TRUE(m_db->SelectValue(sql, params, value)) << m_db->LastError().toStdString();
    return value;
  }

  db::DbConnection* m_db = nullptr;
  int32_t m_study = 0;
  // The writer whose name the first test expects to find in F_RPT_WRITER.
  ReportUser m_writer{QStringLiteral("wang"), 0, 0x40, 0, 0};
};

// The table and the T_UNIQUE_ID counter start empty, so the first store inserts the row with key 1
// and writes that key back into the document. The second store, after a further edit, must update
// that same row, so COUNT(*) stays at 1.
TEST_F(ReportStore, ANewReportBecomesARowAndIsThenUpdatedInPlace) {
  CReporterDoc doc(m_writer);
  Open(doc, {});
  doc.SetColumn(108, QStringLiteral("两肺纹理清晰"));
  const StoreResult first = StoreReport(*m_db, doc, nullptr);
  ASSERT_TRUE(first.Stored()) << first.error.toStdString();
  EXPECT_EQ(first.reportId, 1);
  EXPECT_EQ(doc.Report().F_RPT_ID, 1);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(Value("SELECT F_STU_ID FROM T_REPORT WHERE F_RPT_ID=1").toInt(), m_study);
  EXPECT_EQ(Value("SELECT F_RPT_WRITER FROM T_REPORT WHERE F_RPT_ID=1").toString(),
            QStringLiteral("wang"));
  // The report got its identifier, and the study row carries it.
  const QString uid = doc.GetColumn(93);
  EXPECT_FALSE(uid.isEmpty());
  EXPECT_EQ(Value("SELECT F_RPT_UID FROM T_STUDY WHERE F_STU_ID=?", {m_study}).toString(), uid);

  // Column 109 is stored in F_MEMO_SPARE2, and column 108 in F_MEMO_SPARE1, as the other tests
  // read it back.
  doc.SetColumn(109, QStringLiteral("未见异常"));
  ASSERT_TRUE(StoreReport(*m_db, doc, nullptr).Stored());
  EXPECT_EQ(Value("SELECT COUNT(*) FROM T_REPORT").toInt(), 1);
  EXPECT_EQ(Value("SELECT F_MEMO_SPARE2 FROM T_REPORT WHERE F_RPT_ID=1").toString(),
            QStringLiteral("未见异常"));
}

TEST_F(ReportStore, ANewReportNeverOverwritesThePreviousReportOfTheStudy) {
  CReporterDoc doc(m_writer);
  Open(doc, {});
  doc.SetColumn(108, QStringLiteral("first"));
  ASSERT_TRUE(StoreReport(*m_db, doc, nullptr).Stored());
  // Resetting the key to 0 makes the next store insert row 2 instead of updating row 1, so row 1
  // still holds "first" afterwards.
  doc.NewReport(false);  // keeps the texts, not the key
  doc.SetColumn(108, QStringLiteral("second"));
  const StoreResult second = StoreReport(*m_db, doc, nullptr);
  ASSERT_TRUE(second.Stored());
  EXPECT_EQ(second.reportId, 2);
  EXPECT_EQ(Value("SELECT F_MEMO_SPARE1 FROM T_REPORT WHERE F_RPT_ID=1").toString(),
            QStringLiteral("first"));
  EXPECT_EQ(Value("SELECT F_MEMO_SPARE1 FROM T_REPORT WHERE F_RPT_ID=2").toString(),
            QStringLiteral("second"));

  StudyReport read;
  QString error;
  ASSERT_TRUE(ReadStudyReport(*m_db, m_study, read, &error)) << error.toStdString();
  EXPECT_TRUE(read.hasReport);
  // ReadStudyReport returns the report with the highest key of the study, not the first one
  // stored.
  EXPECT_EQ(read.report.F_RPT_ID, 2);  // the newest
  EXPECT_EQ(read.study.GetColumn(4), "张伟");
}

TEST_F(ReportStore, AFailingWriteKeepsTheReportInMemoryAndWritesNothing) {
  // The trigger aborts every insert into T_REPORT with the message "disk full". StoreReport must
  // then return DatabaseError carrying that text and leave the document as it was: still modified,
  // key 0, findings intact.
  ASSERT_TRUE(
      m_db->ExecuteSQL(QStringLiteral("CREATE TRIGGER refuse_reports BEFORE INSERT ON T_REPORT "
                                      "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
  CReporterDoc doc(m_writer);
  Open(doc, {});
  doc.SetColumn(108, QStringLiteral("必须保留的所见"));
  const StoreResult failed = StoreReport(*m_db, doc, nullptr);
  EXPECT_EQ(failed.outcome, StoreResult::Outcome::DatabaseError);
  EXPECT_TRUE(failed.error.contains(QStringLiteral("disk full"))) << failed.error.toStdString();
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(doc.Report().F_RPT_ID, 0);
  EXPECT_EQ(doc.GetColumn(108), QStringLiteral("必须保留的所见"));
  EXPECT_EQ(Value("SELECT COUNT(*) FROM T_REPORT").toInt(), 0);
  // The key it was about to use went back with the transaction.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM T_UNIQUE_ID WHERE F_TAB_NAME='[T_REPORT]'").toInt(), 0);

  ASSERT_TRUE(m_db->ExecuteSQL(QStringLiteral("DROP TRIGGER refuse_reports")));
  // After the trigger is dropped, the same document stores without being reopened, so the state
  // kept after the failure is enough for a retry.
  const StoreResult retried = StoreReport(*m_db, doc, nullptr);
  ASSERT_TRUE(retried.Stored()) << retried.error.toStdString();
  EXPECT_EQ(Value("SELECT F_MEMO_SPARE1 FROM T_REPORT").toString(),
            QStringLiteral("必须保留的所见"));
}

TEST_F(ReportStore, AReportWithoutAStudyIsNotStored) {
  CReporterDoc doc(m_writer);
  // An empty study record means no study to attach the report to: the outcome is NoStudy and no
  // row is written.
  ASSERT_TRUE(doc.SetUpData(QStringLiteral("NEW PATIENT"), {}, db::STUDY_RECORD(), {}));
  doc.SetColumn(108, QStringLiteral("x"));
  EXPECT_EQ(StoreReport(*m_db, doc, nullptr).outcome, StoreResult::Outcome::NoStudy);
  EXPECT_EQ(Value("SELECT COUNT(*) FROM T_REPORT").toInt(), 0);
}

// Two copies of this test binary are started with --store-reports, the DSN, the study key and a
// count. From the parsing below, each prints one stored key per line. With 12 stores each, the 24
// keys must be distinct and run from 1 to 24.
TEST_F(ReportStore, TwoWritersAtOnceGetDistinctKeys) {
  constexpr int kEach = 12;
  QProcess writers[2];
  // Both processes are started before either one is awaited, so their stores run at the same time.
  for (QProcess& writer : writers) {
    writer.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--store-reports"), QStringLiteral("TolmarPacs"),
                  QString::number(m_study), QString::number(kEach)});
  }
  std::set<int> keys;
  for (QProcess& writer : writers) {
    ASSERT_TRUE(writer.waitForFinished(120000));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    // Blank lines are skipped. The set collapses duplicates, so a size of 24 proves that no key
    // was handed out twice.
    for (const QByteArray& line : writer.readAllStandardOutput().split('\n')) {
      if (!line.trimmed().isEmpty()) keys.insert(line.trimmed().toInt());
    }
  }
  EXPECT_EQ(keys.size(), 2u * kEach);
  EXPECT_EQ(*keys.begin(), 1);
  EXPECT_EQ(*keys.rbegin(), 2 * kEach);
  EXPECT_EQ(
      Value("SELECT COUNT(DISTINCT F_RPT_ID) FROM T_REPORT WHERE F_STU_ID=?", {m_study}).toInt(),
      2 * kEach);
  // The counter row holds the next free key: 2 × 12 + 1 = 25.
  EXPECT_EQ(Value("SELECT F_UNIQUE_ID FROM T_UNIQUE_ID WHERE F_TAB_NAME='[T_REPORT]'").toInt(),
            2 * kEach + 1);
}

}  // namespace
}  // namespace tolmar::reporter
