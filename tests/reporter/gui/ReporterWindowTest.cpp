// Runs under a virtual X server and a private session bus: the report writer
// opens a report start file written by `tolmar report start-file`, the user
// types findings with key events, stores them and closes; the findings are
// then in T_REPORT. The viewer's picture arrives through the window name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "ReporterTestSupport.h"
#include "reporter/document/CReporterDoc.h"
#include "reporter/document/ReportCommands.h"
#include "reporter/format/DefaultFormats.h"
#include "reporter/page/CReportPage.h"
#include "reporter/page/ReportImageBox.h"
#include "reporter/ui/CReporterApp.h"
#include "reporter/ui/MainFrame.h"
#include "reporter/ui/PageWidget.h"
#include "suite/WindowMessenger.h"

namespace tolmar::reporter {
namespace {

// Drives the report writer's application object in this process against the shared test database,
// under real window events. Each SetUp seeds the default formats and one study, then runs the
// tolmar tool to write a start file that CReporterApp::Start reads. Tests find page controls by
// column through ControlOf and drive them with mouse, key and input-method events. They then wait
// with WaitFor until the document is no longer modified and read T_REPORT through Stored. SetUp
// asserts the database is empty, so every test depends on starting from an empty database.
const QString kProgramFolder = QStringLiteral(TOLMAR_PROGRAM_DIR "/");

template <class Condition>
bool WaitFor(Condition condition, int milliseconds = 20000) {
  // Polls every 20 ms through QTest::qWait, which processes events so the windows keep working
  // meanwhile. The condition is checked once more after the deadline, so a condition that becomes
  // true on the last poll still passes.
  QDeadlineTimer deadline(milliseconds);
  while (!condition() && !deadline.hasExpired()) QTest::qWait(20);
  return condition();
}

class ReporterWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // Points the XDG folders into the temporary directory, so settings and data written during the
    // test land there.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath("data")));
    auto& database = test::ReporterTestDatabase::Instance();
    m_db = database.Db();
    ASSERT_NE(m_db, nullptr) << database.Reason().toStdString();
    ASSERT_TRUE(database.Empty());
    // Formats are seeded before the study is added and before the start file is written, which is
    // done for that study.
    ASSERT_TRUE(SeedDefaultFormats(*m_db));
    m_study =
        database.AddStudy(QStringLiteral("张伟"), QStringLiteral("CT"), QStringLiteral("A99"));
    ASSERT_NE(m_study, 0);
    m_startFile = m_dir.filePath("KTQVGUI.tmp");
    QProcess tool;
    tool.start(kProgramFolder + "tolmar",
               {"report", "start-file", QString::number(m_study), m_startFile});
    // Allows the tool up to 60 s; a nonzero exit code fails SetUp and prints the tool's standard
    // error.
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  }

  // The live control of the page item bound to a column.
  QWidget* ControlOf(CReporterApp& app, int column) {
    // Scans the page items and takes the first one bound to the column; returns nullptr when none
    // is, so callers fail on their ASSERT_NE.
    for (const auto& item : app.Page()->Items()) {
      if (item->ColumnId() == column) return app.Frame()->Page().ControlOf(item->WindowId());
    }
    return nullptr;
  }

  QString Stored(const char* column) {
    QVariant value;
    // The column name is pasted into the SQL text, and only the study key is bound as a parameter.
    m_db->SelectValue(
        QStringLiteral("SELECT %1 FROM T_REPORT WHERE F_STU_ID=?").arg(QLatin1String(column)),
        {m_study}, value);
    return value.toString();
  }

  QTemporaryDir m_dir;
  db::DbConnection* m_db = nullptr;
  int32_t m_study = 0;
  QString m_startFile;
};

TEST_F(ReporterWindow, TypedFindingsAreStoredAndTheWindowCloses) {
  CReporterApp app(kProgramFolder, QStringLiteral("Reporter"));
  ASSERT_TRUE(app.Start({m_startFile}));
  EXPECT_FALSE(QFile::exists(m_startFile));  // read, then deleted
  MainFrame* frame = app.Frame();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));

  auto* findings = qobject_cast<QPlainTextEdit*>(ControlOf(app, 108));
  auto* place = qobject_cast<QLineEdit*>(ControlOf(app, 25));
  ASSERT_NE(findings, nullptr);
  ASSERT_NE(place, nullptr);
  EXPECT_FALSE(findings->isReadOnly());
  // Clicks inside the viewport at (20, 10) to give the editor focus; typing is only sent once
  // focus has actually arrived.
  QTest::mouseClick(findings->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
  ASSERT_TRUE(WaitFor([&] { return findings->hasFocus(); }));
  QTest::keyClicks(findings->viewport(), QStringLiteral("No acute findings."));
  // Return inserts the line break that appears as "\n" in the expected text.
  QTest::keyClick(findings->viewport(), Qt::Key_Return);
  // Chinese comes through the input method, as a committed text.
  QInputMethodEvent chinese;
  chinese.setCommitString(QStringLiteral("两肺纹理清晰。"));
  QApplication::sendEvent(findings, &chinese);
  // On to the examination place: the findings are committed as the focus leaves.
  QTest::mouseClick(place, Qt::LeftButton);
  QTest::keySequence(place, QKeySequence::SelectAll);
  QTest::keyClicks(place, QStringLiteral("LEFT LUNG"));
  // This check holds only because the click on the place control took focus away from the findings
  // control, which committed its text to the document.
  EXPECT_EQ(app.Document()->GetColumn(108).toStdString(), "No acute findings.\n两肺纹理清晰。");

  QDir().mkpath(QStringLiteral(TOLMAR_ARTEFACT_DIR));
  frame->grab().save(QStringLiteral(TOLMAR_ARTEFACT_DIR "/reporter-window.png"));

  // The save shortcut goes to whichever control has focus; saving is awaited through IsModified
  // rather than assumed to be immediate.
  QTest::keySequence(place, QKeySequence::Save);
  ASSERT_TRUE(WaitFor([&] { return !app.Document()->IsModified(); }));
  EXPECT_EQ(Stored("F_MEMO_SPARE1").toStdString(), "No acute findings.\n两肺纹理清晰。");
  EXPECT_EQ(Stored("F_RPT_WRITER"), app.Document()->User().name);

  // close() returns true here because the document was stored first.
  EXPECT_TRUE(frame->close());  // stored: nothing to ask
  EXPECT_FALSE(frame->isVisible());
  // The place is a study column: shown and edited on the page, not a report column.
  EXPECT_EQ(app.Document()->GetColumn(25), QStringLiteral("LEFT LUNG"));
}

TEST_F(ReporterWindow, TheViewersPictureArrivesThroughTheWindowName) {
  CReporterApp app(kProgramFolder, QStringLiteral("Reporter"));
  ASSERT_TRUE(app.Start({m_startFile}));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(app.Frame()));
  app.Frame()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(app.Frame()));
  // A 64×48 picture, so its size can be recognised in the image box afterwards.
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(QColor(200, 30, 30));
  QApplication::clipboard()->setImage(picture);
  // The clipboard under X may not hold the image at once, so the command is posted only after the
  // image can be read back.
  ASSERT_TRUE(WaitFor([] { return !QApplication::clipboard()->image().isNull(); }));
  // Posts to the window named "Reporter", the name the application object was constructed with.
  ASSERT_TRUE(suite::WindowMessenger().PostCommand(QStringLiteral("Reporter"), 32788));
  // Re-queries the page on each call and returns nullptr when the page has no image boxes.
  const auto firstBox = [&]() -> const CReportImage* {
    const auto boxes = app.Page()->ImageBoxes();
    return boxes.empty() ? nullptr : boxes.front();
  };
  ASSERT_NE(firstBox(), nullptr);
  ASSERT_TRUE(WaitFor([&] { return firstBox()->HasPicture(); }));
  EXPECT_EQ(firstBox()->Picture().size(), QSize(64, 48));
  // Receiving the picture marks the document modified, so the following save has something to
  // store.
  EXPECT_TRUE(app.Document()->IsModified());
  QTest::keySequence(app.Frame(), QKeySequence::Save);
  ASSERT_TRUE(WaitFor([&] { return !app.Document()->IsModified(); }));
  const QString item = app.Document()->ImageItem(1);
  EXPECT_TRUE(QFile::exists(item)) << item.toStdString();
  EXPECT_TRUE(Stored("F_RPT_IMG_LIST").contains(item));
  app.Frame()->close();
}

TEST_F(ReporterWindow, TheCaptureComponentGrabsAPictureIntoTheReport) {
  const QString folder = m_dir.filePath("capture");
  // The device row's key 5 is the value the two parameter rows refer to; they set the capture
  // folder and the BMP format checked below.
  ASSERT_TRUE(m_db->ExecuteSQL(QStringLiteral("INSERT INTO T_DEVICE VALUES (5,'video',17,0,0)")));
  ASSERT_TRUE(m_db->ExecuteSQL(
      QStringLiteral("INSERT INTO T_DEV_PARAM VALUES (1,5,0,'Image path',?)"), {folder}));
  ASSERT_TRUE(m_db->ExecuteSQL(
      QStringLiteral("INSERT INTO T_DEV_PARAM VALUES (2,5,0,'ImageFormat','BMP')")));
  CReporterApp app(kProgramFolder, QStringLiteral("Reporter"));
  ASSERT_TRUE(app.Start({m_startFile}));
  ReportCommands& commands = *app.Commands();
  // The stand-in "TolmarPacs.Capturon" is started by the bus.
  ASSERT_TRUE(commands.Run(Command::kCaptureStart));
  ASSERT_TRUE(commands.Run(Command::kGrabStart));
  ASSERT_TRUE(commands.Run(Command::kGrabStop));
  const CReportImage* box = app.Page()->ImageBoxes().front();
  // No WaitFor here: the grab is expected to be finished when Run returns.
  ASSERT_TRUE(box->HasPicture());
  EXPECT_EQ(box->Picture().size(), QSize(640, 480));
  EXPECT_TRUE(QFile::exists(folder + "/VC0001.bmp"));
  // The grabbed picture is never saved, so closing would otherwise meet a modified document.
  app.Frame()->SetCloseWithoutAsking(true);
  app.Frame()->close();
}

}  // namespace
}  // namespace tolmar::reporter

int main(int argc, char** argv) {
  // The QApplication is created before the tests run and lives for all of them, because every test
  // creates widgets.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
