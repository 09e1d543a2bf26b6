// Report templates: the lists a user sees by modality, place and owner, the
// place tree, saving, changing and deleting templates under the rights, each
// in one transaction, and applying a template to the page in either mode.
#include <gtest/gtest.h>

#include <set>

#include "ReporterTestSupport.h"
#include "reporter/document/CReporterDoc.h"
#include "reporter/document/CurrentUser.h"
#include "reporter/page/CReportPage.h"
#include "reporter/templates/ReportTemplates.h"
#include "reporter/templates/TemplateApply.h"
#include "suite/ProfileStore.h"

namespace tolmar::reporter {
namespace {

// The write right that every test user holds. The same value appears as a raw 0x40 in the T_USER
// rows of the rights test.
constexpr uint32_t kWrite = 0x40;

// memos[0] carries the findings (column 108) and memos[2] the impression (column 110), as
// BodyFromPage's results below confirm.
TemplateBody Body(const QString& findings, const QString& impression = {}) {
  TemplateBody body;
  body.memos[0] = findings;
  body.memos[2] = impression;
  return body;
}

class Templates : public ::testing::Test {
 protected:
  // Every test starts from emptied tables plus this fixed place tree. An assertion failing here
  // ends the test before its body runs.
  void SetUp() override {
    auto& database = test::ReporterTestDatabase::Instance();
    m_db = database.Db();
    ASSERT_NE(m_db, nullptr) << database.Reason().toStdString();
    ASSERT_TRUE(database.Empty());
    // CT (1): chest with lung and mediastinum below it, head; MR (2): head.
    // "0_1" would match "011" if its "_" reached LIKE as a wildcard.
    const struct {
      const char* code;
      int modality;
      const char* name;
      int order;
    } places[] = {{"001", 1, "胸部", 1},     {"001001", 1, "肺", 2},  {"001002", 1, "纵隔", 1},
                  {"001001001", 1, "肺门", 1}, {"002", 1, "头颅", 2}, {"101", 2, "头颅", 1},
                  {"0_1", 1, "下划线", 9},     {"011", 1, "其他", 8}};
    for (const auto& place : places) {
      ASSERT_TRUE(m_db->ExecuteSQL(
          QStringLiteral("INSERT INTO T_RPT_PLACE_NAME (F_PLACE_ID,F_MODALITY_ID,F_PLACE_NAME,F_DICT_ORDER) "
                         "VALUES (?,?,?,?)"),
          {QString::fromLatin1(place.code), place.modality, QString::fromUtf8(place.name), place.order}))
          << m_db->LastError().toStdString();
    }
  }

  // The body's findings are the name plus " 所见", which later tests read back. Failure is only an
  // EXPECT, so the test goes on with whatever id the failed result holds.
  int32_t Add(const ReportUser& user, bool shared, const char* place, const QString& name,
              int32_t number = 0) {
    TemplateStore store(*m_db);
    const auto result =
        store.Add(user, shared, QString::fromLatin1(place), name, number, Body(name + QStringLiteral(" 所见")));
    EXPECT_TRUE(result.Ok()) << result.error.toStdString();
    return result.id;
  }

  // Names come back in List's order, and the cases compare whole lists, so the order is checked as
  // well as the contents.
  QStringList Names(int32_t user, int32_t modality, const char* place) {
    TemplateStore store(*m_db);
    std::vector<TemplateEntry> entries;
    QString error;
    EXPECT_TRUE(store.List(user, modality, QString::fromLatin1(place), entries, &error))
        << error.toStdString();
    QStringList names;
    for (const auto& entry : entries) names << entry.name;
    return names;
  }

  // Answers 0 if the query fails, after recording the failure.
  int Count(const QString& sql) {
    QVariant value;
    EXPECT_TRUE(m_db->SelectValue(sql, {}, value)) << m_db->LastError().toStdString();
    return value.toInt();
  }

  db::DbConnection* m_db = nullptr;
  // m_keeper (id 7) holds Right::kSharedTemplates and m_other (id 8) does not; the case table
  // below repeats these ids as raw numbers.
  ReportUser m_keeper{QStringLiteral("li"), 7, kWrite, 0, Right::kSharedTemplates};
  ReportUser m_other{QStringLiteral("zhao"), 8, kWrite, 0, 0};
};

// Expected lists: at "001", m_keeper sees the shared chest template and his own lung one below it,
// but not m_other's. An empty place lists the whole modality. "0_1" finds nothing even though
// "011" has a template.
TEST_F(Templates, AUserSeesHisOwnAndTheSharedTemplatesOfAPlaceAndBelowIt) {
  Add(m_keeper, true, "001", QStringLiteral("胸部共享"));
  Add(m_keeper, false, "001001", QStringLiteral("肺 李的"));
  Add(m_other, false, "001", QStringLiteral("胸部 赵的"));
  Add(m_keeper, true, "002", QStringLiteral("头颅共享"));
  Add(m_keeper, true, "101", QStringLiteral("MR头颅"));
  Add(m_keeper, true, "011", QStringLiteral("其他共享"));

  const struct {
    const char* name;
    int32_t user;
    int32_t modality;
    const char* place;
    QStringList expected;
  } cases[] = {
      {"chest for li", 7, 1, "001", {QStringLiteral("胸部共享"), QStringLiteral("肺 李的")}},
      {"chest for zhao", 8, 1, "001", {QStringLiteral("胸部共享"), QStringLiteral("胸部 赵的")}},
      {"lung only", 7, 1, "001001", {QStringLiteral("肺 李的")}},
      {"lung for zhao", 8, 1, "001001", {}},
      {"all of CT for li", 7, 1, "",
       {QStringLiteral("胸部共享"), QStringLiteral("肺 李的"), QStringLiteral("头颅共享"),
        QStringLiteral("其他共享")}},
      {"MR", 7, 2, "", {QStringLiteral("MR头颅")}},
      {"underscore is no wildcard", 7, 1, "0_1", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Names(c.user, c.modality, c.place), c.expected);
  }
}

// The expected labels show the form: code, a space, then PlaceLabel, e.g. "001" and "    1 胸部".
// Top places come by order 1, 2, 8, 9, whatever their codes.
TEST_F(Templates, ThePlaceTreeListsOneLevelAtATimeInDisplayOrder) {
  std::vector<PlaceNode> places;
  ASSERT_TRUE(TopPlaces(*m_db, 1, places));
  QStringList labels;
  for (const auto& place : places) labels << place.code + u' ' + PlaceLabel(place);
  EXPECT_EQ(labels, (QStringList{QStringLiteral("001     1 胸部"), QStringLiteral("002     2 头颅"),
                                 QStringLiteral("011     8 其他"), QStringLiteral("0_1     9 下划线")}));
  ASSERT_TRUE(ChildPlaces(*m_db, QStringLiteral("001"), places));
  labels.clear();
  for (const auto& place : places) labels << place.code;
  // Children only, by order: no grandchild, nothing of "0_1".
  EXPECT_EQ(labels, (QStringList{QStringLiteral("001002"), QStringLiteral("001001")}));
  ASSERT_TRUE(ChildPlaces(*m_db, QStringLiteral("0_1"), places));
  EXPECT_TRUE(places.empty());
  std::optional<PlaceNode> head;
  ASSERT_TRUE(FindPlaceByName(*m_db, 2, QStringLiteral("头颅"), head));
  ASSERT_TRUE(head);
  EXPECT_EQ(head->code, QStringLiteral("101"));
}

// Number 5 is taken by the first template, so the second add with 5 is refused.
TEST_F(Templates, AProtocolNumberIsTakenOnceAndAllocationSkipsNumbersUsersChose) {
  TemplateStore store(*m_db);
  auto first = store.Add(m_keeper, false, QStringLiteral("001"), QStringLiteral("五号"), 5, Body(QStringLiteral("a")));
  ASSERT_TRUE(first.Ok()) << first.error.toStdString();
  EXPECT_EQ(first.id, 5);
  auto second = store.Add(m_keeper, false, QStringLiteral("001"), QStringLiteral("又五号"), 5, Body(QStringLiteral("b")));
  EXPECT_EQ(second.outcome, TemplateStore::Outcome::NumberTaken);
  // The refused template left no body behind.
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_REPORT WHERE F_STU_ID=0")), 1);
  // The counter hands out 1 first; 1 is taken now, so a user choosing it
  // makes the next allocation move on.
  ASSERT_TRUE(store.Add(m_keeper, false, QStringLiteral("001"), QStringLiteral("一号"), 1, Body({})).Ok());
  const auto automatic = store.Add(m_keeper, false, QStringLiteral("001"), QStringLiteral("自动"), 0, Body({}));
  ASSERT_TRUE(automatic.Ok());
  // The counter would hand out 1, but a user already took it, so the automatic add gets 2.
  EXPECT_EQ(automatic.id, 2);
  std::optional<TemplateEntry> read;
  ASSERT_TRUE(store.Read(2, m_keeper.id, read));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->order, 2);  // the order starts as the protocol number
}

// The name and texts hold quotes and SQL fragments. They must come back exactly as typed, which
// means they were not spliced into the SQL.
TEST_F(Templates, QuotesInNamesAndTextsAreStoredAsTyped) {
  TemplateStore store(*m_db);
  TemplateBody body;
  body.memos[0] = QStringLiteral("It's 'normal'; DROP TABLE T_REPORT; --");
  body.spares[6] = QStringLiteral("O'Brien");
  const auto added = store.Add(m_keeper, true, QStringLiteral("001"), QStringLiteral("医生's 模板"), 0, body);
  ASSERT_TRUE(added.Ok()) << added.error.toStdString();
  std::optional<TemplateEntry> read;
  // User 99 owns nothing, yet can read the template because it is shared.
  ASSERT_TRUE(store.Read(added.id, 99, read));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->name, QStringLiteral("医生's 模板"));
  EXPECT_EQ(read->body, body);
  EXPECT_EQ(read->modalityId, 1);
}

TEST_F(Templates, NamesAreCutToTheirFieldWithoutSplittingACharacter) {
  TemplateStore store(*m_db);
  // 1 + 26 x 2 bytes: the field holds 50, so 24 characters after the "A".
  const QString name = QStringLiteral("A") + QString(26, QChar(0x80BA));
  const auto added = store.Add(m_keeper, true, QStringLiteral("001"), name, 0, Body({}));
  ASSERT_TRUE(added.Ok());
  std::optional<TemplateEntry> read;
  ASSERT_TRUE(store.Read(added.id, 0, read));
  // The 25th and 26th characters are dropped whole rather than cut in half.
  EXPECT_EQ(read->name, QStringLiteral("A") + QString(24, QChar(0x80BA)));
}

// Each refused call runs as the array is built, in the order listed, and every one must answer
// NoRight. The reads below then show that the refused change left the shared template as it was.
TEST_F(Templates, SharedTemplatesNeedTheProgramRightAndPersonalOnesAnOwner) {
  TemplateStore store(*m_db);
  const int32_t shared = Add(m_keeper, true, "001", QStringLiteral("共享"));
  const int32_t own = Add(m_other, false, "001", QStringLiteral("赵的"));
  ReportUser nobody{QStringLiteral("guest"), 0, kWrite, 0, 0};
  const struct {
    const char* name;
    TemplateStore::Outcome outcome;
  } refused[] = {
      {"add shared", store.Add(m_other, true, QStringLiteral("001"), QStringLiteral("x"), 0, Body({})).outcome},
      {"add personal without an id", store.Add(nobody, false, QStringLiteral("001"), QStringLiteral("x"), 0, Body({})).outcome},
      {"change shared", store.Change(m_other, shared, QStringLiteral("改"), Body(QStringLiteral("改"))).outcome},
      {"delete shared", store.Delete(m_other, shared).outcome},
      {"change another's", store.Change(m_keeper, own, QStringLiteral("改"), Body({})).outcome},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.outcome, TemplateStore::Outcome::NoRight);
  }
  std::optional<TemplateEntry> read;
  ASSERT_TRUE(store.Read(shared, 0, read));
  EXPECT_EQ(read->name, QStringLiteral("共享"));
  EXPECT_EQ(read->body.memos[0], QStringLiteral("共享 所见"));

  ASSERT_TRUE(store.Change(m_other, own, QStringLiteral("赵的新名"), Body(QStringLiteral("新所见"))).Ok());
  ASSERT_TRUE(store.Read(own, m_other.id, read));
  EXPECT_EQ(read->name, QStringLiteral("赵的新名"));
  EXPECT_EQ(read->body.memos[0], QStringLiteral("新所见"));
  // Another user's own template is not his to open by number.
  ASSERT_TRUE(store.Read(own, m_keeper.id, read));
  EXPECT_FALSE(read);
  // m_keeper holds the right, so he may delete a shared template he did not create as a personal
  // one. One dictionary row and one body, those of m_other's template, remain.
  ASSERT_TRUE(store.Delete(m_keeper, shared).Ok());
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_RPT_TEMPL_DICT")), 1);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_REPORT WHERE F_STU_ID=0")), 1);
}

// Each trigger makes one of the two writes fail inside the transaction. The other write must then
// be rolled back: the failed add leaves only the kept template's body, and the failed delete keeps
// its dictionary row.
TEST_F(Templates, AddingAndDeletingTouchBothRowsOrNeither) {
  TemplateStore store(*m_db);
  const int32_t kept = Add(m_keeper, true, "001", QStringLiteral("留下"));
  ASSERT_TRUE(m_db->ExecuteSQL(QStringLiteral(
      "CREATE TRIGGER refuse_templates BEFORE INSERT ON T_RPT_TEMPL_DICT BEGIN SELECT RAISE(ABORT, 'no room'); END")));
  const auto failed = store.Add(m_keeper, true, QStringLiteral("001"), QStringLiteral("失败"), 0, Body(QStringLiteral("x")));
  EXPECT_EQ(failed.outcome, TemplateStore::Outcome::DatabaseError);
  EXPECT_TRUE(failed.error.contains(QStringLiteral("no room"))) << failed.error.toStdString();
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_REPORT WHERE F_STU_ID=0")), 1);
  ASSERT_TRUE(m_db->ExecuteSQL(QStringLiteral("DROP TRIGGER refuse_templates")));

  ASSERT_TRUE(m_db->ExecuteSQL(QStringLiteral(
      "CREATE TRIGGER keep_bodies BEFORE DELETE ON T_REPORT BEGIN SELECT RAISE(ABORT, 'locked'); END")));
  EXPECT_EQ(store.Delete(m_keeper, kept).outcome, TemplateStore::Outcome::DatabaseError);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_RPT_TEMPL_DICT")), 1);
  ASSERT_TRUE(m_db->ExecuteSQL(QStringLiteral("DROP TRIGGER keep_bodies")));
  // A study's report is never taken for a template body.
  ASSERT_TRUE(m_db->ExecuteSQL(QStringLiteral("UPDATE T_REPORT SET F_STU_ID=77")));
  ASSERT_TRUE(store.Delete(m_keeper, kept).Ok());
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM T_REPORT WHERE F_STU_ID=77")), 1);
}

TEST_F(Templates, TheRightToKeepSharedTemplatesComesWithTheUser) {
  // Reads the user's record by name from T_USER through ReadCurrentUser, as the program does at
  // start-up.
  const auto rights = [&](const char* name) { return ReadCurrentUser(m_db, QString::fromLatin1(name)).user; };
  // No user administration: the one user keeps them.
  EXPECT_TRUE(MayMaintain(rights("anyone"), 0));
  ASSERT_TRUE(m_db->ExecuteSQL(QStringLiteral(
      "INSERT INTO T_USER (F_USER_ID,F_USER_NAME,F_USER_SYS,F_USER_FLAG) VALUES (4,'keeper',0,?),(5,'writer',0,?)"),
                               {0x80040, 0x40}));
  EXPECT_TRUE(MayMaintain(rights("keeper"), 0));
  EXPECT_FALSE(MayMaintain(rights("writer"), 0));
  // The second argument is the template's owner id; a writer may keep his own template, id 5,
  // without the shared right.
  EXPECT_TRUE(MayMaintain(rights("writer"), 5));  // his own
  EXPECT_FALSE(MayMaintain(rights("stranger"), 0));
}

// The expected text shows the layout: a dashed line, then memos 1, 2, 4 and 3 with a dashed line
// between each. Only the filled short fields follow; memo 5 is not shown.
TEST(TemplatePreviewText, ShowsTheFindingsThenImpressionsAndTheFilledShortFields) {
  TemplateBody body;
  body.memos = {QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m3"), QStringLiteral("m4"),
                QStringLiteral("m5")};
  body.spares[1] = QStringLiteral("s2");
  const QString line = QStringLiteral("\r\n--------------\r\n");
  EXPECT_EQ(TemplatePreview(body), QStringLiteral("--------------\r\nm1") + line + "m2" + line + "m4" +
                                       line + "m3" + line + "s2");
}

// A report and a page with fields for the findings (108), the impression
// (110), a short field (98) and a list (99); column 109 and 111 have none.
struct ReportOnPage {
  CReporterDoc doc;
  CReportPage page;
  // The document's user is always "wang" (id 3); writer only sets the report's F_RPT_WRITER. A
  // different writer makes the document locked, as ALockedReportKeepsItsTexts relies on.
  explicit ReportOnPage(uint32_t rights = kWrite, const char* writer = "wang")
      : doc(ReportUser{QStringLiteral("wang"), 3, rights, 0, 0}) {
    db::STUDY_RECORD study;
    study.SetColumn(20, "42");
    db::REPORT_RECORD report;
    report.F_RPT_WRITER = writer;
    report.F_MEMO_SPARE[0] = "原有所见";
    report.F_MEMO_SPARE[1] = "原有109";
    report.F_MEMO_SPARE[2] = "原有诊断";
    EXPECT_TRUE(doc.SetUpData(QStringLiteral("MODIFY REPORT"), {}, study, report));
    // Controls exist only for columns 108, 110, 98 and 99, so a template text for 109 or 111 has
    // no control to go through.
    EXPECT_TRUE(page.Build(QStringLiteral("pagesize(400,300)"
                                          "edit(itemsize(0,0,300,40)columnid(108)style(4))"
                                          "edit(itemsize(0,50,300,90)columnid(110)style(4))"
                                          "edit(itemsize(0,100,100,120)columnid(98))"
                                          "combox(itemsize(0,130,100,150)columnid(99)data(1/平扫,2/增强))"),
                           &doc));
  }
};

// memos[2] and memos[4] are empty, to show that empty template texts leave the report alone.
// spares[1] is "2", a key from the combo box's data list.
TemplateBody FullBody() {
  TemplateBody body;
  body.memos = {QStringLiteral("模板所见"), QStringLiteral("模板109"), QString(), QStringLiteral("模板111"),
                QString()};
  body.spares[0] = QStringLiteral("短");
  body.spares[1] = QStringLiteral("2");
  return body;
}

// Replace writes only the template's filled texts, and only into columns that have a control on
// the page.
TEST(TemplateApplying, ReplaceSetsTheFilledTextsThroughThePageOnly) {
  ReportOnPage r;
  ApplyTemplate(r.page, r.doc, FullBody(), ApplyMode::Replace, ApplySource::TabPage);
  EXPECT_EQ(r.doc.GetColumn(108), QStringLiteral("模板所见"));
  EXPECT_EQ(r.doc.GetColumn(110), QStringLiteral("原有诊断"));  // the template's is empty
  EXPECT_EQ(r.doc.GetColumn(109), QStringLiteral("原有109"));   // no control on the page
  EXPECT_EQ(r.doc.GetColumn(111), QString());
  EXPECT_EQ(r.doc.GetColumn(98), QStringLiteral("短"));
  EXPECT_EQ(r.doc.GetColumn(99), QStringLiteral("2"));
  EXPECT_TRUE(r.doc.IsModified());
}

// Add appends with no separator, e.g. "原有所见" + "模板所见".
TEST(TemplateApplying, AddAppendsTheLongTextsTheSourceAdds) {
  TemplateBody body = FullBody();
  body.memos[2] = QStringLiteral("加诊断");
  {
    ReportOnPage r;
    ApplyTemplate(r.page, r.doc, body, ApplyMode::Add, ApplySource::TabPage);
    EXPECT_EQ(r.doc.GetColumn(108), QStringLiteral("原有所见模板所见"));
    EXPECT_EQ(r.doc.GetColumn(110), QStringLiteral("原有诊断加诊断"));
    EXPECT_EQ(r.doc.GetColumn(98), QString());  // short fields are not added
  }
  {
    ReportOnPage r;
    // From the template window, the findings are not appended but the impression is, so the two
    // sources differ only in column 108.
    ApplyTemplate(r.page, r.doc, body, ApplyMode::Add, ApplySource::TemplateWindow);
    EXPECT_EQ(r.doc.GetColumn(108), QStringLiteral("原有所见"));
    EXPECT_EQ(r.doc.GetColumn(110), QStringLiteral("原有诊断加诊断"));
  }
}

// The report's writer is not the document's user, so the document is locked. Applying must change
// no text and must not mark the document modified.
TEST(TemplateApplying, ALockedReportKeepsItsTexts) {
  ReportOnPage r(kWrite, "somebody else");
  ASSERT_TRUE(r.doc.IsLocked());
  ApplyTemplate(r.page, r.doc, FullBody(), ApplyMode::Replace, ApplySource::TabPage);
  EXPECT_EQ(r.doc.GetColumn(108), QStringLiteral("原有所见"));
  EXPECT_FALSE(r.doc.IsModified());
}

// The body is read from the page's controls, not the document, so column 109 stays empty although
// the report holds text for it.
TEST(TemplateApplying, APageSavedAsATemplateGivesItsFieldsAndNothingElse) {
  ReportOnPage r;
  const TemplateBody body = BodyFromPage(r.page);
  EXPECT_EQ(body.memos[0], QStringLiteral("原有所见"));
  EXPECT_EQ(body.memos[1], QString());  // 109 has no control
  EXPECT_EQ(body.memos[2], QStringLiteral("原有诊断"));
}

// A stored 7 reads back as Ask, and Replace is written as 3, so the file's numbers and the enum
// are mapped both ways.
TEST(ReporterSettingsValues, TheApplyModeAndRequestFormRoundTrip) {
  suite::ProfileStore profile(QStringLiteral("Reporter"));
  profile.WriteProfileString(QStringLiteral("Settings"), QStringLiteral("LoadTemplFlag"), QStringLiteral("7"));
  EXPECT_EQ(ReporterSettings::Read(profile).applyMode, ApplyMode::Ask);
  ReporterSettings settings;
  settings.applyMode = ApplyMode::Replace;
  settings.autoRequestForm = true;
  ASSERT_TRUE(settings.Write(profile));
  EXPECT_EQ(profile.GetProfileInt(QStringLiteral("Settings"), QStringLiteral("LoadTemplFlag"), 0), 3);
  const ReporterSettings read = ReporterSettings::Read(profile);
  EXPECT_EQ(read.applyMode, ApplyMode::Replace);
  EXPECT_TRUE(read.autoRequestForm);
}

}  // namespace
}  // namespace tolmar::reporter
