// The archive manager's conditions as the Relayhouse runs them: against real study
// rows on both engines (which studies a condition selects, worked out by hand from the
// rows below), what it refuses, and the DICOM query keys it implies.
#include <gtest/gtest.h>

#include <set>

#include "../database/EngineFixture.h"
#include "SqlCondition.h"
#include "database/DbConnection.h"

namespace tolmar::relay {
namespace {

using db::test::Engine;

// One row is one patient with one study: the id fills F_PAT_ID and F_STU_ID alike, and SetUp files
// both under device 9.
struct StudyRow {
  int id;
  const char* patientNo;
  const char* name;
  const char* sex;
  const char* date;
  const char* modality;
  // A null disc is inserted as a typed null, so `F_CD_NO is NULL` selects rows 1 and 4 and
  // `F_CD_NO = '7'` selects rows 2 and 5.
  const char* disc;  // null: on no disc
};

// Dates are held as texts "YYYY.MM.DD HH:MM:SS".
constexpr StudyRow kRows[] = {
    {1, "P1", "LI^NA", "F", "2001.03.09 08:15:00", "MR", nullptr},
    {2, "P2", "LIU^YANG", "M", "2001.03.10 00:00:00", "CT", "7"},
    {3, "P3", "WANG^FANG", "F", "2001.02.07 23:59:59", "CR", "12"},
    {4, "P4", "O'BRIEN^SEAN", "M", "2001.01.31 10:00:00", "CT", nullptr},
    {5, "P5", "li^xiao", "O", "2001.02.08 00:00:01", "US", "7"},
};

// `selected` holds the F_STU_ID values the condition must return on either engine, in any order.
struct ConditionCase {
  const char* name;
  const char* condition;
  std::set<int> selected;
};

// Each instance pairs one engine with one condition, so every condition runs against the same five
// rows on SQLite and on PostgreSQL.
class ConditionOnRowsTest : public db::test::EngineFixtureBase<std::tuple<Engine, ConditionCase>> {
 protected:
  Engine CurrentEngine() const override { return std::get<0>(GetParam()); }

  void SetUp() override {
    EngineFixtureBase::SetUp();
    // If the base setup failed or skipped the test, no rows are inserted.
    if (HasFatalFailure() || IsSkipped()) return;
    for (const StudyRow& row : kRows) {
      // The patient row goes in before the study row that names it through F_PAT_ID.
      ASSERT_TRUE(m_db->ExecuteSQL(
          QStringLiteral("INSERT INTO T_PATIENT (F_PAT_ID,F_DEV_ID,F_PAT_NO,F_PAT_NAME,F_SEX) "
                         "VALUES (?,9,?,?,?)"),
          {row.id, row.patientNo, QString::fromUtf8(row.name), row.sex}))
          << m_db->LastError().toStdString();
      // F_STU_UID is made unique per row, e.g. row 3 gives "1.2.3".
      ASSERT_TRUE(m_db->ExecuteSQL(
          QStringLiteral("INSERT INTO T_STUDY (F_STU_ID,F_PAT_ID,F_DEV_ID,F_STU_UID,F_STU_DATE,"
                         "F_MODALITY,F_CD_NO) VALUES (?,?,9,?,?,?,?)"),
          {row.id, row.id, QStringLiteral("1.2.%1").arg(row.id), row.date, row.modality,
           row.disc ? QVariant(QString::fromLatin1(row.disc))
                    : QVariant(QMetaType::fromType<QString>())}))
          << m_db->LastError().toStdString();
    }
  }
};

// "Today" of the cases: 2001.03.09. Thirty days before it is 2001.02.07 (February 2001
// has 28 days), tomorrow 2001.03.10.
const QDate kToday(2001, 3, 9);

// Parses with the fixed "today", runs the generated SQL for the current engine's dialect, and
// compares the set of selected study ids.
TEST_P(ConditionOnRowsTest, SelectsTheStudiesWorkedOutByHand) {
  const ConditionCase& c = std::get<1>(GetParam());
  SqlCondition condition;
  QString error;
  ASSERT_TRUE(condition.Parse(QString::fromUtf8(c.condition), kToday, error))
      << error.toStdString();
  std::vector<db::SqlRow> rows;
  // The device id fills the first placeholder, F_DEV_ID=?, so the condition's own values must
  // follow it in the order its SQL uses them.
  QVariantList values{9};
  values += condition.Values();
  ASSERT_TRUE(m_db->Select(QStringLiteral("SELECT F_STU_ID FROM V_STUDY WHERE F_DEV_ID=? AND ") +
                               condition.Sql(m_db->Dialect()),
                           values, rows))
      << m_db->LastError().toStdString();
  // A set makes the comparison blind to row order and to duplicates.
  std::set<int> selected;
  for (const auto& row : rows) selected.insert(row.value(0).toInt());
  EXPECT_EQ(selected, c.selected);
}

// Dates compare as text. In RecentThirtyDays the lower bound becomes '2001.02.07 24', which sorts
// after every time on Feb 7, so row 3 (23:59:59) is out and row 5 (Feb 8 00:00:01) is in.
// '2001.03.10' sorts before row 2's '2001.03.10 00:00:00', so row 2 is out. That leaves {1, 5}.
const ConditionCase kConditions[] = {
    // The query bar's forms. LIKE ignores case, as where the conditions were written.
    {"NameContains", "(F_PAT_NAME LIKE '%Li%')", {1, 2, 5}},
    {"NameAndSex", "(F_PAT_NAME LIKE '%LI%') AND (F_SEX='M')", {2}},
    {"SexOther", "(F_SEX='O')", {5}},
    {"ModalityListConcatenated", "( 'CT,MR' LIKE '%'+F_MODALITY+'%' )", {1, 2, 4}},
    {"ModalityContains", "(F_MODALITY LIKE '%CT%')", {2, 4}},
    // A range ending on 2001.01.31 ends at '2001.01.32': day 31 stays in.
    {"DateRangeToEndOfMonth",
     "( ( F_STU_DATE >= '2001.01.01' ) AND ( F_STU_DATE < '2001.01.32' ) )",
     {4}},
    {"RecentThirtyDays", "((F_STU_DATE>'@TODAY-30@ 24') AND (F_STU_DATE<'@TODAY+1@'))", {1, 5}},
    {"TodayButton", "( ( F_STU_DATE > '@TODAY-1@ 24' ) AND ( F_STU_DATE < '@TODAY+1@' ) )", {1}},
    // The condition dialog's forms.
    {"NoDisc", "(F_CD_NO is NULL)", {1, 4}},
    {"DiscNumber", "(F_CD_NO = '7')", {2, 5}},
    {"QuoteInsideText", "(F_PAT_NAME LIKE '%O''BRIEN%')", {4}},
    // The formula builder's forms.
    {"NotLike", "( NOT (F_PAT_NAME LIKE '%Li%'))", {3, 4}},
    {"OrAndParentheses", "(F_MODALITY='CR') OR ((F_SEX='M') AND (F_MODALITY='CT'))", {2, 3, 4}},
    {"ParenthesisedColumn", "((F_PAT_NO) = 'P3')", {3}},
    {"Empty", "", {1, 2, 3, 4, 5}},
};

// Fifteen conditions on two engines make thirty tests, named like the engine's name, "_", then the
// case name.
INSTANTIATE_TEST_SUITE_P(Conditions, ConditionOnRowsTest,
                         testing::Combine(testing::Values(Engine::Sqlite, Engine::Postgres),
                                          testing::ValuesIn(kConditions)),
                         [](const auto& info) {
                           return db::test::EngineName(std::get<0>(info.param)) + "_" +
                                  std::get<1>(info.param).name;
                         });

// Only the condition text is given, since a refused condition is never run against rows.
struct RefusedCase {
  const char* name;
  const char* condition;
};

class RefusedConditionTest : public testing::TestWithParam<RefusedCase> {};

// A refusal must both return false and leave a non-empty reason.
TEST_P(RefusedConditionTest, IsRefusedWithAReason) {
  SqlCondition condition;
  QString error;
  EXPECT_FALSE(condition.Parse(QString::fromUtf8(GetParam().condition), kToday, error));
  EXPECT_FALSE(error.isEmpty());
}

// The cases cover a second statement, a comment, a subquery, a function call, a column outside the
// allowed ones, and four malformed texts.
INSTANTIATE_TEST_SUITE_P(
    Conditions, RefusedConditionTest,
    testing::Values(RefusedCase{"SecondStatement", "(F_SEX='M'); DROP TABLE T_STUDY"},
                    RefusedCase{"Comment", "(F_SEX='M') -- x"},
                    RefusedCase{"Subquery", "F_PAT_ID IN (SELECT F_USER_ID FROM T_USER)"},
                    RefusedCase{"Function", "LOWER(F_PAT_NAME) = 'x'"},
                    RefusedCase{"OtherTablesColumn", "(F_PASSWORD = 'x')"},
                    RefusedCase{"UnclosedText", "(F_PAT_NAME = 'x)"},
                    RefusedCase{"UnbalancedParenthesis", "((F_SEX='M')"},
                    RefusedCase{"NoOperator", "(F_SEX 'M')"},
                    RefusedCase{"DanglingAnd", "(F_SEX='M') AND"}),
    [](const auto& info) { return std::string(info.param.name); });

// Terms joined only by AND may each narrow the query. LIKE's '%' becomes DICOM's '*'. Unlike "Li"
// below, 张 has no upper or lower case form, so the name key is kept.
TEST(SqlCondition, TermsJoinedByAndNarrowTheDicomQuery) {
  SqlCondition condition;
  QString error;
  ASSERT_TRUE(condition.Parse(
      QString::fromUtf8("(F_PAT_NAME LIKE '%张%') AND (F_SEX='F') AND (F_MODALITY = 'MR') AND "
                        "((F_STU_DATE>'@TODAY-7@ 24') AND (F_STU_DATE<'@TODAY+1@'))"),
      kToday, error))
      << error.toStdString();
  const FindKeys& keys = condition.Keys();
  EXPECT_EQ(keys.patientName, QString::fromUtf8("*张*"));
  EXPECT_EQ(keys.patientSex, QStringLiteral("F"));
  EXPECT_EQ(keys.modality, QStringLiteral("MR"));
  // TODAY-7 from 2001.03.09 is 2001.03.02, and TODAY+1 is 2001.03.10.
  EXPECT_EQ(keys.studyDateFrom, QDate(2001, 3, 2));
  EXPECT_EQ(keys.studyDateTo, QDate(2001, 3, 10));
}

// Under OR, either term alone may select a study, so neither becomes a key.
TEST(SqlCondition, TermsUnderOrOrNotAndCaseSensitiveNamesDoNotNarrow) {
  SqlCondition condition;
  QString error;
  ASSERT_TRUE(condition.Parse(QStringLiteral("(F_MODALITY='CT') OR (F_SEX='M')"), kToday, error));
  EXPECT_TRUE(condition.Keys().modality.isEmpty());
  EXPECT_TRUE(condition.Keys().patientSex.isEmpty());
  // The same object is parsed again, and the checks below read only this second parse.
  ASSERT_TRUE(condition.Parse(QStringLiteral("NOT (F_SEX='M') AND (F_PAT_NAME LIKE '%Li%')"),
                              kToday, error));
  EXPECT_TRUE(condition.Keys().patientSex.isEmpty());
  // LIKE ignores case, a DICOM node need not: "Li" must not shut out "LI^NA".
  EXPECT_TRUE(condition.Keys().patientName.isEmpty());
}

// `from` and `to` are the inclusive dates expected in the keys; null dates mean the form carries
// no study date.
struct FormCase {
  const char* name;
  const char* text;
  QDate from;
  QDate to;
};

class DeviceFormTest : public testing::TestWithParam<FormCase> {};

// The form's end date is exclusive and written without carrying. The key is the day before it,
// taken as a real date: 20010229 in 2001 (not a leap year) gives Feb 28, and 20020101 gives Dec
// 31, 2001.
TEST_P(DeviceFormTest, StudyDateEndIsTheDayBeforeTheExclusiveEnd) {
  FindKeys keys;
  QString error;
  ASSERT_TRUE(ParseDeviceForm(QString::fromLatin1(GetParam().text), keys, error))
      << error.toStdString();
  EXPECT_EQ(keys.studyDateFrom, GetParam().from);
  EXPECT_EQ(keys.studyDateTo, GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, DeviceFormTest,
    testing::Values(
        // The query bar adds one to the last day without carrying: January 31 gives 32.
        FormCase{"EndOfJanuary", ";~;STUDY_DATE=20010101-20010132", QDate(2001, 1, 1),
                 QDate(2001, 1, 31)},
        FormCase{"EndOfFebruary", ";~;STUDY_DATE=20010201-20010229", QDate(2001, 2, 1),
                 QDate(2001, 2, 28)},
        FormCase{"OneDay", ";~;STUDY_DATE=20010309-20010310", QDate(2001, 3, 9), QDate(2001, 3, 9)},
        FormCase{"CarriedEnd", ";~;STUDY_DATE=20011201-20020101", QDate(2001, 12, 1),
                 QDate(2001, 12, 31)},
        FormCase{"NoDate", ";~;PATIENT_NAME=LI*", QDate(), QDate()}),
    [](const auto& info) { return std::string(info.param.name); });

// Fields come as ";~;KEY=value", and a leading "|*|" is accepted. The same `keys` object is reused
// by the refused calls below.
TEST(DeviceForm, ReadsTheQueryBarKeysAndRefusesWhatADicomQueryCannotCarry) {
  FindKeys keys;
  QString error;
  ASSERT_TRUE(ParseDeviceForm(
      QStringLiteral("|*|;~;LEVEL=PATIENT;~;PATIENT_NAME=LI*;~;PATIENT_NO=A123;~;PATIENT_SEX=M"),
      keys, error));
  EXPECT_EQ(keys.patientName, QStringLiteral("LI*"));
  EXPECT_EQ(keys.patientId, QStringLiteral("A123"));
  EXPECT_EQ(keys.patientSex, QStringLiteral("M"));
  // A date that is not two eight-digit days, a month of 13, and a backslash (DICOM's value
  // separator) are each refused.
  EXPECT_FALSE(ParseDeviceForm(QStringLiteral(";~;STUDY_DATE=2001-03-09"), keys, error));
  EXPECT_FALSE(ParseDeviceForm(QStringLiteral(";~;STUDY_DATE=20011301-20011302"), keys, error));
  EXPECT_FALSE(ParseDeviceForm(QStringLiteral(";~;PATIENT_NAME=A\\B"), keys, error));
}

}  // namespace
}  // namespace tolmar::relay
