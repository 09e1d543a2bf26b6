// Term tables of the data source "Pacs": definitions and conditions from the
// views, lists that narrow as the report's supplying column changes (also the
// report's own drop-down lists), and rows added and deleted under the rules.
#include <gtest/gtest.h>

#include "ReporterTestSupport.h"
#include "reporter/document/CReporterDoc.h"
#include "reporter/page/CReportPage.h"
#include "reporter/page/ReportFields.h"
#include "reporter/templates/CTableGenerTerm.h"
#include "reporter/templates/TermTables.h"

namespace tolmar::reporter {
namespace {

// The fixture opens its own connection the way the report writer does, and recreates two small
// term tables on each run. Their definition rows (25 for the place, 109 for the diagnosis) are
// filed in T_RPT_TAB_DEF, and T_RPT_TAB_COND makes 109 depend on 25.
class TermTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& database = test::ReporterTestDatabase::Instance();
    ASSERT_NE(database.Db(), nullptr) << database.Reason().toStdString();
    ASSERT_TRUE(database.Empty());
    // The term tables are reached the way the report writer reaches them.
    ASSERT_TRUE(m_pacs.Open(QString::fromLatin1(CTableGenerTerm::kConnect))) << m_pacs.LastError().toStdString();
    // The test tables are dropped and created again because Empty does not touch them.
    for (const char* sql : {
             "DROP TABLE IF EXISTS T_TEST_DIAG", "DROP TABLE IF EXISTS T_TEST_PLACE",
             "CREATE TABLE T_TEST_PLACE (F_PLACE_KEY INTEGER PRIMARY KEY, F_PLACE_TEXT VARCHAR(40), F_PLACE_ORDER INTEGER)",
             "CREATE TABLE T_TEST_DIAG (F_DIAG_KEY INTEGER PRIMARY KEY, F_DIAG_TEXT VARCHAR(200), "
             "F_DIAG_ORDER INTEGER, F_PLACE_KEY INTEGER, F_KIND VARCHAR(10))",
             "INSERT INTO T_TEST_PLACE VALUES (1,'胸部',2),(2,'头颅',1),(3,'胸椎',3)",
             "INSERT INTO T_TEST_DIAG VALUES (10,'肺炎',2,1,'a'),(11,'肺结核',1,1,'b'),(12,'脑梗死',1,2,'a'),"
             "(13,'胸椎骨折',1,3,'a')",
             // Table 25 serves the examination place, 109 the impression, which depends on it.
             "INSERT INTO T_RPT_TAB_DEF VALUES (0,25,'T_TEST_PLACE','检查部位','F_PLACE_KEY','F_PLACE_TEXT',40,0,'F_PLACE_ORDER'),"
             "(0,109,'T_TEST_DIAG','诊断','F_DIAG_KEY','F_DIAG_TEXT',10,0,'F_DIAG_ORDER')",
             "INSERT INTO T_RPT_TAB_COND VALUES (109,25)"}) {
      ASSERT_TRUE(m_pacs.ExecuteSQL(QString::fromUtf8(sql))) << sql << ": " << m_pacs.LastError().toStdString();
    }
    QString error;
    // Load must run after the definition rows are inserted, since it reads them.
    ASSERT_TRUE(m_tables.Load(m_pacs, &error)) << error.toStdString();
  }

  // Find's result is dereferenced unchecked, so id must be a loaded table. where adds a filter on
  // top of any current narrowing.
  QStringList Texts(int32_t id, const QString& where = {}) {
    std::vector<TermRow> rows;
    QString error;
    EXPECT_TRUE(m_tables.Rows(m_pacs, *m_tables.Find(id), where, rows, &error)) << error.toStdString();
    QStringList texts;
    for (const TermRow& row : rows) texts << row.text;
    return texts;
  }

  db::DbConnection m_pacs;
  TermTables m_tables;
};

// Only 25 and 109 are defined, so column 56 has no table.
TEST_F(TermTableTest, DefinitionsAndConditionsComeFromTheViews) {
  ASSERT_EQ(m_tables.Tables().size(), 2U);
  const TermTable* diag = m_tables.ForColumn(109);
  ASSERT_NE(diag, nullptr);
  EXPECT_EQ(diag->title, QStringLiteral("诊断"));
  ASSERT_EQ(diag->conditions.size(), 1U);
  EXPECT_EQ(diag->conditions[0].supplier.name, QStringLiteral("T_TEST_PLACE"));
  EXPECT_EQ(diag->conditions[0].supplier.keyColumn, QStringLiteral("F_PLACE_KEY"));
  EXPECT_EQ(m_tables.ForColumn(56), nullptr);
}

TEST_F(TermTableTest, ADependentListNarrowsToTheChosenValue) {
  // Places come sorted by F_PLACE_ORDER: 头颅 (1), 胸部 (2), 胸椎 (3).
  EXPECT_EQ(Texts(25), (QStringList{QStringLiteral("头颅"), QStringLiteral("胸部"), QStringLiteral("胸椎")}));
  // Nothing chosen yet: every diagnosis, by its order column.
  EXPECT_EQ(Texts(109).size(), 4);
  // Choosing 胸部 (key 1) returns 109 as the list that must reload, and narrows it to key 1's rows
  // by order: 肺结核 (1), 肺炎 (2).
  EXPECT_EQ(m_tables.ColumnChanged(25, QStringLiteral("胸部")), std::vector<int32_t>{109});
  EXPECT_EQ(Texts(109), (QStringList{QStringLiteral("肺结核"), QStringLiteral("肺炎")}));
  // The same value again changes nothing.
  EXPECT_TRUE(m_tables.ColumnChanged(25, QStringLiteral("胸部 ")).empty());
  // A beginning matches every place it begins.
  m_tables.ColumnChanged(25, QStringLiteral("胸"));
  // 胸 begins 胸部 and 胸椎, so keys 1 and 3 qualify: 肺结核 and 胸椎骨折 (order 1), then 肺炎 (order 2).
  EXPECT_EQ(Texts(109), (QStringList{QStringLiteral("肺结核"), QStringLiteral("胸椎骨折"), QStringLiteral("肺炎")}));
  // Wildcards a user types are plain characters, and a quote is just a quote.
  m_tables.ColumnChanged(25, QStringLiteral("%"));
  EXPECT_TRUE(Texts(109).isEmpty());
  m_tables.ColumnChanged(25, QStringLiteral("x' OR '1'='1"));
  EXPECT_TRUE(Texts(109).isEmpty());
  m_tables.ColumnChanged(25, QStringLiteral("胸部"));
  // The where filter and the narrowing combine: of 胸部's rows, only 肺炎 is kind 'a'.
  EXPECT_EQ(Texts(109, QStringLiteral("F_KIND='a'")), QStringList{QStringLiteral("肺炎")});
}

TEST_F(TermTableTest, TheReportsListsFollowTheSupplyingColumn) {
  CReporterDoc doc(ReportUser{QStringLiteral("wang"), 1, 0x40, 0, 0});
  db::STUDY_RECORD study;
  study.SetColumn(20, "5");
  db::REPORT_RECORD report;
  report.F_RPT_WRITER = "wang";
  ASSERT_TRUE(doc.SetUpData(QStringLiteral("MODIFY REPORT"), {}, study, report));
  // The lists object reaches the connection through the callback each time it loads, so the page
  // itself holds no connection.
  TermTableLists lists(m_tables, [this] { return &m_pacs; });
  PageEnvironment environment;
  environment.lists = &lists;
  CReportPage page(environment);
  ASSERT_TRUE(page.Build(QStringLiteral("pagesize(400,300)"
                                        "combox(itemsize(0,0,100,20)columnid(25))"
                                        "combox(itemsize(0,30,100,50)columnid(109)where(F_KIND='a'))"),
                         &doc));
  auto* diagnoses = static_cast<CReportCombox*>(page.Items()[1].get());
  // Before any place is chosen, the combo box's where clause alone applies: the three kind-'a'
  // diagnoses.
  EXPECT_EQ(diagnoses->Texts(),
            (QStringList{QStringLiteral("胸椎骨折"), QStringLiteral("脑梗死"), QStringLiteral("肺炎")}));
  auto* place = static_cast<CReportCombox*>(page.Items()[0].get());
  place->Select(static_cast<int>(place->Texts().indexOf(QStringLiteral("头颅"))));
  // The choice must be committed to the document first, so that GetColumn(25) gives 头颅.
  // ColumnChanged must then run before the reload, or the lists would load unnarrowed.
  page.CommitControl(place->WindowId(), doc);
  m_tables.ColumnChanged(25, doc.GetColumn(25));
  doc.UpdateAllViews(UpdateHint::ReloadDictionaries);
  EXPECT_EQ(diagnoses->Texts(), QStringList{QStringLiteral("脑梗死")});
}

TEST_F(TermTableTest, AnAddedRowTakesANewKeyAndTheChosenSuppliersKey) {
  const TermTable& diag = *m_tables.Find(109);
  QString error;
  // With no place chosen, the new row would have no supplier key, so it is refused.
  EXPECT_EQ(m_tables.AddRow(m_pacs, diag, QStringLiteral("肺气肿"), &error), TermTables::Outcome::NoSupplierValue);
  m_tables.ColumnChanged(25, QStringLiteral("头颅"));
  // The text holds 10 bytes: up to the "x" it takes 9, the last character would make 11.
  ASSERT_EQ(m_tables.AddRow(m_pacs, diag, QStringLiteral("脑's出血x血"), &error), TermTables::Outcome::Done)
      << error.toStdString();
  std::vector<db::SqlRow> rows;
  // The seeded keys start at 10, so F_DIAG_KEY<10 picks out only the new row.
  ASSERT_TRUE(m_pacs.Select(QStringLiteral("SELECT F_DIAG_KEY,F_DIAG_TEXT,F_DIAG_ORDER,F_PLACE_KEY FROM T_TEST_DIAG "
                                           "WHERE F_DIAG_KEY<10"),
                            {}, rows));
  ASSERT_EQ(rows.size(), 1U);
  // The new row's order is 1 and its place key is 2, the key of the chosen 头颅. The counter moves
  // on to 2 after handing out 1.
  EXPECT_EQ(rows[0][0].toInt(), 1);  // the first key of "T_TEST_DIAG" in T_UNIQUE_ID
  EXPECT_EQ(rows[0][1].toString(), QStringLiteral("脑's出血x"));
  EXPECT_EQ(rows[0][2].toInt(), 1);
  EXPECT_EQ(rows[0][3].toInt(), 2);
  QVariant counter;
  ASSERT_TRUE(m_pacs.SelectValue(QStringLiteral("SELECT F_UNIQUE_ID FROM T_UNIQUE_ID WHERE F_TAB_NAME='T_TEST_DIAG'"),
                                 {}, counter));
  EXPECT_EQ(counter.toInt(), 2);
}

TEST_F(TermTableTest, ARowStillUsedByADependentTableIsNotDeleted) {
  const TermTable& place = *m_tables.Find(25);
  QString error;
  // Place key 2 (头颅) is still used by diagnosis 12, so it cannot be deleted. Once that row is
  // gone, the delete succeeds and 头颅 drops out of the list.
  EXPECT_EQ(m_tables.DeleteRow(m_pacs, place, 2, &error), TermTables::Outcome::InUse);
  ASSERT_TRUE(m_pacs.ExecuteSQL(QStringLiteral("DELETE FROM T_TEST_DIAG WHERE F_PLACE_KEY=2")));
  EXPECT_EQ(m_tables.DeleteRow(m_pacs, place, 2, &error), TermTables::Outcome::Done) << error.toStdString();
  EXPECT_EQ(Texts(25), (QStringList{QStringLiteral("胸部"), QStringLiteral("胸椎")}));
}

TEST_F(TermTableTest, ANameThatIsNotAPlainSqlNameIsRefusedBeforeAnythingRuns) {
  // The text column's definition becomes an SQL fragment. Load still accepts it; the checks on the
  // name come later, in Rows and AddRow.
  ASSERT_TRUE(m_pacs.ExecuteSQL(QStringLiteral(
      "UPDATE T_RPT_TAB_DEF SET F_COL_NAME_CONTENT='F_PLACE_TEXT FROM T_USER; --' WHERE F_TAB_ID=25")));
  ASSERT_TRUE(m_tables.Load(m_pacs));
  std::vector<TermRow> rows;
  QString error;
  EXPECT_FALSE(m_tables.Rows(m_pacs, *m_tables.Find(25), {}, rows, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("not a plain SQL name"))) << error.toStdString();
  EXPECT_EQ(m_tables.AddRow(m_pacs, *m_tables.Find(25), QStringLiteral("x")), TermTables::Outcome::BadDefinition);
}

}  // namespace
}  // namespace tolmar::reporter
