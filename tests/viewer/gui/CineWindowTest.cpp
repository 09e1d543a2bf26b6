// Under a virtual X server: a clip of the demo study played with real clicks
// on the cine panel, and a cutting line of the reconstruction dragged with the
// mouse over a CT series; screenshots are kept as test artefacts.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "suite/SuiteStrings.h"
#include "viewer/CPictoriumDoc.h"
#include "viewer/ui/CineCommands.h"
#include "viewer/ui/MainFrame.h"
#include "viewer/ui/PictoriumView.h"
#include "viewer/ui/ReconstructionCommands.h"

namespace tolmar::viewer {
namespace {

// Folder of the tolmar executable. It is used to run make-demo and, with a trailing slash, as the
// document's program folder.
const QString kProgram = QStringLiteral(TOLMAR_PROGRAM_DIR);

bool Demo(const QTemporaryDir& dir) {
  QProcess tool;
  // Eight slices, so the CT series opened later is expected to load as 8 cells.
  tool.start(kProgram + "/tolmar", {"make-demo", dir.filePath("demo"), "--slices", "8"});
  // Succeeds only for a normal exit with code 0 within 60 seconds; a crash, timeout or failing
  // command gives false.
  return tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit &&
         tool.exitCode() == 0;
}

template <class Condition>
bool WaitFor(Condition condition, int milliseconds = 20000) {
  QDeadlineTimer deadline(milliseconds);
  while (!condition() && !deadline.hasExpired()) QTest::qWait(10);
  // The condition is checked once more after the deadline, so one that becomes true right at
  // expiry still passes.
  return condition();
}

void Move(QWidget* widget, QPoint point, Qt::MouseButtons held) {
  // The event is built by hand so it can carry the held buttons and the view sees a drag.
  // QTest::mouseMove takes no button state.
  QMouseEvent event(QEvent::MouseMove, point, widget->mapToGlobal(point), Qt::NoButton, held,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

void Shot(QWidget& window, const QString& name) {
  // The folder is created before each save, since saving into a missing folder fails.
  QDir().mkpath(QStringLiteral(TOLMAR_ARTEFACT_DIR));
  window.grab().save(QDir(QStringLiteral(TOLMAR_ARTEFACT_DIR)).filePath(name));
}

TEST(CineAndReconstructionWindow, PlaysAClipFromThePanelAndDragsACuttingLine) {
  QTemporaryDir dir;
  ASSERT_TRUE(Demo(dir));

  {
    // Inside braces, this document and window are destroyed before the second pair is made for the
    // CT part.
    CPictoriumDoc doc(kProgram + "/", nullptr);
    ViewSettings settings;
    MainFrame frame(doc, settings, nullptr, suite::PictoriumStrings());
    frame.resize(900, 700);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    ASSERT_TRUE(doc.OpenDocument(dir.filePath("demo/US/CINE.dcm")));
    ASSERT_TRUE(WaitFor([&] { return doc.CellCount() == 1 && !doc.LoaderRunning(); }));
    DicomImage* clip = frame.Model().CurrentImage();
    ASSERT_NE(clip, nullptr);
    // Frames may still be reading; waiting for Complete makes the count and the frame stepping
    // below reliable.
    ASSERT_EQ(clip->WaitForFrames(std::chrono::seconds(20)), FrameReading::Complete);
    // 24 frames, so the last index is 23, as expected further down.
    ASSERT_EQ(clip->FrameCount(), 24);

    // The cine page of the tool panel, in front.
    auto* pages = frame.findChild<QTabWidget*>(QStringLiteral("ToolPages"));
    ASSERT_NE(pages, nullptr);
    QWidget* page = pages->findChild<QWidget*>(QStringLiteral("280"));
    ASSERT_NE(page, nullptr);
    pages->setCurrentWidget(page);
    QTest::qWait(50);
    // Looks the button up again on every call and yields null when absent. The loop below checks
    // every id once, streaming the id into any failure.
    auto button = [page](int id) { return page->findChild<QPushButton*>(QString::number(id)); };
    for (const int id : {32867, 32866, 32862, 32864, 32869, 32865, 32868})
      ASSERT_TRUE(button(id)) << id;
    auto* label = page->findChild<QLabel*>(QStringLiteral("1245"));
    auto* slider = page->findChild<QSlider*>(QStringLiteral("1219"));
    ASSERT_TRUE(label && slider);
    EXPECT_EQ(label->text(), QStringLiteral("每秒20帧"));
    // 1000 / 50 = 20, the number in the label text.
    EXPECT_EQ(frame.Cine().Player().PeriodMs(), 50) << "the speed shown is the speed played";

    QTest::mouseClick(button(32862), Qt::LeftButton);
    EXPECT_TRUE(frame.Cine().Player().Playing());
    EXPECT_TRUE(WaitFor([&] { return !button(32862)->isEnabled(); }, 5000))
        << "play is off while playing";
    // Three steps at 50 ms need at least 150 ms of playback.
    EXPECT_TRUE(WaitFor([&] { return clip->CurrentFrame() >= 3; }, 5000))
        << "the timer steps the frames";
    Shot(frame, "cine-playing.png");
    QTest::mouseClick(button(32864), Qt::LeftButton);
    EXPECT_FALSE(frame.Cine().Player().Playing());
    const int stopped = clip->CurrentFrame();
    // 200 ms is four periods at 50 ms, long enough for a running timer to have moved the frame.
    QTest::qWait(200);
    EXPECT_EQ(clip->CurrentFrame(), stopped) << "stopped";

    // The steps below depend on each other: last frame (23), wrap to 0, reverse, back to 23, then
    // 0.
    QTest::mouseClick(button(32868), Qt::LeftButton);
    EXPECT_EQ(clip->CurrentFrame(), 23);
    QTest::mouseClick(button(32865), Qt::LeftButton);
    EXPECT_EQ(clip->CurrentFrame(), 0) << "next after the last wraps to the first";
    QTest::mouseClick(button(32869), Qt::LeftButton);
    QTest::mouseClick(button(32865), Qt::LeftButton);
    EXPECT_EQ(clip->CurrentFrame(), 23) << "reversed, next goes back";
    QTest::mouseClick(button(32867), Qt::LeftButton);
    EXPECT_EQ(clip->CurrentFrame(), 0);

    // The slider: keys on it move its thumb as the arrows and the wheel do.
    slider->setFocus();
    // Twenty Up keys take the slider to 24, where the expected period is 1000 ms.
    for (int i = 0; i < 20; ++i) QTest::keyClick(slider, Qt::Key_Up);
    EXPECT_EQ(slider->value(), 24);
    EXPECT_EQ(label->text(), QStringLiteral("1秒一帧"));
    EXPECT_EQ(frame.Cine().Player().PeriodMs(), 1000);

    // A press in the image stops playback.
    ASSERT_TRUE(WaitFor([&] { return button(32862)->isEnabled(); }, 5000));
    // Playback is restarted so the middle press below has something to stop.
    QTest::mouseClick(button(32862), Qt::LeftButton);
    ASSERT_TRUE(frame.Cine().Player().Playing());
    // The centre of cell 0's rectangle, in view coordinates, lies inside the shown clip.
    const QPoint inside = frame.Model().CellRectangle(0).center();
    QTest::mouseClick(&frame.View(), Qt::MiddleButton, Qt::NoModifier, inside);
    EXPECT_FALSE(frame.Cine().Player().Playing());
    frame.close();
  }

  CPictoriumDoc doc(kProgram + "/", nullptr);
  ViewSettings settings;
  MainFrame frame(doc, settings, nullptr, suite::PictoriumStrings());
  frame.resize(1000, 700);
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  ASSERT_TRUE(doc.OpenDocument(dir.filePath("demo/CT")));
  // On failure the cell count is printed to show how far loading got.
  ASSERT_TRUE(WaitFor([&] { return doc.CellCount() == 8 && !doc.LoaderRunning(); }))
      << doc.CellCount();
  doc.UpdateAllViews(UpdateHint::Reinitialise);  // the first slice current
  auto* start = frame.findChild<QAction*>(QStringLiteral("32924"));
  ASSERT_NE(start, nullptr);
  // The assertions that follow expect this action to make the reconstruction active.
  start->trigger();
  Reconstruction& mpr = frame.Mpr().Model();
  ASSERT_TRUE(mpr.Active());
  ASSERT_TRUE(mpr.Plane(1) && mpr.Plane(2));
  EXPECT_EQ(mpr.Plane(1)->Columns(), 512);
  // Plane 1 is 512 columns wide and has one row for each of the 8 slices.
  EXPECT_EQ(mpr.Plane(1)->Rows(), 8) << "quick filling: a row per slice";
  QTest::qWait(100);

  PictoriumView& view = frame.View();
  const auto placement = mpr.ReferencePlacement();
  ASSERT_TRUE(placement);
  // (256, 256) is mid-image for 512 columns, where the cutting lines cross. The move is made with
  // no button so only the hover cursor is tested.
  const QPoint centre = placement->ToCell(256, 256).toPoint();
  Move(&view, centre, Qt::NoButton);
  EXPECT_EQ(view.cursor().shape(), Qt::SizeAllCursor) << "the crossing point can be moved";

  // The end of line 1 dragged 150 pixels up: the line turns, plane 1 follows.
  const QPoint end = placement->ToCell(511, 256).toPoint() - QPoint(2, 0);
  ASSERT_EQ(mpr.ZoneAt(end), DragZone::Line1End);
  // The serial is taken before the drag; a different one afterwards shows the plane was rebuilt.
  const uint64_t before = mpr.Plane(1)->Serial();
  QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, end);
  // Ten moves of 15 pixels add up to the 150 pixels of the release point, so the drag passes
  // through each position in between.
  for (int step = 1; step <= 10; ++step) Move(&view, end - QPoint(0, 15 * step), Qt::LeftButton);
  QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, end - QPoint(0, 150));
  EXPECT_LT(mpr.Lines().Angle(1), -0.2) << "turned up towards the mouse";
  ASSERT_TRUE(mpr.Plane(1));
  EXPECT_NE(mpr.Plane(1)->Serial(), before) << "rebuilt";
  QTest::qWait(100);
  Shot(frame, "reconstruction-dragged.png");

  auto* end32926 = frame.findChild<QAction*>(QStringLiteral("32926"));
  ASSERT_NE(end32926, nullptr);
  // The test expects this action to end the reconstruction.
  end32926->trigger();
  EXPECT_FALSE(mpr.Active());
  frame.close();
}

}  // namespace
}  // namespace tolmar::viewer
