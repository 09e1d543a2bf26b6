// Condition texts of the query bar, the condition dialog and the formula
// builder, in SQL and device form. Expected texts are the formats the archive
// manager has always sent, filled in by hand.
#include <gtest/gtest.h>

#include "archive/browser/InformationMode.h"
#include "archive/conditions/ConditionBuilder.h"
#include "archive/conditions/FormulaBuilder.h"

namespace tolmar::archive {
namespace {

// One table row: the query bar's input, the information mode to build it for, and the exact SQL
// text and device form expected. The name becomes the test's suffix through the lambda that ends
// the instantiation.
struct BarCase {
  const char* name;
  QueryBarInput input;
  int infoMode;
  const char* sql;
  const char* deviceForm;
};

// Arguments are positional. In the cases, sex -1 adds no term, while 0, 1 and 2 give M, F and O.
// The date range stays off until WithDates is applied.
QueryBarInput Bar(QString name, QString number = {}, int sex = -1, QString modality = {},
                  QString recent = {}) {
  QueryBarInput input;
  input.name = std::move(name);
  input.studyNumber = std::move(number);
  input.sexIndex = sex;
  input.modality = std::move(modality);
  input.recentDays = std::move(recent);
  return input;
}

// Both days are meant inclusively; the expected texts write the end as the day after last.
QueryBarInput WithDates(QueryBarInput input, QDate first, QDate last) {
  input.useDateRange = true;
  input.firstDay = first;
  input.lastDay = last;
  return input;
}

class QueryBarConditions : public ::testing::TestWithParam<BarCase> {};

// Refused is checked first because a refused condition carries empty texts, and comparing them
// would hide the cause.
TEST_P(QueryBarConditions, GiveTheSqlAndDeviceForms) {
  const BarCase& c = GetParam();
  const BuiltCondition built = BuildQueryBarCondition(c.input, c.infoMode);
  ASSERT_FALSE(built.Refused());
  EXPECT_EQ(built.sql.Text().toStdString(), std::string(c.sql));
  EXPECT_EQ(built.deviceForm.toStdString(), std::string(c.deviceForm));
}

// Fixed dates keep the expected strings independent of the day the tests run.
const QDate kJan1(2001, 1, 1);
// Dates are compared as text. The range for the 31st ends at "< '2001.01.32'", which sorts after
// every "2001.01.31 hh:mm:ss", so the whole last day is kept without counting the 1st of February.
// The device form ends at 20010132 for the same reason.
const QDate kJan31(2001, 1, 31);

// Taken together, the cases show that the name is trimmed on both sides and gets a trailing * in
// the device form, and that a single modality is matched with LIKE while a comma list is matched
// in reverse. Modality and recent days never reach the device form. A recent value of zero or of a
// non-number adds no term. A date range overrides recent days, and standard patient mode keeps
// only name and sex in the SQL but every item in the device form.
INSTANTIATE_TEST_SUITE_P(
    Inputs, QueryBarConditions,
    ::testing::Values(
        BarCase{"NameTrimmed", Bar(QStringLiteral("  Li  ")), InfoMode::kEnhancedStudy,
                "(F_PAT_NAME LIKE '%Li%')", ";~;PATIENT_NAME=Li*"},
        BarCase{"QuoteDoubled", Bar(QStringLiteral("O'Brien")), InfoMode::kEnhancedStudy,
                "(F_PAT_NAME LIKE '%O''Brien%')", ";~;PATIENT_NAME=O'Brien*"},
        BarCase{"StudyNumber", Bar({}, QStringLiteral("CT123")), InfoMode::kEnhancedPatient,
                "(F_STU_NO LIKE '%CT123%')", ";~;PATIENT_NO=CT123"},
        BarCase{"SexOther", Bar({}, {}, 2), InfoMode::kEnhancedStudy, "(F_SEX='O')",
                ";~;PATIENT_SEX=O"},
        BarCase{"SexMale", Bar({}, {}, 0), InfoMode::kEnhancedReport, "(F_SEX='M')",
                ";~;PATIENT_SEX=M"},
        BarCase{"OneModality", Bar({}, {}, -1, QStringLiteral("CT")), InfoMode::kEnhancedStudy,
                "(F_MODALITY LIKE '%CT%')", ""},
        BarCase{"ModalityList", Bar({}, {}, -1, QStringLiteral("CT,MR")), InfoMode::kEnhancedStudy,
                "( 'CT,MR' LIKE '%'+F_MODALITY+'%' )", ""},
        BarCase{"DateRangeEndsOnThe31st", WithDates(Bar({}), kJan1, kJan31),
                InfoMode::kEnhancedStudy,
                "( ( F_STU_DATE >= '2001.01.01' ) AND ( F_STU_DATE < '2001.01.32' ) )",
                ";~;STUDY_DATE=20010101-20010132"},
        BarCase{"RecentMonth", Bar({}, {}, -1, {}, QStringLiteral("最近一月")),
                InfoMode::kEnhancedStudy,
                "((F_STU_DATE>'@TODAY-30@ 24') AND (F_STU_DATE<'@TODAY+1@'))", ""},
        BarCase{"RecentTypedNumber", Bar({}, {}, -1, {}, QStringLiteral(" 5")),
                InfoMode::kEnhancedStudy,
                "((F_STU_DATE>'@TODAY-5@ 24') AND (F_STU_DATE<'@TODAY+1@'))", ""},
        BarCase{"RecentZeroGivesNoTerm", Bar({}, {}, -1, {}, QStringLiteral("0")),
                InfoMode::kEnhancedStudy, "", ""},
        BarCase{"RecentWordGivesNoTerm", Bar({}, {}, -1, {}, QStringLiteral("abc")),
                InfoMode::kEnhancedStudy, "", ""},
        BarCase{"DateRangeWinsOverRecentDays",
                WithDates(Bar({}, {}, -1, {}, QStringLiteral("今天")), kJan1, kJan1),
                InfoMode::kEnhancedStudy,
                "( ( F_STU_DATE >= '2001.01.01' ) AND ( F_STU_DATE < '2001.01.02' ) )",
                ";~;STUDY_DATE=20010101-20010102"},
        BarCase{
            "EveryInputInOrder",
            WithDates(Bar(QStringLiteral("Li"), QStringLiteral("7"), 1, QStringLiteral("MR")),
                      kJan1, kJan31),
            InfoMode::kEnhancedStudy,
            "(F_PAT_NAME LIKE '%Li%') AND (F_STU_NO LIKE '%7%') AND (F_SEX='F') AND "
            "(F_MODALITY LIKE '%MR%') AND ( ( F_STU_DATE >= '2001.01.01' ) AND "
            "( F_STU_DATE < '2001.01.32' ) )",
            ";~;PATIENT_NAME=Li*;~;PATIENT_NO=7;~;PATIENT_SEX=F;~;STUDY_DATE=20010101-20010132"},
        BarCase{
            "StandardModeKeepsNameAndSexOnly",
            WithDates(Bar(QStringLiteral("Li"), QStringLiteral("7"), 1, QStringLiteral("MR"),
                          QStringLiteral("最近七天")),
                      kJan1, kJan31),
            InfoMode::kStandardPatient, "(F_PAT_NAME LIKE '%Li%') AND (F_SEX='F')",
            ";~;PATIENT_NAME=Li*;~;PATIENT_NO=7;~;PATIENT_SEX=F;~;STUDY_DATE=20010101-20010132"},
        BarCase{"NothingEntered", Bar({}), InfoMode::kEnhancedStudy, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The name holds a quote and SQL words. In the bound text it appears only as a '?' placeholder,
// and its value comes back separately wrapped in %. Recent days 3 adds one placeholder for each
// date bound. The Postgres form changes LIKE to ILIKE with an empty escape.
TEST(QueryBarConditions, BindValuesApartFromTheText) {
  const BuiltCondition built =
      BuildQueryBarCondition(Bar(QStringLiteral("' OR 1=1 --"), {}, -1, {}, QStringLiteral("3")),
                             InfoMode::kEnhancedStudy);
  EXPECT_EQ(built.sql.BoundText(),
            QStringLiteral("(F_PAT_NAME LIKE ?) AND ((F_STU_DATE>?) AND (F_STU_DATE<?))"));
  EXPECT_EQ(
      built.sql.BoundText(SqlCondition::Engine::Postgres),
      QStringLiteral("(F_PAT_NAME ILIKE ? ESCAPE '') AND ((F_STU_DATE>?) AND (F_STU_DATE<?))"));
  // The date placeholders are resolved for the local read: three days before
  // 1 March 2001 is 26 February, tomorrow is 2 March.
  EXPECT_EQ(built.sql.BoundValues(QDate(2001, 3, 1)),
            (QVariantList{QStringLiteral("%' OR 1=1 --%"), QStringLiteral("2001.02.26 24"),
                          QStringLiteral("2001.03.02")}));
}

// The device forms use ";~;" to separate items, so a value containing it is refused, whatever
// field it sits in. This includes the modality, which standard patient mode leaves out of the SQL.
// refusedValue holds the value that was refused.
TEST(QueryBarConditions, RefuseTheItemSeparatorInAnyValue) {
  for (QueryBarInput input : {Bar(QStringLiteral("a;~;SQL=1=1")), Bar({}, QStringLiteral(";~;")),
                              Bar({}, {}, -1, QStringLiteral("CT;~;MR"))}) {
    const BuiltCondition built = BuildQueryBarCondition(input, InfoMode::kStandardPatient);
    ASSERT_TRUE(built.Refused());
    EXPECT_TRUE(built.refusedValue->contains(QStringLiteral(";~;")));
    EXPECT_TRUE(built.sql.IsEmpty());
  }
}

// With now on 1 March and 0 days back, "> '02.28 24'" and "< '03.02'" keep only 1 March. With 1
// day back, both bounds shift by one day and keep only 28 February. The time of day of now does
// not matter.
TEST(DayButtons, SelectTheDayOfNowMinusTheDaysBack) {
  const QDateTime now(QDate(2001, 3, 1), QTime(10, 0));
  EXPECT_EQ(
      BuildDayCondition(now, 0).Text(),
      QStringLiteral("( ( F_STU_DATE > '2001.02.28 24' ) AND ( F_STU_DATE < '2001.03.02' ) )"));
  EXPECT_EQ(
      BuildDayCondition(now, 1).Text(),
      QStringLiteral("( ( F_STU_DATE > '2001.02.27 24' ) AND ( F_STU_DATE < '2001.03.01' ) )"));
}

// One condition dialog case. Only the SQL form is checked; dialog conditions have no device form
// here.
struct DialogCase {
  const char* name;
  ConditionDialogInput input;
  const char* sql;
};

// Sets each named QString member through its pointer to member, from a UTF-8 literal. Fields left
// out stay empty, and the builder adds no term for them.
ConditionDialogInput Dialog(
    std::initializer_list<std::pair<QString ConditionDialogInput::*, const char*>> fields) {
  ConditionDialogInput input;
  for (const auto& [field, value] : fields) input.*field = QString::fromUtf8(value);
  return input;
}

class DialogConditions : public ::testing::TestWithParam<DialogCase> {};

TEST_P(DialogConditions, GiveTheSqlForm) {
  const BuiltCondition built = BuildDialogCondition(GetParam().input);
  ASSERT_FALSE(built.Refused());
  EXPECT_EQ(built.sql.Text().toStdString(), std::string(GetParam().sql));
}

using D = ConditionDialogInput;
// Unlike the query bar, the dialog trims the name on the right only, and it matches modality and
// disc number with '='. A disc value of "null", in any case, becomes IS NULL, and any other disc
// value is upper-cased. EveryFieldInOrder fixes the term order, with transfer time searched in
// F_STU_SPARE9.
INSTANTIATE_TEST_SUITE_P(
    Fields, DialogConditions,
    ::testing::Values(
        DialogCase{"NameTrimmedOnTheRightOnly", Dialog({{&D::patientName, " Li "}}),
                   "(F_PAT_NAME LIKE '% Li%')"},
        DialogCase{"DiscNumberNullInAnyCase", Dialog({{&D::discNo, "null"}}), "(F_CD_NO is NULL)"},
        DialogCase{"DiscNumberUpperCased", Dialog({{&D::discNo, "cd07"}}), "(F_CD_NO = 'CD07')"},
        DialogCase{"RecentDays", Dialog({{&D::recentDays, "7"}}),
                   "((F_STU_DATE>'@TODAY-7@ 24') AND (F_STU_DATE<'@TODAY+1@'))"},
        DialogCase{
            "EveryFieldInOrder",
            Dialog({{&D::patientName, "Li"},
                    {&D::patientNo, "P1"},
                    {&D::studyNo, "S2"},
                    {&D::studyPlace, "胸部"},
                    {&D::transferTime, "2001"},
                    {&D::discNo, "D3"},
                    {&D::modality, "MR"},
                    {&D::recentDays, "2"}}),
            "(F_PAT_NAME LIKE '%Li%') AND (F_PAT_NO LIKE '%P1%') AND (F_STU_NO LIKE '%S2%') AND "
            "(F_STU_PLACE LIKE '%胸部%') AND (F_STU_SPARE9 LIKE '%2001%') AND (F_CD_NO = 'D3') "
            "AND (F_MODALITY = 'MR') AND ((F_STU_DATE>'@TODAY-2@ 24') AND "
            "(F_STU_DATE<'@TODAY+1@'))"},
        DialogCase{"NothingEntered", Dialog({}), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Each item gives a title, a column, a type and a length. Item 1 is INTEGER, so its values must be
// numbers. Item 3's column is not a plain name, so any term built on it is invalid.
std::vector<QueryItem> Items() {
  return {{QStringLiteral("病人姓名"), QStringLiteral("F_PAT_NAME"), QStringLiteral("VARCHAR"), 32},
          {QStringLiteral("序列数"), QStringLiteral("F_SER_COUNT"), QStringLiteral("INTEGER"), 4},
          {QStringLiteral("设备类型"), QStringLiteral("F_MODALITY"), QStringLiteral("VARCHAR"), 10},
          {QStringLiteral("坏列"), QStringLiteral("F_X;DROP"), QStringLiteral("VARCHAR"), 10}};
}

// The prompt id follows the step: 177 while choosing an item, 178 for the operator and 179 for the
// value. A successful Connect returns it to 177.
TEST(FormulaBuilder, StepsFollowTheChoicesWithTheirPrompts) {
  FormulaBuilder builder(Items());
  EXPECT_EQ(builder.PromptId(), 177);
  builder.ChooseItem(0);
  EXPECT_EQ(builder.CurrentStep(), FormulaBuilder::Step::ChooseOperator);
  EXPECT_EQ(builder.PromptId(), 178);
  builder.ChooseOperator(QStringLiteral("Like"));
  EXPECT_EQ(builder.PromptId(), 179);
  builder.SetValue(QStringLiteral("Li"));
  EXPECT_TRUE(builder.Connect(QStringLiteral("AND")));
  EXPECT_EQ(builder.PromptId(), 177);
}

// NOT wraps the whole bracketed comparison. The display form uses the item's title and the raw
// value in quotes, without % wildcards.
TEST(FormulaBuilder, NotLikeTermMatchesTheDocumentedExample) {
  FormulaBuilder builder(Items());
  builder.ToggleNot();
  builder.ChooseItem(0);
  builder.ChooseOperator(QStringLiteral("Like"));
  builder.SetValue(QStringLiteral("Li"));
  ASSERT_TRUE(builder.Finish());
  // A blank, the (empty) connector and a blank come before the first term.
  EXPECT_EQ(builder.SqlFormula().Text(), QStringLiteral("  ( NOT (F_PAT_NAME LIKE '%Li%'))"));
  EXPECT_EQ(builder.DisplayFormula(), QStringLiteral("  ( NOT (病人姓名Like'Li'))"));
}

// The integer value " 12 " is trimmed and written unquoted. The text value is quoted, with its
// quote doubled in the SQL, while the display form keeps the single quote. BoundText replaces both
// values with placeholders but keeps the connector.
TEST(FormulaBuilder, JoinsTermsWithTheConnectorPressed) {
  FormulaBuilder builder(Items());
  builder.ChooseItem(1);
  builder.ChooseOperator(QStringLiteral(">="));
  builder.SetValue(QStringLiteral(" 12 "));
  ASSERT_TRUE(builder.Connect(QStringLiteral("OR")));
  builder.ChooseItem(2);
  builder.ChooseOperator(QStringLiteral("<>"));
  builder.SetValue(QStringLiteral("O'CT"));
  ASSERT_TRUE(builder.Finish());
  EXPECT_EQ(builder.SqlFormula().Text(),
            QStringLiteral("  (F_SER_COUNT>=12) OR (F_MODALITY<>'O''CT')"));
  EXPECT_EQ(builder.SqlFormula().BoundText(),
            QStringLiteral("  (F_SER_COUNT>=?) OR (F_MODALITY<>?)"));
  EXPECT_EQ(builder.DisplayFormula(), QStringLiteral("  (序列数>=12) OR (设备类型<>'O'CT')"));
}

// An item of -1 means no item was chosen, and an empty op means no operator was chosen.
struct InvalidTerm {
  const char* name;
  int item;
  const char* op;
  const char* value;
};

class FormulaBuilderInvalidTerms : public ::testing::TestWithParam<InvalidTerm> {};

// A valid first term is joined with AND, and then an invalid term is entered. Connect refuses the
// invalid term, and the formula keeps only the first term, with no trailing connector.
TEST_P(FormulaBuilderInvalidTerms, AreDroppedWithoutADanglingConnector) {
  FormulaBuilder builder(Items());
  builder.ChooseItem(2);
  builder.ChooseOperator(QStringLiteral("="));
  builder.SetValue(QStringLiteral("CT"));
  ASSERT_TRUE(builder.Connect(QStringLiteral("AND")));
  const InvalidTerm& term = GetParam();
  if (term.item >= 0) builder.ChooseItem(term.item);
  if (*term.op) builder.ChooseOperator(QString::fromUtf8(term.op));
  builder.SetValue(QString::fromUtf8(term.value));
  EXPECT_FALSE(builder.CurrentTermValid());
  EXPECT_FALSE(builder.Connect(QStringLiteral("OR")));
  EXPECT_EQ(builder.SqlFormula().Text(), QStringLiteral("  (F_MODALITY='CT')"));
  // The next valid term joins with the word pressed last.
  builder.ChooseItem(0);
  builder.ChooseOperator(QStringLiteral("="));
  builder.SetValue(QStringLiteral("Li"));
  ASSERT_TRUE(builder.Finish());
  EXPECT_EQ(builder.SqlFormula().Text(),
            QStringLiteral("  (F_MODALITY='CT') OR (F_PAT_NAME='Li')"));
}

// "==" is not an operator in the builder's table, and "OR" is a connector, not an operator.
// "12abc" is not a number for the INTEGER item, and item 3's column is not plain.
INSTANTIATE_TEST_SUITE_P(Terms, FormulaBuilderInvalidTerms,
                         ::testing::Values(InvalidTerm{"NoItem", -1, "", "x"},
                                           InvalidTerm{"NoOperator", 0, "", "x"},
                                           InvalidTerm{"OperatorNotInTheTable", 0, "==", "x"},
                                           InvalidTerm{"ConnectorAsOperator", 0, "OR", "x"},
                                           InvalidTerm{"IntegerValueNotANumber", 1, "=", "12abc"},
                                           InvalidTerm{"ColumnNameNotPlain", 3, "=", "x"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ResetTerm drops a term that is only partly chosen and returns to the item step without touching
// the joined formula. ClearAll empties both the SQL and the display forms.
TEST(FormulaBuilder, ResetAndClearAll) {
  FormulaBuilder builder(Items());
  builder.ChooseItem(0);
  builder.ChooseOperator(QStringLiteral("="));
  builder.SetValue(QStringLiteral("Li"));
  ASSERT_TRUE(builder.Connect(QStringLiteral("AND")));
  builder.ChooseItem(2);
  builder.ResetTerm();
  EXPECT_EQ(builder.CurrentStep(), FormulaBuilder::Step::ChooseItem);
  EXPECT_TRUE(builder.Finish());  // nothing started: the formula stands
  EXPECT_EQ(builder.SqlFormula().Text(), QStringLiteral("  (F_PAT_NAME='Li')"));
  builder.ClearAll();
  EXPECT_TRUE(builder.SqlFormula().IsEmpty());
  EXPECT_TRUE(builder.DisplayFormula().isEmpty());
}

// The built formula is passed in as the starting condition. The modality "CT  " is trimmed. A
// separator in any dialog field still refuses the condition when a formula is given.
TEST(DialogConditions, StartWithTheFormulaAndKeepTheSaveFlag) {
  FormulaBuilder builder(Items());
  builder.ChooseItem(0);
  builder.ChooseOperator(QStringLiteral("Like"));
  builder.SetValue(QStringLiteral("Li"));
  ASSERT_TRUE(builder.Finish());
  ConditionDialogInput input;
  input.modality = QStringLiteral("CT  ");
  input.saveCondition = true;
  const BuiltCondition built = BuildDialogCondition(input, builder.SqlFormula());
  // The formula is bracketed, so an OR inside it stays inside it.
  EXPECT_EQ(built.sql.Text(),
            QStringLiteral("(  (F_PAT_NAME LIKE '%Li%')) AND (F_MODALITY = 'CT')"));
  // With no other field entered, the formula comes back as it is, without the extra brackets.
  EXPECT_EQ(BuildDialogCondition({}, builder.SqlFormula()).sql.Text(),
            QStringLiteral("  (F_PAT_NAME LIKE '%Li%')"));
  EXPECT_TRUE(built.saveFlag);
  input.studyPlace = QStringLiteral("x;~;y");
  EXPECT_TRUE(BuildDialogCondition(input).Refused());
}

}  // namespace
}  // namespace tolmar::archive
