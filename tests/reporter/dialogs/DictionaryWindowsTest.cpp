// The report writer's dictionary windows on the test database, without a
// display: the formats dialog's export and import round trip, the template
// tab (protocol number, apply modes, saving), the phrase bar, the settings
// page and the term-table tabs that follow the report's columns.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "ReporterTestSupport.h"
#include "reporter/document/CReporterDoc.h"
#include "reporter/document/ReportCommands.h"
#include "reporter/format/DefaultFormats.h"
#include "reporter/format/FormatTemplateFile.h"
#include "reporter/page/CReportPage.h"
#include "reporter/page/ReportFields.h"
#include "reporter/templates/DemoDictionaries.h"
#include "reporter/templates/TermTables.h"
#include "reporter/ui/FormatDialog.h"
#include "reporter/ui/MainFrame.h"
#include "reporter/ui/PageWidget.h"
#include "reporter/ui/PhraseWidgets.h"
#include "reporter/ui/PlaceTree.h"
#include "reporter/ui/ReportDictionaries.h"
#include "reporter/ui/TemplateDialogs.h"
#include "reporter/ui/TemplatePage.h"
#include "reporter/ui/TermTablePage.h"
#include "suite/Gb18030.h"
#include "suite/ProfileStore.h"
#include "suite/SuiteStrings.h"

namespace tolmar::reporter {
namespace {

// Message boxes answered Yes and remembered.
class RecordingPrompts : public ReporterPrompts {
 public:
  // Records each message as "id text", and the tests compare these strings exactly.
  void ShowMessage(int id, const QString& text) override { shown << QStringLiteral("%1 %2").arg(id).arg(text); }
  // Records each question's id and answers Yes to every one.
  Answer Ask(int id, const QString& /*text*/, bool /*withCancel*/) override {
    asked << id;
    return Answer::Yes;
  }
  QStringList shown;
  QList<int> asked;
};

// A 500 by 400 page of four items: an edit for column 25, two edits with style 4 for columns 108
// and 109, and a combox also bound to column 109, which is Items()[3] in the term-tab test.
const char* const kPageFormat =
    "pagesize(500,400)"
    "edit(itemsize(0,0,300,20)columnid(25))"
    "edit(itemsize(0,30,400,130)columnid(108)style(4))"
    "edit(itemsize(0,140,400,240)columnid(109)style(4))"
    "combox(itemsize(0,250,200,270)columnid(109))";

class DictionaryWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shared test database must start empty; the two term tables are dropped before seeding,
    // so every test begins from the demo dictionaries.
    auto& database = test::ReporterTestDatabase::Instance();
    m_db = database.Db();
    ASSERT_NE(m_db, nullptr) << database.Reason().toStdString();
    ASSERT_TRUE(database.Empty());
    for (const char* table : {"T_TERM_PLACE", "T_TERM_DIAG"})
      ASSERT_TRUE(m_db->ExecuteSQL(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table))));
    QString error;
    ASSERT_TRUE(SeedDemoDictionaries(*m_db, nullptr, &error)) << error.toStdString();
    ASSERT_TRUE(m_pacs.Open(QStringLiteral("ODBC;DSN=Pacs")));
    ASSERT_TRUE(m_terms.Load(m_pacs, &error)) << error.toStdString();
    ASSERT_TRUE(m_folder.isValid());

    // Study columns 20, 56 and 25 get 42, CT and 胸部, so the report's place starts as the chest.
    db::STUDY_RECORD study;
    study.SetColumn(20, "42");
    study.SetColumn(56, "CT");
    study.SetColumn(25, "胸部");
    db::REPORT_RECORD report;
    report.F_RPT_WRITER = "wang";
    report.F_MEMO_SPARE[0] = "原有所见";
    ASSERT_TRUE(m_doc.SetUpData(QStringLiteral("MODIFY REPORT"), {}, study, report));
    // The lists must exist before the page is built, because the environment hands the page a
    // pointer to them; the frame is built last, over the page.
    m_lists = std::make_unique<TermTableLists>(m_terms, [this] { return &m_pacs; });
    PageEnvironment environment;
    environment.lists = m_lists.get();
    environment.programFolder = m_folder.path();
    m_page = std::make_unique<CReportPage>(environment);
    ASSERT_TRUE(m_page->Build(QString::fromLatin1(kPageFormat), &m_doc));
    m_frame = std::make_unique<MainFrame>(m_doc, *m_page, environment, suite::ReporterStrings());

    // The context gathers what the dictionary windows read; database and pacs are functions that
    // return the fixture's connections.
    m_context.database = [this] { return m_db; };
    m_context.pacs = [this] { return &m_pacs; };
    m_context.document = &m_doc;
    m_context.page = m_page.get();
    m_context.pageWidget = &m_frame->Page();
    m_context.profile = &m_profile;
    m_context.strings = &suite::ReporterStrings();
    m_context.prompts = &m_prompts;
    m_context.termTables = &m_terms;
    m_context.programFolder = m_folder.path();
    // LoadTemplFlag 1 makes applying a template ask for the mode; the template test switches to 2
    // to add without asking.
    m_profile.WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("LoadTemplFlag"), 1);
  }

  void TearDown() override {
    // The frame was built over the page, so it is destroyed first.
    m_frame.reset();
    m_page.reset();
  }

  QStringList Texts(const QListWidget& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i) texts << list.item(i)->text();
    return texts;
  }

  db::DbConnection* m_db = nullptr;
  db::DbConnection m_pacs;
  TermTables m_terms;
  std::unique_ptr<TermTableLists> m_lists;
  QTemporaryDir m_folder;
  // The user's third value is later widened with 0x10000, which lets Choose through.
  CReporterDoc m_doc{ReportUser{QStringLiteral("wang"), 3, 0x40, 0, 0}};
  std::unique_ptr<CReportPage> m_page;
  std::unique_ptr<MainFrame> m_frame;
  suite::ProfileStore m_profile{QStringLiteral("Reporter")};
  RecordingPrompts m_prompts;
  DictionaryContext m_context;
};

TEST_F(DictionaryWindows, AFormatExportedImportedAndAddedComesBackByteForByte) {
  ASSERT_TRUE(SeedDefaultFormats(*m_db));
  FormatDialog dialog(m_context);
  // The dialog opens on modality 1 and lists the one seeded format.
  ASSERT_EQ(dialog.Modality(), 1);
  ASSERT_EQ(dialog.List().count(), 1);
  dialog.List().setCurrentRow(0);
  const QString stored = dialog.TextBox().toPlainText();
  ASSERT_FALSE(stored.isEmpty());
  QString answer;
  // The same answer serves both export and import, whatever the bool asks.
  dialog.SetFileQuestion([&](bool) { return answer; });

  answer = m_folder.filePath(QStringLiteral("a.txt"));
  ASSERT_TRUE(dialog.Export());
  QFile exported(answer);
  ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
  const QByteArray first = exported.readAll();
  EXPECT_EQ(first, stored.toUtf8());  // the format text unchanged

  dialog.TextBox().clear();
  ASSERT_TRUE(dialog.Import());
  EXPECT_EQ(dialog.TextBox().toPlainText(), stored);
  dialog.NameBox().setText(QStringLiteral("导入的格式"));
  // The added format becomes the current row, and its text ends with the new name.
  ASSERT_TRUE(dialog.AddFormat());
  ASSERT_EQ(dialog.List().count(), 2);
  EXPECT_TRUE(dialog.List().currentItem()->text().endsWith(QStringLiteral("导入的格式")));
  // The new format's id is kept in the item's UserRole data; after Choose it must equal the
  // document's format id.
  const int32_t added = dialog.List().currentItem()->data(Qt::UserRole).toInt();
  answer = m_folder.filePath(QStringLiteral("b.txt"));
  ASSERT_TRUE(dialog.Export());
  QFile again(answer);
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  // Exporting the added copy gives exactly the bytes of the first export, which closes the round
  // trip.
  EXPECT_EQ(again.readAll(), first);
  // The program folder's "REPTEMPL.DB" has it at once.
  FormatRecord cached;
  ASSERT_EQ(FormatTemplateFile::FindInFile(m_folder.filePath(QStringLiteral("REPTEMPL.DB")), added, cached),
            FormatTemplateFile::Lookup::Found);
  EXPECT_EQ(cached.text, stored);

  // A file written in code page 936 reads as what it says.
  answer = m_folder.filePath(QStringLiteral("gbk.txt"));
  QFile gbk(answer);
  ASSERT_TRUE(gbk.open(QIODevice::WriteOnly));
  // The file is written in GB18030, and Import must decode it back to the same text.
  gbk.write(suite::ToGb18030(QStringLiteral("pagesize(300,200)title(胸部报告)")));
  gbk.close();
  ASSERT_TRUE(dialog.Import());
  EXPECT_EQ(dialog.TextBox().toPlainText(), QStringLiteral("pagesize(300,200)title(胸部报告)"));
  // Too long a file is refused and the box keeps its text.
  answer = m_folder.filePath(QStringLiteral("big.txt"));
  QFile big(answer);
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  // 70000 bytes are refused with prompt 464, and the box keeps the text that the GB18030 import
  // left in it.
  big.write(QByteArray(70000, 'x'));
  big.close();
  EXPECT_FALSE(dialog.Import());
  EXPECT_EQ(dialog.TextBox().toPlainText(), QStringLiteral("pagesize(300,200)title(胸部报告)"));
  ASSERT_EQ(m_prompts.shown.size(), 1);
  EXPECT_TRUE(m_prompts.shown[0].startsWith(QStringLiteral("464 读取报告格式文件失败"))) << m_prompts.shown[0].toStdString();

  // "选择" makes the chosen stored format the report's, for a user who may change it.
  dialog.List().setCurrentRow(1);
  m_prompts.shown.clear();
  // Without the 0x10000 right, Choose fails with prompt 153; once the right is granted, the page
  // is rebuilt from the chosen format.
  EXPECT_FALSE(dialog.Choose());
  EXPECT_EQ(m_prompts.shown, QStringList{QStringLiteral("153 对不起，您没有权限进行此项操作！")});
  m_doc.SetUser(ReportUser{QStringLiteral("wang"), 3, 0x40 | 0x10000, 0, 0});
  ASSERT_TRUE(dialog.Choose());
  EXPECT_EQ(m_doc.FormatId(), added);
  EXPECT_FALSE(m_page->Title().isEmpty());  // built anew from the chosen format, which has a title
}

TEST_F(DictionaryWindows, TheTemplateTabAppliesByNumberAndAsksOnlyWhenSetToAsk) {
  TemplatePage tab(m_context);
  // After Reload the chest place is current, shown with its number padded, and its two templates
  // are listed.
  tab.Reload();
  ASSERT_TRUE(tab.Places().currentItem());
  EXPECT_EQ(tab.Places().currentItem()->text(0), QStringLiteral("    1 胸部"));
  EXPECT_EQ(Texts(tab.List()), (QStringList{QStringLiteral("胸部CT平扫 正常"), QStringLiteral("肺炎")}));

  int asked = 0;
  // Counts the mode questions and answers Replace to each.
  tab.SetModeQuestion([&] {
    ++asked;
    return std::optional<ApplyMode>(ApplyMode::Replace);
  });
  // Template 3 is the head CT: typed into the number box, Enter applies it.
  QTest::keyClicks(&tab.NumberBox(), QStringLiteral("3"));
  QTest::keyClick(&tab.NumberBox(), Qt::Key_Return);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(m_doc.GetColumn(108).startsWith(QStringLiteral("脑实质内未见异常密度影")));
  EXPECT_EQ(m_doc.GetColumn(109), QStringLiteral("颅脑CT平扫未见明显异常。"));

  // With flag 2, template 1 is added to the present impression without a question, so the two
  // texts are joined.
  m_profile.WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("LoadTemplFlag"), 2);
  ASSERT_TRUE(tab.Apply(1));
  EXPECT_EQ(asked, 1);  // add, without asking
  EXPECT_EQ(m_doc.GetColumn(109), QStringLiteral("颅脑CT平扫未见明显异常。胸部CT平扫未见明显异常。"));

  // An unknown number applies nothing and shows prompt 459 with that number.
  EXPECT_FALSE(tab.Apply(99));
  EXPECT_EQ(m_prompts.shown, QStringList{QStringLiteral("459 模板“99”没有找到！")});
}

TEST_F(DictionaryWindows, SavingThePageAsAPersonalTemplateNeedsAPlaceAndSharingTheRight) {
  TemplatePage tab(m_context);
  tab.Reload();
  // The name question starts with an empty name and is answered with a name and number 0.
  tab.SetNameQuestion([](QString& name, int32_t& number, bool) {
    EXPECT_TRUE(name.isEmpty());  // the page has no impression column 110
    name = QStringLiteral("我的胸部模板");
    number = 0;
    return true;
  });
  // A shared save (true) is refused with prompt 153 for this user; the personal save that follows
  // succeeds and appears in the list.
  EXPECT_FALSE(tab.SaveAs(true));
  EXPECT_EQ(m_prompts.shown, QStringList{QStringLiteral("153 对不起，您没有权限进行此项操作！")});
  ASSERT_TRUE(tab.SaveAs(false));
  EXPECT_TRUE(Texts(tab.List()).contains(QStringLiteral("我的胸部模板")));
  // A modality node is no place to file a template in.
  tab.Places().setCurrentItem(tab.Places().topLevelItem(0));
  m_prompts.shown.clear();
  EXPECT_FALSE(tab.SaveAs(false));
  EXPECT_EQ(m_prompts.shown, QStringList{QStringLiteral("458 请先在部位中选择一个检查部位！")});
}

TEST_F(DictionaryWindows, ThePhraseBarListsByAbbreviationAndHandsOnTheFirst) {
  PhraseBar bar(m_context);
  bar.Reload();
  QSignalSpy inserts(&bar, &PhraseBar::InsertRequested);
  // Typing "wj" lists the two phrases with that abbreviation, and Return emits InsertRequested
  // once, carrying the first of them.
  QTest::keyClicks(&bar.Abbreviation(), QStringLiteral("wj"));
  EXPECT_EQ(Texts(bar.List()), (QStringList{QStringLiteral("未见胸腔积液"), QStringLiteral("未见明显异常")}));
  QTest::keyClick(&bar.Abbreviation(), Qt::Key_Return);
  ASSERT_EQ(inserts.count(), 1);
  EXPECT_EQ(inserts[0][0].toString(), QStringLiteral("未见胸腔积液"));
}

TEST_F(DictionaryWindows, TheSettingsPageWritesTheApplyModeAndTheRequestForm) {
  SettingsPage page(m_context);
  // The page has three radio buttons and one checkbox; the second button plus the checked box make
  // accept write LoadTemplFlag 3 and AutoRegTable 1.
  auto buttons = page.findChildren<QRadioButton*>();
  ASSERT_EQ(buttons.size(), 3);
  buttons[1]->setChecked(true);  // 默认为替换
  page.findChild<QCheckBox*>()->setChecked(true);
  page.accept();
  EXPECT_EQ(m_profile.GetProfileInt(QStringLiteral("Settings"), QStringLiteral("LoadTemplFlag"), 0), 3);
  EXPECT_EQ(m_profile.GetProfileInt(QStringLiteral("Settings"), QStringLiteral("AutoRegTable"), 0), 1);
}

TEST_F(DictionaryWindows, TermTabsFollowThePlaceAndHandTheirTermsToTheReport) {
  ReportDictionaries dictionaries(m_context, *m_frame);
  // There are three tabs with the template tab first, and two term-table pages, of which the
  // second holds all 8 diagnoses before any place narrows them.
  ASSERT_EQ(dictionaries.Tabs().count(), 3);
  EXPECT_EQ(dictionaries.Tabs().tabText(0), QStringLiteral("报告模板"));
  ASSERT_EQ(dictionaries.TermPages().size(), 2U);
  TermTablePage* diagnoses = dictionaries.TermPages()[1];
  EXPECT_EQ(diagnoses->List().count(), 8);
  // The place field is left with 头颅: the diagnoses narrow to the head's.
  emit m_frame->Page().ColumnValueChanged(25, QStringLiteral("头颅"));
  EXPECT_EQ(Texts(diagnoses->List()),
            (QStringList{QStringLiteral("颅脑未见明显异常。"), QStringLiteral("腔隙性脑梗死。")}));
  // The report's own list of that table narrows too.
  const auto* combo = static_cast<const CReportCombox*>(m_page->Items()[3].get());
  EXPECT_EQ(combo->Texts().size(), 2);
  // The focus on the impression brings its table to the front.
  emit m_frame->Page().CurrentColumnChanged(109);
  EXPECT_EQ(dictionaries.Tabs().currentWidget(), diagnoses);
  // A double-click puts the term at the impression's cursor.
  emit diagnoses->TermChosen(109, QStringLiteral("腔隙性脑梗死。"));
  EXPECT_EQ(m_doc.GetColumn(109), QStringLiteral("腔隙性脑梗死。"));
}

}  // namespace
}  // namespace tolmar::reporter

int main(int argc, char** argv) {
  // The offscreen platform lets the widgets be built without a display, and the XDG folders point
  // into a temporary directory that lives until main returns, so files written to the standard
  // configuration and data locations go there.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
  qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
  // The dialogs are widgets, so a full QApplication is needed rather than a core one.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
