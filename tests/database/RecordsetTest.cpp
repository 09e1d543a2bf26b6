// Recordsets of every table and view class on both engines.
#include <functional>

#include "EngineFixture.h"
#include "database/CTableColCfg.h"
#include "database/CTableDevParam.h"
#include "database/CTableDevice.h"
#include "database/CTableImage.h"
#include "database/CTableImgGroup.h"
#include "database/CTablePatient.h"
#include "database/CTablePrintQueue.h"
#include "database/CTableQuickReport.h"
#include "database/CTableReport.h"
#include "database/CTableRptFormat.h"
#include "database/CTableRptPlaceName.h"
#include "database/CTableRptTabCond.h"
#include "database/CTableRptTabDef.h"
#include "database/CTableRptTemplDict.h"
#include "database/CTableRptTermDict.h"
#include "database/CTableSeries.h"
#include "database/CTableStudy.h"
#include "database/CTableUniqueID.h"
#include "database/CTableUser.h"
#include "database/CViewColCfg.h"
#include "database/CViewRptTabCond.h"
#include "database/CViewRptTabDef.h"
#include "database/CViewRptTemplDict.h"
#include "database/StudyRecord.h"
#include "database/UniqueIdAllocator.h"
#include "MissingOracle.h"

namespace tolmar::db::test {
namespace {

using Factory = std::function<std::unique_ptr<CQVRecordset>(DbConnection*)>;

// One entry of the table-class suite: a label that becomes part of the test name, a factory that
// builds the recordset on the given connection, and the column count the class must report through
// both m_nFields and Columns().
struct TableCase {
  const char* name;
  Factory make;
  int columns;
};

// The lambda captures nothing, so one shared table entry can build a fresh recordset for every
// engine instance of the test.
template <typename T>
Factory Make() {
  return [](DbConnection* db) { return std::make_unique<T>(db); };
}

// Every class that binds a table, with its column count.
const TableCase kTables[] = {
    {"Report", Make<CTableReport>(), 25},           {"RptFormat", Make<CTableRptFormat>(), 4},
    {"RptTemplDict", Make<CTableRptTemplDict>(), 6}, {"RptTermDict", Make<CTableRptTermDict>(), 3},
    {"RptPlaceName", Make<CTableRptPlaceName>(), 4}, {"Device", Make<CTableDevice>(), 5},
    {"DevParam", Make<CTableDevParam>(), 5},         {"UniqueID", Make<CTableUniqueID>(), 3},
    {"QuickReport", Make<CTableQuickReport>(), 13},  {"ImgGroup", Make<CTableImgGroup>(), 3},
    {"User", Make<CTableUser>(), 7},                 {"ColCfg", Make<CTableColCfg>(), 11},
    {"RptTabDef", Make<CTableRptTabDef>(), 9},       {"RptTabCond", Make<CTableRptTabCond>(), 2},
    {"PrintQueue", Make<CTablePrintQueue>(), 5},     {"Patient", Make<CTablePatient>(), 15},
    {"Study", Make<CTableStudy>(), 35},              {"Series", Make<CTableSeries>(), 8},
    {"Image", Make<CTableImage>(), 8},
};

// Values that a careless layer breaks: quotes, per-cent signs, Chinese text.
QString TrickyText(int salt) {
  // The salt makes each generated text distinct: salt 102 gives "O'Brien 100% 张伟 102".
  return QStringLiteral("O'Brien 100% 张伟 ") + QString::number(salt);
}

// A row of values for a class's columns: numbers from `seed`, texts with quotes,
// per-cent signs and Chinese, a long memo.
QVariantList MakeRow(const std::vector<ColumnDef>& columns, int seed) {
  // Values are appended in the order of `columns`, which is the order ExpectSameRow and KeyFilter
  // index by.
  QVariantList row;
  // Counts columns from 1, so columns of the same type still get different values.
  int n = 0;
  for (const auto& column : columns) {
    ++n;
    switch (column.type) {
      // For seed 1 the third column, if it is a long, gets 103; seed 2 gives 203, so the two rows
      // added in the round trip differ in every numeric column, keys included.
      case FieldType::Long: row << seed * 100 + n; break;
      // Kept below 30000 so the value fits a short integer column; seed 3 with column 5 gives 35.
      case FieldType::Int: row << (seed * 10 + n) % 30000; break;
      // Quarter steps are exact in binary, so the read-back double compares equal; seed 2 with
      // column 4 gives 3.0.
      case FieldType::Double: row << seed + 0.25 * n; break;
      // The tricky text with its salt is under 30 characters, so cutting it to 30 or 255 leaves it
      // whole in every text column.
      case FieldType::Text: row << TrickyText(seed * 100 + n).left(column.width > 30 ? 255 : 30); break;
      // 3000 characters plus the tricky text, far longer than any text column, so a memo that is
      // cut short fails the compare.
      case FieldType::Memo: row << QString(3000, QChar(u'报')) + TrickyText(seed); break;
    }
  }
  return row;
}

// Writes the list into the recordset's members through the class's own DoFieldExchange, so values
// land exactly where the class binds its columns.
void LoadInto(CQVRecordset& rs, const QVariantList& row) {
  CFieldExchange fx(CFieldExchange::Operation::Load, &row);
  rs.DoFieldExchange(fx);
}

// A Store exchange reads the members back in binding order; the list it returns is what
// ExpectSameRow checks.
QVariantList StoreFrom(CQVRecordset& rs) {
  CFieldExchange fx(CFieldExchange::Operation::Store);
  rs.DoFieldExchange(fx);
  return fx.StoredValues();
}

// Compares values through the members' own types (a double read back as text, an
// integer as a long, and so on).
void ExpectSameRow(CQVRecordset& rs, const QVariantList& expected) {
  const auto columns = rs.Columns();
  const QVariantList actual = StoreFrom(rs);
  // A different size means the class binds a different number of members than Columns() lists;
  // stopping here also keeps the loop below in range.
  ASSERT_EQ(actual.size(), expected.size());
  for (qsizetype i = 0; i < actual.size(); ++i) {
    const auto& column = columns[static_cast<size_t>(i)];
    // Doubles are compared within a few units in the last place; everything else by its text form,
    // so an int read back as a long still matches.
    if (column.type == FieldType::Double) {
      EXPECT_DOUBLE_EQ(actual[i].toDouble(), expected[i].toDouble()) << column.name.toStdString();
    } else {
      EXPECT_EQ(actual[i].toString(), expected[i].toString()) << column.name.toStdString();
    }
  }
}

// A filter that finds the row by its key values, with texts escaped as literals.
QString KeyFilter(CQVRecordset& rs, const QVariantList& row) {
  const auto columns = rs.Columns();
  QStringList parts;
  // One "key=value" term per key column, joined with AND in KeyColumns order; a long key holding
  // 101 gives "KEY=101".
  for (const QString& key : rs.KeyColumns()) {
    for (size_t i = 0; i < columns.size(); ++i) {
      // A key name that Columns() does not list adds no term.
      if (columns[i].name != key) continue;
      const QVariant& value = row[static_cast<qsizetype>(i)];
      // Texts and memos go through SqlDialect::Literal so the quote in "O'Brien" cannot end the
      // literal early; numbers are written bare.
      const bool text = columns[i].type == FieldType::Text || columns[i].type == FieldType::Memo;
      parts << key + QStringLiteral("=") + (text ? SqlDialect::Literal(value.toString()) : value.toString());
    }
  }
  return parts.join(QStringLiteral(" AND "));
}

class TableClasses : public EngineFixtureBase<std::tuple<Engine, TableCase>> {
 protected:
  // Takes the engine from the first element of the parameter tuple, so each table case runs once
  // per engine.
  Engine CurrentEngine() const override { return std::get<0>(GetParam()); }
  const TableCase& Case() const { return std::get<1>(GetParam()); }
};

TEST_P(TableClasses, AddReadEditDeleteRoundTripsEveryColumn) {
  auto rs = Case().make(m_db.get());
  // m_nFields and Columns() are checked separately, so they have to agree with each other as well
  // as with the expected count.
  EXPECT_EQ(rs->m_nFields, Case().columns);
  EXPECT_EQ(static_cast<int>(rs->Columns().size()), Case().columns);
  // The default connect text names the TolmarPacs data source that TestDatabases writes into
  // odbc.ini.
  EXPECT_EQ(rs->GetDefaultConnect(), QStringLiteral("ODBC;DSN=TolmarPacs"));
  EXPECT_EQ(rs->GetDefaultSQL(), u'[' + rs->TableName() + u']');

  ASSERT_TRUE(rs->Open()) << rs->LastError().toStdString();
  // The count is taken before the inserts, so the final check holds whatever rows the schema seeds
  // into the table.
  const long rowsBefore = rs->GetRecordCount();
  rs->Close();

  // Create: open with no rows, add, update.
  rs->m_strFilter = QStringLiteral("1=0");
  // The "1=0" filter opens an empty set to add into, without reading the rows already there.
  ASSERT_TRUE(rs->Open()) << rs->LastError().toStdString();
  EXPECT_TRUE(rs->IsEOF());
  const QVariantList first = MakeRow(rs->Columns(), 1);
  const QVariantList second = MakeRow(rs->Columns(), 2);
  // Two rows are added so that after one is deleted, a row the test added is still counted:
  // rowsBefore + 1.
  for (const auto& row : {first, second}) {
    ASSERT_TRUE(rs->AddNew());
    LoadInto(*rs, row);
    ASSERT_TRUE(rs->Update()) << rs->LastError().toStdString();
  }
  rs->Close();

  // Read it back by its key.
  rs->m_strFilter = KeyFilter(*rs, first);
  ASSERT_TRUE(rs->Open()) << rs->LastError().toStdString();
  ASSERT_FALSE(rs->IsEOF());
  ExpectSameRow(*rs, first);
  EXPECT_EQ(rs->GetRecordCount(), 1);

  // Edit every column but the key ones, then find the changed row again.
  QVariantList edited = MakeRow(rs->Columns(), 3);
  const auto columns = rs->Columns();
  for (size_t i = 0; i < columns.size(); ++i) {
    if (rs->KeyColumns().contains(columns[i].name)) edited[static_cast<qsizetype>(i)] = first[static_cast<qsizetype>(i)];
  }
  ASSERT_TRUE(rs->Edit());
  LoadInto(*rs, edited);
  ASSERT_TRUE(rs->Update()) << rs->LastError().toStdString();
  // Requery runs the key filter again, so the compare reads the stored row, not the members just
  // loaded.
  ASSERT_TRUE(rs->Requery());
  ASSERT_FALSE(rs->IsEOF());
  ExpectSameRow(*rs, edited);

  // Delete it; the other row stays.
  ASSERT_TRUE(rs->Delete()) << rs->LastError().toStdString();
  // The key filter now matches nothing; clearing it and requerying counts the whole table.
  ASSERT_TRUE(rs->Requery());
  EXPECT_TRUE(rs->IsEOF());
  rs->m_strFilter.clear();
  ASSERT_TRUE(rs->Requery());
  EXPECT_EQ(rs->GetRecordCount(), rowsBefore + 1);
  rs->Close();
}

// Runs every table case on both engines.
INSTANTIATE_TEST_SUITE_P(
    Classes, TableClasses,
    ::testing::Combine(::testing::Values(Engine::Sqlite, Engine::Postgres), ::testing::ValuesIn(kTables)),
    [](const auto& info) {
      // Names such as "<engine>_Report" keep each instance apart in the output; gtest needs them
      // unique and made only of letters, digits and underscores.
      return EngineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

class Recordsets : public EngineTest {};

TEST_P(Recordsets, FilterMatchingNothingIsAtEndAtOnce) {
  CTableReport reports(m_db.get());
  // Edit and Delete must fail on an empty set rather than act on no row.
  reports.m_strFilter = QStringLiteral("F_RPT_ID=%1").arg(12345);
  ASSERT_TRUE(reports.Open());
  EXPECT_TRUE(reports.IsEOF());
  EXPECT_TRUE(reports.IsBOF());
  EXPECT_FALSE(reports.Edit());
  EXPECT_FALSE(reports.Delete());
  reports.MoveNext();  // harmless at the end
  EXPECT_TRUE(reports.IsEOF());
}

TEST_P(Recordsets, QuotedNameInAFilterFindsThePatient) {
  int id = 0;
  // The names differ only by the quote or the script, so a filter that drops or mis-escapes the
  // quote finds the wrong row or more than one.
  for (const QString& name : {QStringLiteral("O'Brien"), QStringLiteral("OBrien"), QStringLiteral("张'伟")}) {
    ASSERT_TRUE(m_db->ExecuteSQL(QStringLiteral("INSERT INTO T_USER (F_USER_ID,F_USER_NAME) VALUES (?,?)"),
                                 {++id, name}));
  }
  CTableUser users(m_db.get());
  users.m_strFilter = QStringLiteral("F_USER_NAME=") + SqlDialect::Literal(QStringLiteral("O'Brien"));
  ASSERT_TRUE(users.Open()) << users.LastError().toStdString();
  ASSERT_EQ(users.GetRecordCount(), 1);
  EXPECT_EQ(users.m_F_USER_NAME, QStringLiteral("O'Brien"));
  // LikePattern escapes wildcards in the searched text; its quote is then doubled here because the
  // pattern sits inside a literal written by hand, and LikeEscapeClause names the escape character
  // the pattern uses. Searching for "'伟" anywhere matches "张'伟" only.
  users.m_strFilter = QStringLiteral("F_USER_NAME LIKE '%") + SqlDialect::LikePattern(QStringLiteral("'伟")).replace(u'\'', QStringLiteral("''")) +
                      QStringLiteral("%'") + SqlDialect::LikeEscapeClause();
  ASSERT_TRUE(users.Requery()) << users.LastError().toStdString();
  ASSERT_EQ(users.GetRecordCount(), 1);
  EXPECT_EQ(users.m_F_USER_NAME, QStringLiteral("张'伟"));
}

TEST_P(Recordsets, PerCentInAPatternIsTakenLiterally) {
  // An unescaped "100%" pattern would also match "1000"; only user 1 must be found.
  ASSERT_TRUE(m_db->ExecuteSQL(QStringLiteral("INSERT INTO T_USER (F_USER_ID,F_USER_NAME) VALUES (1,'100%'),(2,'1000')")));
  CTableUser users(m_db.get());
  users.m_strFilter = QStringLiteral("F_USER_NAME LIKE '") + SqlDialect::LikePattern(QStringLiteral("100%")) +
                      QStringLiteral("%'") + SqlDialect::LikeEscapeClause();
  ASSERT_TRUE(users.Open()) << users.LastError().toStdString();
  ASSERT_EQ(users.GetRecordCount(), 1);
  EXPECT_EQ(users.m_F_USER_ID, 1);
}

TEST_P(Recordsets, BrokenFilterIsAnErrorNotACrash) {
  CTableUser users(m_db.get());
  users.m_strFilter = QStringLiteral("F_USER_NAME='unclosed");
  // A failed Open leaves an error text and a closed recordset.
  EXPECT_FALSE(users.Open());
  EXPECT_FALSE(users.LastError().isEmpty());
  EXPECT_FALSE(users.IsOpen());
  // SQLite reads an unknown double-quoted name as a text, so only the server can
  // tell an unknown column.
  if (GetParam() == Engine::Postgres) {
    users.m_strFilter = QStringLiteral("F_NO_SUCH_COLUMN=1");
    EXPECT_FALSE(users.Open());
  }
}

TEST_P(Recordsets, RequeryWithAnotherFilterReadsTheNextParameter) {
  const char* names[] = {"ImageFormat", "Image path", "File Prefix"};
  for (int i = 0; i < 3; ++i) {
    // The names hold spaces and mixed case, so each Requery needs the literal exactly as the new
    // filter writes it.
    ASSERT_TRUE(m_db->ExecuteSQL(QStringLiteral("INSERT INTO T_DEV_PARAM (F_PARAM_ID,F_DEV_ID,F_PARAM_FLAG,F_PARAM_NAME,F_PARAM_VALUE) VALUES (?,17,0,?,?)"),
                                 {i + 1, QString::fromLatin1(names[i]), QStringLiteral("value %1").arg(i)}));
  }
  CTableDevParam params(m_db.get());
  // Opened with the first name, then the loop requeries with every name, the first included, and
  // each read must show that name's value.
  params.m_strFilter = QStringLiteral("F_DEV_ID=17 AND F_PARAM_NAME=") + SqlDialect::Literal(QString::fromLatin1(names[0]));
  ASSERT_TRUE(params.Open());
  for (int i = 0; i < 3; ++i) {
    params.m_strFilter = QStringLiteral("F_DEV_ID=17 AND F_PARAM_NAME=") + SqlDialect::Literal(QString::fromLatin1(names[i]));
    ASSERT_TRUE(params.Requery());
    ASSERT_FALSE(params.IsEOF());
    EXPECT_EQ(params.m_F_PARAM_VALUE, QStringLiteral("value %1").arg(i));
  }
}

TEST_P(Recordsets, SortAndStepping) {
  // Inserted out of order: sorting by F_TERM_INDEX (a, b, c) gives 一二三, while insertion order
  // would give 三一二.
  ASSERT_TRUE(m_db->ExecuteSQL(QStringLiteral("INSERT INTO T_RPT_TERM_DICT (F_TERM_ID,F_TERM_INDEX,F_TERM_DETAIL) VALUES (1,'c','三'),(2,'a','一'),(3,'b','二')")));
  CTableRptTermDict terms(m_db.get());
  terms.m_strSort = QStringLiteral("F_TERM_INDEX");
  ASSERT_TRUE(terms.Open());
  QString order;
  for (; !terms.IsEOF(); terms.MoveNext()) order += terms.m_F_TERM_DETAIL;
  EXPECT_EQ(order, QStringLiteral("一二三"));
}

TEST_P(Recordsets, ExecuteSqlRunsOnTheRecordsetsConnection) {
  ASSERT_TRUE(m_db->ExecuteSQL(QStringLiteral("INSERT INTO T_IMG_GROUP VALUES (1,1,1),(2,2,2)")));
  CTableImgGroup groups(m_db.get());
  ASSERT_TRUE(groups.Open());
  EXPECT_EQ(groups.GetRecordCount(), 2);
  // The delete goes through the recordset and the following Requery must see it, so both use the
  // same data.
  ASSERT_TRUE(groups.ExecuteSQL(QStringLiteral("DELETE FROM T_IMG_GROUP")));
  ASSERT_TRUE(groups.Requery());
  EXPECT_TRUE(groups.IsEOF());
  // A statement the database rejects returns false.
  EXPECT_FALSE(groups.ExecuteSQL(QStringLiteral("DELETE FROM T_NO_SUCH_TABLE")));
}

TEST_P(Recordsets, PutRecordAllocatesTheKeyOfANewReport) {
  CTableReport reports(m_db.get());
  reports.m_strFilter = QStringLiteral("1=0");
  ASSERT_TRUE(reports.Open());
  REPORT_RECORD record;
  record.F_STU_ID = 42;
  record.F_MEMO_SPARE[0] = "所见: O'Brien 100%";
  record.F_RPT_IMG_LIST = ";~;OBJECT_UID=1.2.3";
  record.F_RPT_SPARE_NUM[2] = 7.5;
  ASSERT_TRUE(reports.AddNew());
  // PutRecord returns 1 and, on a new row, stores the allocated key back into the record; the test
  // expects the first key to be 1.
  ASSERT_EQ(reports.PutRecord(record), 1);
  EXPECT_EQ(record.F_RPT_ID, 1) << "the new key is stored back into the record";
  ASSERT_TRUE(reports.Update()) << reports.LastError().toStdString();
  reports.m_strFilter = QStringLiteral("F_STU_ID=42");
  ASSERT_TRUE(reports.Requery());
  ASSERT_FALSE(reports.IsEOF());
  const REPORT_RECORD back = reports.GetRecord();
  EXPECT_EQ(back.F_RPT_ID, 1);
  EXPECT_EQ(back.F_MEMO_SPARE[0], record.F_MEMO_SPARE[0]);
  EXPECT_EQ(back.F_RPT_IMG_LIST, record.F_RPT_IMG_LIST);
  EXPECT_EQ(back.GetColumn(107), "7.50");
  // A record that has its key keeps it.
  ASSERT_TRUE(reports.Edit());
  record.F_RPT_FLAG = 3;
  ASSERT_EQ(reports.PutRecord(record), 1);
  EXPECT_EQ(reports.m_F_RPT_ID, 1);
}

TEST_P(Recordsets, ViewsReadThroughTheirBaseTables) {
  // A template body, its place and the template.
  ASSERT_TRUE(m_db->ExecuteSQL(QStringLiteral("INSERT INTO T_REPORT (F_RPT_ID,F_STU_ID,F_FMT_ID,F_MEMO_SPARE1,F_RPT_SPARE8) VALUES (5,0,0,'正常',1.5)")));
  // Place ids nest three characters per level: 001, its child 001002, and that one's child
  // 001002003.
  ASSERT_TRUE(m_db->ExecuteSQL(QStringLiteral("INSERT INTO T_RPT_PLACE_NAME VALUES ('001',2,'头部',1),('001002',2,'颅脑',1),('001002003',2,'x',1)")));
  ASSERT_TRUE(m_db->ExecuteSQL(QStringLiteral("INSERT INTO T_RPT_TEMPL_DICT VALUES (9,'头颅平扫',0,'001002',5,9)")));
  CViewRptTemplDict templates(m_db.get());
  // Expands to " ( F_USER_ID=3 OR F_USER_ID=0 ) AND  F_PLACE_ID LIKE '001%'", which matches the
  // template stored under place 001002.
  templates.m_strFilter = QStringLiteral(" ( F_USER_ID=%1 OR F_USER_ID=0 ) AND %2").arg(3).arg(QStringLiteral(" F_PLACE_ID LIKE '%1%2'").arg(QStringLiteral("001")).arg(QStringLiteral("%")));
  templates.m_strSort = QStringLiteral("F_DICT_ORDER");
  ASSERT_TRUE(templates.Open()) << templates.LastError().toStdString();
  ASSERT_FALSE(templates.IsEOF()) << templates.m_strFilter.toStdString();
  // These values come from the place row and from report 5 inserted above, not from the template
  // row.
  EXPECT_EQ(templates.m_F_MODALITY_ID, 2);
  EXPECT_EQ(templates.m_F_MEMO_SPARE1, QStringLiteral("正常"));
  EXPECT_DOUBLE_EQ(templates.m_F_RPT_SPARE8, 1.5);

  // Places: the top level by length alone, then the children of 001 only.
  CTableRptPlaceName places(m_db.get());
  // Expands to "F_MODALITY_ID=2 AND ( LEN ( F_PLACE_ID ) = 3 )"; of the three places only 001 is
  // three characters long, and the filter must run on both engines.
  places.m_strFilter = QStringLiteral("F_MODALITY_ID=%1 AND ( %2 ( F_PLACE_ID ) = %3 )").arg(2).arg(QStringLiteral("LEN")).arg(3);
  ASSERT_TRUE(places.Open()) << places.LastError().toStdString();
  EXPECT_EQ(places.GetRecordCount(), 1);
  // The prefix keeps everything under 001 and the length of 6 keeps one level below it, so only
  // 001002 remains.
  places.m_strFilter = QStringLiteral(" ( F_PLACE_ID LIKE '%1%2' ) AND ( %3 ( F_PLACE_ID ) = %4 )").arg(QStringLiteral("001")).arg(QStringLiteral("%")).arg(QStringLiteral("LEN")).arg(6);
  ASSERT_TRUE(places.Requery()) << places.LastError().toStdString();
  ASSERT_EQ(places.GetRecordCount(), 1);
  EXPECT_EQ(places.m_F_PLACE_ID, QStringLiteral("001002"));

  // Term table definitions and their conditions.
  ASSERT_TRUE(m_db->ExecuteSQL(QStringLiteral("INSERT INTO T_RPT_TAB_DEF VALUES (0,1,'T_TERM_A','甲','F_ID','F_TEXT',64,0,''),(0,2,'T_TERM_B','乙','F_ID','F_TEXT',32,1,'F_ORDER')")));
  ASSERT_TRUE(m_db->ExecuteSQL(QStringLiteral("INSERT INTO T_RPT_TAB_COND VALUES (1,2)")));
  CViewRptTabDef defs(m_db.get());
  defs.m_strFilter = QStringLiteral("F_TAB_ID=%1").arg(2);
  ASSERT_TRUE(defs.Open());
  ASSERT_FALSE(defs.IsEOF());
  EXPECT_EQ(defs.m_F_TAB_NAME, QStringLiteral("T_TERM_B"));
  EXPECT_EQ(defs.m_F_COL_FLAG, 1);
  CViewRptTabCond conds(m_db.get());
  // The condition row (1,2) ties definition 1 to definition 2: filtering by 1 must bring back
  // definition 2's title and its order column.
  conds.m_strFilter = QStringLiteral("F_CON_TAB_ID=%1").arg(1);
  ASSERT_TRUE(conds.Open());
  ASSERT_FALSE(conds.IsEOF());
  EXPECT_EQ(conds.m_F_TAB_TITLE, QStringLiteral("乙"));
  EXPECT_EQ(conds.m_F_COL_NAME_ORDER, QStringLiteral("F_ORDER"));
}

TEST_P(Recordsets, ColumnConfigurationNamesEveryStudyColumn) {
  CViewColCfg config(m_db.get());
  // Expands to "F_DEV_ID=0 AND F_COL_FLAG>0 AND F_TAB_ID=101", read in F_COL_INDEX order.
  config.m_strFilter = QStringLiteral("F_DEV_ID=%1 AND F_COL_FLAG>0 AND F_TAB_ID=%2").arg(0).arg(101);
  config.m_strSort = QStringLiteral("F_COL_INDEX");
  ASSERT_TRUE(config.Open()) << config.LastError().toStdString();
  QSet<int> ids;
  for (; !config.IsEOF(); config.MoveNext()) {
    ids.insert(config.m_F_COL_ID);
    EXPECT_FALSE(config.m_F_COL_NAME.isEmpty());
    EXPECT_FALSE(config.m_F_COL_TITLE.isEmpty());
    if (config.m_F_COL_ID == 4) {
      EXPECT_EQ(config.m_F_COL_TITLE, QStringLiteral("病人姓名"));
    }
  }
  // Every field of STUDY_RECORD needs a configured column, or the seeding misses one.
  for (const auto& field : STUDY_RECORD::Fields()) EXPECT_TRUE(ids.contains(field.columnId)) << field.columnId;
  // Seeding again leaves the configuration as it is.
  ASSERT_TRUE(CreateSchema(*m_db)) << m_db->LastError().toStdString();
  ASSERT_TRUE(config.Requery());
  EXPECT_EQ(config.GetRecordCount(), static_cast<long>(STUDY_RECORD::Fields().size()));
}

TEST_P(Recordsets, ViewRefusesChangesWithAnError) {
  CViewColCfg config(m_db.get());
  ASSERT_TRUE(config.Open());
  EXPECT_FALSE(config.CanUpdate());
  EXPECT_FALSE(config.AddNew());
  // The refused AddNew leaves an error text behind.
  EXPECT_FALSE(config.LastError().isEmpty());
  ASSERT_FALSE(config.IsEOF());
  EXPECT_FALSE(config.Edit());
  EXPECT_FALSE(config.Delete());
}

TEST_P(Recordsets, TemplateBodiesAreNotReportsOfAStudy) {
  // Report 1 has study 0 and report 2 has study 7; a filter on study 7 must return report 2 only.
  ASSERT_TRUE(m_db->ExecuteSQL(QStringLiteral("INSERT INTO T_REPORT (F_RPT_ID,F_STU_ID,F_FMT_ID) VALUES (1,0,0),(2,7,1)")));
  CTableReport reports(m_db.get());
  reports.m_strFilter = QStringLiteral("F_STU_ID=%1").arg(7);
  ASSERT_TRUE(reports.Open());
  ASSERT_EQ(reports.GetRecordCount(), 1);
  EXPECT_EQ(reports.m_F_RPT_ID, 2);
}

TEST_P(Recordsets, EditKeepsNullTextsNullAndEmptyTextsEmpty) {
  // F_STU_PLACE is an empty text and F_CD_NO is NULL; editing another column must write both back
  // unchanged, with neither turned into the other.
  ASSERT_TRUE(m_db->ExecuteSQL(QStringLiteral("INSERT INTO T_STUDY (F_STU_ID,F_PAT_ID,F_DEV_ID,F_STU_PLACE,F_CD_NO) VALUES (1,1,1,'',NULL)")));
  CTableStudy studies(m_db.get());
  ASSERT_TRUE(studies.Open());
  ASSERT_FALSE(studies.IsEOF());
  ASSERT_TRUE(studies.Edit());
  studies.m_F_STU_DESCRIB = QStringLiteral("复查");
  ASSERT_TRUE(studies.Update()) << studies.LastError().toStdString();
  QVariant count;
  ASSERT_TRUE(m_db->SelectValue(QStringLiteral("SELECT COUNT(*) FROM T_STUDY WHERE F_CD_NO IS NULL AND F_STU_PLACE=''"), {}, count));
  EXPECT_EQ(count.toInt(), 1);
  // A new row leaves the texts it does not set NULL.
  ASSERT_TRUE(studies.AddNew());
  studies.m_F_STU_ID = 2;
  studies.m_F_STU_PLACE = QStringLiteral("胸部");
  ASSERT_TRUE(studies.Update()) << studies.LastError().toStdString();
  ASSERT_TRUE(m_db->SelectValue(QStringLiteral("SELECT COUNT(*) FROM T_STUDY WHERE F_CD_NO IS NULL AND F_STU_PLACE='胸部'"), {}, count));
  EXPECT_EQ(count.toInt(), 1);
}

TOLMAR_ON_BOTH_ENGINES(Recordsets);

// Without a database object a recordset opens its own connection from the default
// connect text (here the test's "TolmarPacs" data source) and releases it on Close.
TEST(RecordsetConnection, EachRecordsetOwnsItsConnectionFromOpenToClose) {
  QString reason;
  // Removing the SQLite file lets the first connection below start from an empty database.
  ASSERT_TRUE(TestDatabases::Instance().Wipe(Engine::Sqlite, reason));
  {
    // The scope closes the setup connection before the recordsets open their own.
    DbConnection setup;
    ASSERT_TRUE(setup.Open());
    ASSERT_TRUE(CreateSchema(setup)) << setup.LastError().toStdString();
  }
  CTableUser first;
  CTableUser second;
  EXPECT_EQ(first.Database(), nullptr);
  ASSERT_TRUE(first.Open()) << first.LastError().toStdString();
  ASSERT_TRUE(second.Open());
  ASSERT_NE(first.Database(), nullptr);
  // Each recordset opens a connection of its own.
  EXPECT_NE(first.Database(), second.Database());
  EXPECT_EQ(first.Database()->GetConnect(), QStringLiteral("ODBC;DSN=TolmarPacs"));
  // The DSN resolves, through the odbc.ini written by TestDatabases, to that class's SQLite file.
  EXPECT_EQ(first.Database()->GetDatabaseName(), TestDatabases::Instance().SqliteFile());
  EXPECT_TRUE(first.Database()->IsFileDataSource());
  ASSERT_TRUE(first.AddNew());
  first.m_F_USER_ID = 1;
  first.m_F_USER_NAME = QStringLiteral("管理员");
  ASSERT_TRUE(first.Update()) << first.LastError().toStdString();
  first.Close();
  // Close releases the connection the recordset opened; the second recordset, on its own
  // connection, must still see the committed row.
  EXPECT_EQ(first.Database(), nullptr);
  ASSERT_TRUE(second.Requery());
  EXPECT_EQ(second.m_F_USER_NAME, QStringLiteral("管理员"));
}

TEST(RecordsetConnection, UnknownDataSourceFailsToOpen) {
  CTableUser users;
  users.m_strDefaultSQL = QStringLiteral("[T_USER]");
  // Overrides only the connect text, so Open is sent to a data source that odbc.ini does not
  // define.
  struct OtherSource : CTableUser {
    QString GetDefaultConnect() const override { return QStringLiteral("ODBC;DSN=NoSuchSource"); }
  } other;
  EXPECT_FALSE(other.Open());
  EXPECT_FALSE(other.LastError().isEmpty());
  // A failed Open keeps no connection object.
  EXPECT_EQ(other.Database(), nullptr);
}

TEST(RecordsetConnection, ServerDataSourceIsNotAFile) {
  QString reason;
  bool missing = false;
  if (!TestDatabases::Instance().EnsurePostgres(reason, missing)) {
    // Absent server programs are reported through TOLMAR_ORACLE_MISSING; any other start failure
    // fails the test.
    if (missing) TOLMAR_ORACLE_MISSING() << reason.toStdString();
    FAIL() << reason.toStdString();
  }
  DbConnection db;
  ASSERT_TRUE(db.Open(QStringLiteral("ODBC;DSN=TolmarPg"))) << db.LastError().toStdString();
  // TolmarPg names the database "postgres" in odbc.ini.
  EXPECT_EQ(db.GetDatabaseName(), QStringLiteral("postgres"));
  EXPECT_FALSE(db.IsFileDataSource());
  EXPECT_EQ(db.Dialect().Engine(), SqlEngine::Postgres);
}

}  // namespace
}  // namespace tolmar::db::test
