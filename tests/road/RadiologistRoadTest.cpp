// The road a radiologist takes, end to end, under a virtual X server on a
// private session bus: the archive manager starts on a fresh database (SQLite
// through ODBC, private home and XDG folders) holding the demo study; the
// study is chosen with the mouse and shown, the viewer opens on the start file
// the archive manager wrote and loads every image; the report is asked for,
// the report writer opens the study's report page from its start file, the
// findings are typed, stored and the window closed; the report is then found
// in the database (SQL through the same data source, by unixODBC's own isql)
// and in the archive manager's report list. Every step leaves a screenshot in
// test-artefacts/road/.
//
// The three programs run in this process, each through its application object
// as its main() runs it, so that real key and mouse events reach their
// windows: the archive manager's program starter hands the viewer and the
// report writer exactly the program and command line it would start.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <set>

#include "archive/browser/ArchiveNode.h"
#include "archive/browser/CStowmarkDoc.h"
#include "archive/browser/EntryListModel.h"
#include "archive/launch/ArchiveLauncher.h"
#include "archive/ui/CStowmarkApp.h"
#include "archive/ui/MainFrame.h"
#include "image/DicomImage.h"
#include "reporter/document/CReporterDoc.h"
#include "reporter/page/CReportPage.h"
#include "reporter/ui/CReporterApp.h"
#include "reporter/ui/MainFrame.h"
#include "reporter/ui/PageWidget.h"
#include "viewer/CPictoriumDoc.h"
#include "viewer/DisplayCell.h"
#include "viewer/ui/CPictoriumApp.h"
#include "viewer/ui/MainFrame.h"

namespace tolmar {
namespace {

const QString kProgramFolder = QStringLiteral(TOLMAR_PROGRAM_DIR "/");
const QString kArtefacts = QStringLiteral(TOLMAR_ARTEFACT_DIR);
// The grey-scale softcopy presentation state: applied to its image, never a cell.
const QString kPresentationStateClass = QStringLiteral("1.2.840.10008.5.1.4.1.1.11.1");

bool RunProgram(const QString& program, const QStringList& arguments, QString* output = nullptr,
                const QByteArray& input = {}) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForStarted(30000)) return false;
  if (!input.isEmpty()) process.write(input);
  process.closeWriteChannel();
  if (!process.waitForFinished(180000)) return false;
  if (output) *output = QString::fromUtf8(process.readAllStandardOutput());
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

template <class Condition>
bool WaitFor(Condition condition, int milliseconds = 60000) {
  QDeadlineTimer deadline(milliseconds);
  while (!condition() && !deadline.hasExpired()) QTest::qWait(20);
  return condition();
}

void Screenshot(QWidget& window, const char* name) {
  QDir().mkpath(kArtefacts);
  EXPECT_TRUE(window.grab().save(kArtefacts + u'/' + QLatin1String(name))) << "screenshot " << name;
}

// One DICOM element of a file as DCMTK reads it ("" when it has none).
QString ElementOf(const QString& file, const char* tag) {
  QString dump;
  if (!RunProgram(QStringLiteral("dcmdump"),
                  {QStringLiteral("-Un"), QStringLiteral("+P"), QLatin1String(tag), file}, &dump))
    return QString();
  const auto value = QRegularExpression(QStringLiteral("\\[([^\\]]*)\\]")).match(dump);
  return value.hasMatch() ? value.captured(1).trimmed() : QString();
}

// Keeps what the archive manager asks to start; the test then runs it.
class RecordingStarter : public archive::ProgramStarter {
 public:
  struct Request {
    QString program;
    QStringList arguments;
  };
  bool Start(const QString& program, const QStringList& arguments) override {
    if (!QFileInfo(program).isExecutable()) return false;
    requests.push_back({program, arguments});
    return true;
  }
  std::vector<Request> requests;
};

class RadiologistRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_home.isValid());
    for (const char* folder : {"home", "config", "data", "tmp"})
      ASSERT_TRUE(QDir(m_home.path()).mkpath(QLatin1String(folder)));
    qputenv("HOME", QFile::encodeName(m_home.filePath(QStringLiteral("home"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
    qputenv("TMPDIR", QFile::encodeName(m_home.filePath(QStringLiteral("tmp"))));
    // The embedded set-up: both data sources on one SQLite file.
    const QString ini = m_home.filePath(QStringLiteral("home/.odbc.ini"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const char* dsn : {"TolmarPacs", "Pacs"}) {
      file.write(QStringLiteral("[%1]\nDriver=SQLite3\nDatabase=%2\nTimeout=20000\n")
                     .arg(QLatin1String(dsn), m_home.filePath(QStringLiteral("data/tolmar.db")))
                     .toUtf8());
    }
    file.close();
    qputenv("ODBCINI", QFile::encodeName(ini));

    m_demo = m_home.filePath(QStringLiteral("data/demo"));
    const QString tolmar = kProgramFolder + QStringLiteral("tolmar");
    ASSERT_TRUE(RunProgram(tolmar, {QStringLiteral("make-demo"), m_demo, QStringLiteral("--slices"),
                                    QStringLiteral("4")}));
    ASSERT_TRUE(RunProgram(tolmar, {QStringLiteral("db"), QStringLiteral("init")}));
    ASSERT_TRUE(RunProgram(tolmar, {QStringLiteral("import"), m_demo}));
    QString studies;
    ASSERT_TRUE(RunProgram(tolmar, {QStringLiteral("db"), QStringLiteral("studies")}, &studies));
    const QStringList lines = studies.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << studies.toStdString();
    m_studyKey = lines.first().section(u'\t', 0, 0).toInt();
    ASSERT_GT(m_studyKey, 0) << studies.toStdString();
  }

  // Rows of an SQL query through the data source, by unixODBC's isql.
  QStringList Query(const QString& sql) {
    QString output;
    EXPECT_TRUE(RunProgram(QStringLiteral("isql"),
                           {QStringLiteral("TolmarPacs"), QStringLiteral("-b"),
                            QStringLiteral("-d|"), QStringLiteral("-q")},
                           &output, sql.toUtf8() + '\n'));
    QStringList rows;
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
      const QString row = line.trimmed();
      if (!row.isEmpty() && !row.startsWith(QStringLiteral("SQLRowCount"))) rows << row;
    }
    return rows;
  }

  QTemporaryDir m_home;
  QString m_demo;
  int m_studyKey = 0;
};

TEST_F(RadiologistRoad, ViewsTheStudyWritesItsReportAndFindsItStored) {
  // What the viewer must show: every image of the demo study (the presentation
  // state is applied, not shown), by SOP instance UID as DCMTK reads the files.
  std::set<std::string> expectedImages;
  QString studyUid;
  QDirIterator files(m_demo, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString file = files.next();
    if (ElementOf(file, "0008,0016") == kPresentationStateClass) continue;
    expectedImages.insert(ElementOf(file, "0008,0018").toStdString());
    if (studyUid.isEmpty()) studyUid = ElementOf(file, "0020,000d");
  }
  ASSERT_GE(expectedImages.size(), 8u);
  ASSERT_FALSE(studyUid.isEmpty());

  // 1. The archive manager starts on the fresh database: the demo study is the
  // first device's only entry.
  auto starterOwned = std::make_unique<RecordingStarter>();
  RecordingStarter& starter = *starterOwned;
  archive::ui::CStowmarkApp stowmark(kProgramFolder, QStringLiteral("Stowmark"));
  stowmark.UseProgramStarter(std::move(starterOwned));
  ASSERT_TRUE(stowmark.Start({}));
  archive::ui::MainFrame& archiveFrame = *stowmark.Frame();
  archiveFrame.resize(1200, 850);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&archiveFrame));
  ASSERT_TRUE(WaitFor([&] { return archiveFrame.ListModel().rowCount() == 1; }));
  Screenshot(archiveFrame, "1-stowmark-started.png");

  // 2. The study is chosen with the mouse; the lower pane lists its series.
  QTreeView* list = archiveFrame.ListView();
  const QRect row = list->visualRect(list->model()->index(0, 1));
  ASSERT_FALSE(row.isEmpty());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
  archive::ArchiveNode* study = archiveFrame.ListModel().EntryAt(0);
  ASSERT_NE(study, nullptr);
  ASSERT_TRUE(study->selected);
  ASSERT_TRUE(WaitFor([&] { return archiveFrame.LowerModel().rowCount() > 0; }));
  Screenshot(archiveFrame, "2-study-selected.png");

  // 3. The toolbar's image button: the viewer is started on a start file and
  // opens with every image of the study.
  QToolBar* toolBar = archiveFrame.findChild<QToolBar*>(QStringLiteral("ToolBar"));
  ASSERT_NE(toolBar, nullptr);
  QWidget* viewButton =
      toolBar->widgetForAction(archiveFrame.Action(archive::ui::Command::kViewImages));
  ASSERT_NE(viewButton, nullptr);
  QTest::mouseClick(viewButton, Qt::LeftButton);
  ASSERT_EQ(starter.requests.size(), 1u);
  EXPECT_EQ(starter.requests[0].program, kProgramFolder + QStringLiteral("Pictorium"));
  ASSERT_EQ(starter.requests[0].arguments.size(), 1);
  const QString viewerStartFile = starter.requests[0].arguments.first();

  auto pictorium =
      std::make_unique<viewer::CPictoriumApp>(kProgramFolder, QStringLiteral("Pictorium"));
  ASSERT_TRUE(pictorium->Start(starter.requests[0].arguments));
  viewer::MainFrame& viewerFrame = *pictorium->Frame();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewerFrame));
  viewer::CPictoriumDoc& images = *pictorium->Document();
  ASSERT_TRUE(WaitFor([&] {
    return images.CellCount() == static_cast<int>(expectedImages.size()) && !images.LoaderRunning();
  })) << images.CellCount()
      << " of " << expectedImages.size() << " images";
  std::set<std::string> shown;
  for (int i = 0; i < images.CellCount(); ++i) {
    for (int j = 0; j < images.Cell(i).ImageCount(); ++j)
      shown.insert(images.Cell(i).Image(j).SopInstanceUid());
  }
  EXPECT_EQ(shown, expectedImages);
  EXPECT_FALSE(QFile::exists(viewerStartFile)) << "the viewer owns and removes its start file";
  QTest::qWait(300);  // let the last cells paint
  Screenshot(viewerFrame, "3-pictorium-images.png");

  // 4. Back in the archive manager, the toolbar's report button: the report
  // writer opens the study's report page.
  archiveFrame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&archiveFrame));
  QWidget* reportButton =
      toolBar->widgetForAction(archiveFrame.Action(archive::ui::Command::kWriteReport));
  ASSERT_NE(reportButton, nullptr);
  ASSERT_TRUE(archiveFrame.Action(archive::ui::Command::kWriteReport)->isEnabled());
  QTest::mouseClick(reportButton, Qt::LeftButton);
  ASSERT_EQ(starter.requests.size(), 2u);
  EXPECT_EQ(starter.requests[1].program, kProgramFolder + QStringLiteral("Reporter"));
  ASSERT_EQ(starter.requests[1].arguments.size(), 1);

  auto reporterApp =
      std::make_unique<reporter::CReporterApp>(kProgramFolder, QStringLiteral("Reporter"));
  ASSERT_TRUE(reporterApp->Start(starter.requests[1].arguments));
  EXPECT_FALSE(QFile::exists(starter.requests[1].arguments.first()));
  reporter::MainFrame& reportFrame = *reporterApp->Frame();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&reportFrame));
  reporter::CReporterDoc& report = *reporterApp->Document();
  EXPECT_EQ(report.GetColumn(21), studyUid) << "the page belongs to the chosen study";
  const auto control = [&](int column) -> QWidget* {
    for (const auto& item : reporterApp->Page()->Items()) {
      if (item->ColumnId() == column) return reportFrame.Page().ControlOf(item->WindowId());
    }
    return nullptr;
  };
  auto* findings = qobject_cast<QPlainTextEdit*>(control(108));
  auto* impression = qobject_cast<QPlainTextEdit*>(control(109));
  ASSERT_NE(findings, nullptr);
  ASSERT_NE(impression, nullptr);
  Screenshot(reportFrame, "4-reporter-page.png");

  // 5. Findings and impression typed, stored with the save key, window closed.
  reportFrame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&reportFrame));
  const QString findingsText = QStringLiteral("Both lungs clear. No effusion.");
  const QString impressionText = QStringLiteral("Normal chest CT.");
  QTest::mouseClick(findings->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
  ASSERT_TRUE(WaitFor([&] { return findings->hasFocus(); }));
  QTest::keyClicks(findings->viewport(), findingsText);
  QTest::mouseClick(impression->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
  ASSERT_TRUE(WaitFor([&] { return impression->hasFocus(); }));
  QTest::keyClicks(impression->viewport(), impressionText);
  QTest::mouseClick(findings->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
  Screenshot(reportFrame, "5-findings-typed.png");
  QTest::keySequence(findings, QKeySequence::Save);
  ASSERT_TRUE(WaitFor([&] { return !report.IsModified(); }));
  EXPECT_TRUE(reportFrame.close()) << "a stored report closes without asking";

  // 6. The report is in the database, read through the data source by isql
  // (report templates are rows without a study; isql quotes texts).
  const QStringList stored = Query(QStringLiteral(
      "SELECT F_STU_ID, F_MEMO_SPARE1, F_MEMO_SPARE2 FROM T_REPORT WHERE F_STU_ID <> 0;"));
  ASSERT_EQ(stored.size(), 1) << stored.join(u'\n').toStdString();
  EXPECT_EQ(stored.first().toStdString(), QStringLiteral("%1|\"%2\"|\"%3\"")
                                              .arg(m_studyKey)
                                              .arg(findingsText, impressionText)
                                              .toStdString());

  // 7. ... and in the archive manager's list: the view menu's information mode
  // "reports", chosen with the mouse, lists it under the study's patient.
  archiveFrame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&archiveFrame));
  QAction* reportMode = archiveFrame.Action(archive::ui::Command::kModeEnhancedReport);
  ASSERT_NE(reportMode, nullptr);
  QMenuBar* menuBar = archiveFrame.menuBar();
  QMenu* viewMenu = nullptr;
  QMenu* modeMenu = nullptr;
  for (QAction* top : menuBar->actions()) {
    if (!top->menu()) continue;
    for (QAction* entry : top->menu()->actions()) {
      if (entry->menu() && entry->menu()->actions().contains(reportMode)) {
        viewMenu = top->menu();
        modeMenu = entry->menu();
        QTest::mouseClick(menuBar, Qt::LeftButton, {}, menuBar->actionGeometry(top).center());
        ASSERT_TRUE(WaitFor([&] { return viewMenu->isVisible(); }));
        QTest::mouseClick(viewMenu, Qt::LeftButton, {}, viewMenu->actionGeometry(entry).center());
        break;
      }
    }
    if (modeMenu) break;
  }
  ASSERT_NE(modeMenu, nullptr) << "no menu holds the information modes";
  ASSERT_TRUE(WaitFor([&] { return modeMenu->isVisible(); }));
  Screenshot(*modeMenu, "6-information-mode-menu.png");
  QTest::mouseClick(modeMenu, Qt::LeftButton, {}, modeMenu->actionGeometry(reportMode).center());
  ASSERT_TRUE(WaitFor([&] {
    const archive::ArchiveNode* entry =
        archiveFrame.ListModel().rowCount() == 1 ? archiveFrame.ListModel().EntryAt(0) : nullptr;
    return entry && entry->Level() == archive::NodeLevel::Report;
  })) << archiveFrame.ListModel().rowCount()
      << " entries";
  const archive::ReportInfo* listed = archiveFrame.ListModel().EntryAt(0)->Report();
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->report.F_STU_ID, m_studyKey);
  Screenshot(archiveFrame, "7-stowmark-report-listed.png");

  viewerFrame.close();
  archiveFrame.close();
}

}  // namespace
}  // namespace tolmar

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
