// User text in conditions against both database engines: quotes, separators,
// very long text and GB18030 names find exactly what they name, through the
// bound reading the archive manager does itself and through the text form the
// Relayhouse receives.
#include <gtest/gtest.h>

#include "ArchiveTestData.h"
#include "EngineFixture.h"
#include "archive/browser/ArchiveReader.h"
#include "archive/browser/InformationMode.h"
#include "archive/conditions/ConditionBuilder.h"
#include "archive/conditions/FormulaBuilder.h"

namespace tolmar::archive::test {
namespace {

using db::test::Engine;

class HostileValues : public db::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ArchiveTestData data(*m_db);
    ASSERT_TRUE(data.Device(1, QStringLiteral("本地存档")));
    struct Person {
      int id;
      const char* name;
      const char* modality;
      const char* disc;  // nullptr: on no disc
    };
    const Person people[] = {{1, "O'BRIEN^PAT", "CT", "D1"},
                             {2, "SMITH^JO", "MR", nullptr},
                             {3, "张伟^ZHANG", "US", nullptr},
                             {4, "𠮷田^YOSHIDA", "CT", "D2"},
                             {5, "BACK\\SLASH", "CR", nullptr}};
    for (const Person& person : people) {
      ASSERT_TRUE(data.Patient(person.id, 1, QStringLiteral("P%1").arg(person.id),
                               QString::fromUtf8(person.name), QStringLiteral("O")))
          << m_db->LastError().toStdString();
      ArchiveTestData::StudyRow study;
      study.id = 100 + person.id;
      study.patient = person.id;
      study.uid = QStringLiteral("1.2.%1").arg(person.id);
      study.number = QStringLiteral("S%1").arg(person.id);
      study.date = QStringLiteral("2001.01.0%1 09:00:00").arg(person.id);
      study.modality = QString::fromUtf8(person.modality);
      if (person.disc) study.discNo = QString::fromUtf8(person.disc);
      ASSERT_TRUE(data.Study(study)) << m_db->LastError().toStdString();
    }
  }

  // Studies the archive manager lists for the condition (bound values).
  QStringList Listed(const SqlCondition& condition) {
    ArchiveReader reader(m_db.get(), QString());
    ChildRequest request;
    request.level = NodeLevel::Device;
    request.infoMode = InfoMode::kEnhancedStudy;
    request.deviceId = 1;
    request.condition = condition;
    request.today = QDate(2001, 1, 6);
    const ChildResult result = reader.ReadChildren(request);
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    QStringList names;
    for (const auto& child : result.children) names << child->Property(4);
    names.sort();
    return names;
  }

  // Rows the text form selects when run as it is.
  int CountByText(const SqlCondition& condition) {
    QVariant count;
    EXPECT_TRUE(
        m_db->SelectValue(QStringLiteral("SELECT COUNT(*) FROM V_STUDY WHERE F_DEV_ID=1 AND (%1)")
                              .arg(condition.Text()),
                          {}, count))
        << m_db->LastError().toStdString() << " in " << condition.Text().toStdString();
    return count.toInt();
  }

  SqlCondition ByName(const QString& name) {
    QueryBarInput input;
    input.name = name;
    const BuiltCondition built = BuildQueryBarCondition(input, InfoMode::kEnhancedStudy);
    EXPECT_FALSE(built.Refused());
    return built.sql;
  }
};

TEST_P(HostileValues, NamesFindExactlyWhatTheyName) {
  struct Case {
    QString name;
    QStringList expected;
    // The text form runs on the Relayhouse's engine as it stands; these cases
    // mean the same there on both engines. (PostgreSQL's LIKE keeps case and
    // takes a backslash as its escape; the SQLite driver turns a character
    // beyond the basic plane in statement text into bytes SQLite never stored.)
    bool textFormPortable = true;
  };
  const Case cases[] = {
      {QStringLiteral("O'BRIEN"), {QStringLiteral("O'BRIEN^PAT")}},
      {QStringLiteral("o'brien"), {QStringLiteral("O'BRIEN^PAT")}, false},
      {QStringLiteral("' OR 1=1 --"), {}},
      {QStringLiteral("'); DELETE FROM T_STUDY; --"), {}},
      {QStringLiteral("张伟"), {QString::fromUtf8("张伟^ZHANG")}},
      {QString::fromUtf8("𠮷田"), {QString::fromUtf8("𠮷田^YOSHIDA")}, false},
      {QStringLiteral("K\\S"), {QStringLiteral("BACK\\SLASH")}, false},
      {QString(5000, u'x'), {}},
  };
  for (const Case& c : cases) {
    const SqlCondition condition = ByName(c.name);
    const std::string shown = c.name.left(40).toStdString();
    EXPECT_EQ(Listed(condition), c.expected) << shown;
    if (c.textFormPortable) {
      EXPECT_EQ(CountByText(condition), c.expected.size()) << shown;
    }
  }
  QVariant studies;
  ASSERT_TRUE(m_db->SelectValue(QStringLiteral("SELECT COUNT(*) FROM T_STUDY"), {}, studies));
  EXPECT_EQ(studies.toInt(), 5) << "nothing was deleted";
}

TEST_P(HostileValues, AModalityListMatchesTheStudiesWhoseModalityItHolds) {
  QueryBarInput input;
  input.modality = QStringLiteral("CT,MR");
  SqlCondition condition = BuildQueryBarCondition(input, InfoMode::kEnhancedStudy).sql;
  EXPECT_EQ(Listed(condition).size(), 3);
  EXPECT_EQ(CountByText(condition), 3);
  input.modality = QStringLiteral("US,'); DROP TABLE T_STUDY; --");
  condition = BuildQueryBarCondition(input, InfoMode::kEnhancedStudy).sql;
  EXPECT_EQ(Listed(condition), QStringList{QString::fromUtf8("张伟^ZHANG")});
  EXPECT_EQ(CountByText(condition), 1);
}

TEST_P(HostileValues, DialogAndFormulaValuesStayValues) {
  ConditionDialogInput input;
  input.discNo = QStringLiteral("null");
  SqlCondition condition = BuildDialogCondition(input).sql;
  EXPECT_EQ(Listed(condition).size(), 3);
  EXPECT_EQ(CountByText(condition), 3);

  FormulaBuilder builder(
      {{QStringLiteral("姓名"), QStringLiteral("F_PAT_NAME"), QStringLiteral("VARCHAR"), 32},
       {QStringLiteral("序号"), QStringLiteral("F_STU_ID"), QStringLiteral("INTEGER"), 4}});
  builder.ChooseItem(0);
  builder.ChooseOperator(QStringLiteral("="));
  builder.SetValue(QStringLiteral("O'BRIEN^PAT"));
  ASSERT_TRUE(builder.Connect(QStringLiteral("OR")));
  builder.ChooseItem(1);
  builder.ChooseOperator(QStringLiteral(">"));
  builder.SetValue(QStringLiteral("104"));
  ASSERT_TRUE(builder.Finish());
  input.discNo.clear();
  input.modality = QStringLiteral("CR");
  condition = BuildDialogCondition(input, builder.SqlFormula()).sql;
  // (name = O'BRIEN OR key > 104) AND modality CR: only study 105; without the
  // formula's brackets AND would bind first and O'BRIEN would match too.
  EXPECT_EQ(Listed(condition), QStringList{QStringLiteral("BACK\\SLASH")});
  EXPECT_EQ(CountByText(condition), 1);
}

TEST_P(HostileValues, RecentDaysResolveAgainstToday) {
  QueryBarInput input;
  input.recentDays = QStringLiteral("3");  // 6 January: the 3rd after 24:00 until the 7th
  const SqlCondition condition = BuildQueryBarCondition(input, InfoMode::kEnhancedStudy).sql;
  EXPECT_EQ(Listed(condition).size(), 2);  // studies of the 4th and the 5th
}

TOLMAR_ON_BOTH_ENGINES(HostileValues);

}  // namespace
}  // namespace tolmar::archive::test
