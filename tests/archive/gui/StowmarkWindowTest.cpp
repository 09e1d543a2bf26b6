// Runs under a virtual X server on a private session bus: the archive
// manager starts on a database holding the demo study, the study is chosen in
// the list with the mouse and shown with the toolbar's image button, and the
// real viewer starts on it and loads every image. A screenshot of the window
// is kept as a test artefact.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include "archive/browser/CStowmarkDoc.h"
#include "archive/browser/EntryListModel.h"
#include "archive/launch/ArchiveLauncher.h"
#include "archive/ui/CStowmarkApp.h"
#include "archive/ui/MainFrame.h"
#include "archive/ui/QueryBar.h"
#include "database/StudyRecord.h"
#include "suite/Gb18030.h"
#include "suite/ItemText.h"
#include "suite/ViewerStartFile.h"

namespace tolmar::archive::ui {
namespace {

const QString kProgramFolder = QStringLiteral(TOLMAR_PROGRAM_DIR) + u'/';

bool RunProgram(const QString& program, const QStringList& arguments, QString* output = nullptr) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(120000)) return false;
  if (output) *output = QString::fromLocal8Bit(process.readAllStandardOutput());
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

template <class Condition>
bool WaitFor(Condition condition, int milliseconds = 30000) {
  QDeadlineTimer deadline(milliseconds);
  while (!condition() && !deadline.hasExpired()) QTest::qWait(20);
  return condition();
}

// Starts the real viewer as a child of the test, so that its output and exit
// can be watched; keeps a copy of the start file it was given.
class WatchedStarter : public ProgramStarter {
 public:
  bool Start(const QString& program, const QStringList& arguments) override {
    programs << program;
    if (!arguments.isEmpty()) {
      QFile file(arguments.first());
      if (file.open(QIODevice::ReadOnly)) startFile = file.readAll();
      startFilePath = arguments.first();
    }
    viewer = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TOLMAR_VIEWER_TIMING"), QStringLiteral("1"));
    viewer->setProcessEnvironment(environment);
    viewer->start(program, arguments);
    return viewer->waitForStarted(10000);
  }

  QStringList programs;
  QByteArray startFile;
  QString startFilePath;
  std::unique_ptr<QProcess> viewer;
};

class StowmarkWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_folder.isValid());
    const QString ini = m_folder.filePath(QStringLiteral("odbc.ini"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[TolmarPacs]\nDriver=SQLite3\nDatabase=%1\nTimeout=10000\n")
                   .arg(m_folder.filePath(QStringLiteral("pacs.db")))
                   .toUtf8());
    file.close();
    qputenv("ODBCINI", QFile::encodeName(ini));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_folder.filePath(QStringLiteral("config"))));
    m_demo = m_folder.filePath(QStringLiteral("demo"));
    const QString tolmar = kProgramFolder + QStringLiteral("tolmar");
    ASSERT_TRUE(RunProgram(tolmar, {QStringLiteral("make-demo"), m_demo, QStringLiteral("--slices"),
                                    QStringLiteral("4")}));
    ASSERT_TRUE(RunProgram(tolmar, {QStringLiteral("db"), QStringLiteral("init")}));
    ASSERT_TRUE(RunProgram(tolmar, {QStringLiteral("import"), m_demo}));
  }

  QTemporaryDir m_folder;
  QString m_demo;
};

TEST_F(StowmarkWindow, ShowsTheDemoStudyInTheViewerChosenWithTheMouse) {
  auto starterOwned = std::make_unique<WatchedStarter>();
  WatchedStarter& starter = *starterOwned;
  CStowmarkApp app(kProgramFolder, QStringLiteral("Stowmark"));
  app.UseProgramStarter(std::move(starterOwned));
  ASSERT_TRUE(app.Start({}));
  MainFrame& frame = *app.Frame();
  frame.resize(1100, 800);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  EXPECT_EQ(frame.windowTitle(), QStringLiteral("Stowmark"));

  // The local archive is the first device; its list arrives from the loader thread.
  ASSERT_TRUE(WaitFor([&] { return frame.ListModel().rowCount() == 1; }));
  QTreeView* list = frame.ListView();
  ASSERT_TRUE(list->isVisible());
  const QRect row = list->visualRect(list->model()->index(0, 1));
  ASSERT_FALSE(row.isEmpty());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
  ArchiveNode* study = frame.ListModel().EntryAt(0);
  ASSERT_NE(study, nullptr);
  ASSERT_TRUE(study->selected);
  // The lower pane shows the study's series.
  ASSERT_TRUE(WaitFor([&] { return frame.LowerModel().rowCount() == 8; }));

  // The toolbar's image button.
  QToolBar* toolBar = frame.findChild<QToolBar*>(QStringLiteral("ToolBar"));
  ASSERT_NE(toolBar, nullptr);
  QWidget* viewButton = toolBar->widgetForAction(frame.Action(Command::kViewImages));
  ASSERT_NE(viewButton, nullptr);
  ASSERT_TRUE(frame.Action(Command::kViewImages)->isEnabled());
  QTest::mouseClick(viewButton, Qt::LeftButton);

  ASSERT_EQ(starter.programs, QStringList{kProgramFolder + QStringLiteral("Pictorium")});
  ASSERT_TRUE(starter.viewer);
  suite::ViewerStartFile startFile;
  ASSERT_EQ(suite::ViewerStartFile::Decode(
                std::span(reinterpret_cast<const uint8_t*>(starter.startFile.constData()),
                          static_cast<size_t>(starter.startFile.size())),
                startFile),
            suite::StartFileError::None);
  // Every file of the demo study, as the file system lists them.
  QStringList expected;
  QDirIterator files(m_demo, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) expected << QFileInfo(files.next()).absoluteFilePath();
  QStringList listed =
      suite::SplitItems(suite::FromGb18030(QByteArray::fromStdString(startFile.entryList)));
  for (QString& path : listed) path = QFileInfo(path).absoluteFilePath();
  expected.sort();
  listed.sort();
  EXPECT_EQ(listed, expected);
  // The study block names the study the files carry, as DCMTK reads it.
  QString dump;
  ASSERT_TRUE(RunProgram(QStringLiteral("dcmdump"),
                         {QStringLiteral("+P"), QStringLiteral("0020,000d"),
                          m_demo + QStringLiteral("/CT/IM0001.dcm")},
                         &dump));
  const auto uid = QRegularExpression(QStringLiteral("\\[([0-9.]+)\\]")).match(dump);
  ASSERT_TRUE(uid.hasMatch()) << dump.toStdString();
  db::STUDY_RECORD record;
  ASSERT_TRUE(record.FromBytes(startFile.studyBlock));
  EXPECT_EQ(QString::fromStdString(record.GetColumn(21)), uid.captured(1));

  // The viewer reads its start file, loads every image and ends (timing mode).
  QProcess& viewer = *starter.viewer;
  ASSERT_TRUE(viewer.waitForFinished(120000)) << "the viewer did not finish loading";
  const QString output = QString::fromLocal8Bit(viewer.readAllStandardError());
  EXPECT_EQ(viewer.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("last-cell-ms"))) << output.toStdString();
  EXPECT_FALSE(QFile::exists(starter.startFilePath))
      << "the viewer owns and removes its start file";

  // Thumbnails arrive in the lower pane from the thumbnail thread: seven of
  // the eight series hold pixels (the eighth is a presentation state).
  auto thumbnails = [&] {
    int loaded = 0;
    for (const ArchiveNode* series : frame.LowerModel().PageEntries())
      loaded += series->thumbnailLoaded ? 1 : 0;
    return loaded;
  };
  EXPECT_TRUE(WaitFor([&] { return thumbnails() == 7; })) << thumbnails();
  QDir().mkpath(QStringLiteral(TOLMAR_ARTEFACT_DIR));
  EXPECT_TRUE(frame.grab().save(
      QDir(QStringLiteral(TOLMAR_ARTEFACT_DIR)).filePath(QStringLiteral("stowmark-window.png"))));

  // The query bar, typed into: a name nobody has empties the list, the
  // patient's own name finds the study again.
  auto* name = frame.Bar()->findChild<QLineEdit*>(QStringLiteral("1009"));
  ASSERT_NE(name, nullptr);
  QTest::mouseClick(name, Qt::LeftButton);
  QTest::keyClicks(name, QStringLiteral("NOBODY"));
  QTest::keyClick(name, Qt::Key_Return);
  ASSERT_TRUE(WaitFor(
      [&] { return frame.ListModel().rowCount() == 0 && !app.Document()->Current()->loading; }));
  name->clear();
  QTest::keyClicks(name, QStringLiteral("zhang"));
  QTest::keyClick(name, Qt::Key_Return);
  ASSERT_TRUE(WaitFor([&] { return frame.ListModel().rowCount() == 1; }));

  // An empty condition asks first (message 360, No the default). While that
  // question is open, the automatic refresh's timer does nothing: no second
  // prompt on top of it and no list read under it.
  name->clear();
  const uint64_t shown = frame.ListModel().EntryAt(0)->Serial();
  int boxes = -1;
  bool refreshedUnderThePrompt = true;
  QTimer::singleShot(300, &frame, [&] {
    frame.AutomaticRefresh();
    frame.AutomaticRefresh();
    boxes = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (qobject_cast<QMessageBox*>(widget) && widget->isVisible()) ++boxes;
    }
    refreshedUnderThePrompt = app.Document()->Find(shown) == nullptr;
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      box->button(QMessageBox::No)->click();
    }
  });
  QTest::keyClick(name, Qt::Key_Return);
  EXPECT_EQ(boxes, 1);
  EXPECT_FALSE(refreshedUnderThePrompt);
  EXPECT_NE(app.Document()->Find(shown), nullptr)
      << "No leaves the condition and the list as they were";
  frame.close();
}

}  // namespace
}  // namespace tolmar::archive::ui

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
