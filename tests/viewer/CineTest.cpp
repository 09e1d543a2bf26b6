// Cine playback: stepping and wrapping through frames or, in a one-cell
// layout, through cells; the speed slider; the timer; and frames arriving
// from the background reader while a clip plays.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "ViewerFixtures.h"
#include "dicom/DicomDataSet.h"
#include "image/ImageFactory.h"
#include "viewer/CPictoriumDoc.h"
#include "viewer/PictoriumViewModel.h"
#include "viewer/cine/CinePlayer.h"

namespace tolmar::viewer {
namespace {

using namespace std::chrono_literals;

// One slider position and the speed SpeedAtSlider must give for it.
struct SpeedCase {
  const char* name;
  int position;
  CineSpeed expected;
};

class CineSpeedTest : public ::testing::TestWithParam<SpeedCase> {};

// Each field is compared apart, so a failure names the one that differs. Below 24, labelNumber is
// frames a second; from 24 it is seconds a frame, and labelText takes its second value. Position
// 11 gives 1000 / 13 = 76.9, truncated to 76 ms. Positions outside 0..30 are clamped.
TEST_P(CineSpeedTest, SliderPositionGivesPeriodAndLabel) {
  const CineSpeed speed = SpeedAtSlider(GetParam().position);
  EXPECT_EQ(speed.periodMs, GetParam().expected.periodMs);
  EXPECT_EQ(speed.labelText, GetParam().expected.labelText);
  EXPECT_EQ(speed.labelNumber, GetParam().expected.labelNumber);
}

// Periods by hand: 1000 / (24 - p) in whole milliseconds below 24, (p - 23) s from 24.
INSTANTIATE_TEST_SUITE_P(
    Cine, CineSpeedTest,
    ::testing::Values(SpeedCase{"FastestIs24FramesASecond", 0, {41, 154, 24}},
                      SpeedCase{"StartIs20FramesASecond", 4, {50, 154, 20}},
                      SpeedCase{"ThirteenFramesASecondTruncates", 11, {76, 154, 13}},
                      SpeedCase{"OneFrameASecondBelow24", 23, {1000, 154, 1}},
                      SpeedCase{"OneSecondAFrameFrom24", 24, {1000, 140, 1}},
                      SpeedCase{"SlowestIsSevenSecondsAFrame", 30, {7000, 140, 7}},
                      SpeedCase{"BelowTheRangeIsTheFastest", -3, {41, 154, 24}},
                      SpeedCase{"AboveTheRangeIsTheSlowest", 99, {7000, 140, 7}}),
    [](const auto& info) { return std::string(info.param.name); });

// Series 0: sorted before the single-frame cells of series 1.
std::unique_ptr<DicomImage> InMemoryClip(int frames) {
  // Series 0 makes the clip sort before cells of series 1. The build's reason text is not looked
  // at.
  test::ClipSpec clip;
  clip.frames = frames;
  clip.series = 0;
  auto dataSet = test::MakeClipDataSet(clip);
  std::string reason;
  return BuildImage("clip", *dataSet, 255, ImageSettings{}, reason);
}

// Members are built in the order declared (document, view model, player) and destroyed in reverse,
// so the player always goes before the view it drives.
class CineView : public ::testing::Test {
 protected:
  // The document takes ownership of the cell; SetSelected(0, true) is called first.
  void AddCell(std::unique_ptr<DicomImage> image) {
    auto cell = std::make_unique<DisplayCell>(std::move(image));
    cell->SetSelected(0, true);
    m_doc.AppendCell(std::move(cell));
  }
  void AddSingleFrameCells(int count) {
    for (int i = 0; i < count; ++i) AddCell(test::MakeImage({1, i + 1}));
  }
  // Gives the view an 800 x 600 client area and rebuilds its layout. Call it after the cells are
  // added.
  void Start() {
    m_view.SetClientRect(QRect(0, 0, 800, 600));
    m_view.Reinitialise();
  }

  CPictoriumDoc m_doc{QString(), nullptr};
  PictoriumViewModel m_view{m_doc};
  CinePlayer m_cine{m_view};
};

// Trace of a 3-frame clip: 2 steps forward to 0 and back to 2, First gives 0, a second First
// changes nothing and returns false, Last gives 2. Once reversed, a tick goes 2 to 1, and a
// Backward step then goes forward from 1 to 2.
TEST_F(CineView, StepsThroughFramesAndWrapsAtBothEnds) {
  AddCell(InMemoryClip(3));
  Start();
  DicomImage& clip = *m_view.CurrentImage();
  ASSERT_EQ(clip.FrameCount(), 3);
  clip.SetCurrentFrame(2);
  EXPECT_TRUE(m_cine.StepOnce(CineStep::Forward));
  EXPECT_EQ(clip.CurrentFrame(), 0) << "frame 2 of 3 steps on to frame 0";
  EXPECT_TRUE(m_cine.StepOnce(CineStep::Backward));
  EXPECT_EQ(clip.CurrentFrame(), 2) << "a step back from frame 0 shows the last";
  EXPECT_TRUE(m_cine.StepOnce(CineStep::First));
  EXPECT_EQ(clip.CurrentFrame(), 0);
  EXPECT_FALSE(m_cine.StepOnce(CineStep::First)) << "already there";
  EXPECT_TRUE(m_cine.StepOnce(CineStep::Last));
  EXPECT_EQ(clip.CurrentFrame(), 2);
  m_cine.Reverse();
  m_cine.Tick();
  EXPECT_EQ(clip.CurrentFrame(), 1) << "reversed, a tick goes back";
  EXPECT_TRUE(m_cine.StepOnce(CineStep::Backward));
  EXPECT_EQ(clip.CurrentFrame(), 2) << "against a reversed direction is forward";
}

// Three single-frame cells fill a two-row layout. Play switches it to one cell and pages: from
// cell 0, ticks give 1, 2, 0, 1. Reversed, 1 goes to 0, then 0 wraps to 2.
TEST_F(CineView, PlayingASingleFrameImageInAFourCellLayoutPagesThroughTheCells) {
  AddSingleFrameCells(3);
  Start();
  ASSERT_EQ(m_view.Rows(), 2);
  ASSERT_TRUE(m_cine.Play());
  EXPECT_EQ(m_view.Rows(), 1);
  EXPECT_EQ(m_view.Columns(), 1);
  EXPECT_TRUE(m_cine.Playing());
  EXPECT_TRUE(m_cine.Timer().isActive());
  EXPECT_EQ(m_cine.Timer().interval(), 100);
  std::vector<int> shown;
  for (int i = 0; i < 4; ++i) {
    m_cine.Tick();
    shown.push_back(m_view.FirstShown());
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 0, 1}));
  m_cine.Reverse();
  m_cine.Tick();
  EXPECT_EQ(m_view.FirstShown(), 0);
  m_cine.Tick();
  EXPECT_EQ(m_view.FirstShown(), 2) << "backwards from the first cell wraps to the last";
}

// In a layout of several cells, StepOnce does not page and returns false.
TEST_F(CineView, CellsDoNotStepOutsideAOneCellLayout) {
  AddSingleFrameCells(3);
  Start();
  EXPECT_FALSE(m_cine.StepOnce(CineStep::Forward));
  EXPECT_EQ(m_view.FirstShown(), 0);
}

// A 5-frame clip and two more cells keep the two-row layout while the clip plays. Position 26
// gives (26 - 23) = 3 s, which the running timer takes at once. After Stop, position 4 sets 1000 /
// 20 = 50 ms but leaves the timer off.
TEST_F(CineView, PlayingAClipKeepsTheLayoutAndTheSliderChangesTheRunningTimer) {
  AddCell(InMemoryClip(5));
  AddSingleFrameCells(2);
  Start();
  ASSERT_GT(m_view.CurrentImage()->FrameCount(), 1);
  EXPECT_TRUE(m_cine.CanPlay());
  ASSERT_TRUE(m_cine.Play());
  EXPECT_EQ(m_view.Rows(), 2) << "a clip plays in its cell";
  EXPECT_FALSE(m_cine.CanPlay()) << "play is disabled while playing";
  EXPECT_TRUE(m_view.IdleRepaintHeld());
  m_cine.SetSliderPosition(26);
  EXPECT_EQ(m_cine.PeriodMs(), 3000);
  EXPECT_TRUE(m_cine.Timer().isActive());
  EXPECT_EQ(m_cine.Timer().interval(), 3000);
  EXPECT_TRUE(m_cine.Stop());
  EXPECT_FALSE(m_cine.Timer().isActive());
  m_cine.SetSliderPosition(4);
  EXPECT_FALSE(m_cine.Timer().isActive()) << "a stopped player is not started by the slider";
  EXPECT_EQ(m_cine.PeriodMs(), 50);
}

// (790, 590) lies inside the 800 x 600 area set by Start. The press is paired with a release.
TEST_F(CineView, AnyButtonPressInTheImageAreaStopsPlayback) {
  AddCell(InMemoryClip(4));
  Start();
  ASSERT_TRUE(m_cine.Play());
  m_view.MousePress(MouseButton::Middle, QPoint(790, 590), false, false);
  EXPECT_FALSE(m_cine.Playing());
  EXPECT_FALSE(m_cine.Timer().isActive());
  m_view.MouseRelease(MouseButton::Middle, QPoint(790, 590), false);
}

// With no cells, Play, CanPlay and StepOnce all refuse.
TEST_F(CineView, NothingPlaysWithoutCells) {
  Start();
  EXPECT_FALSE(m_cine.CanPlay());
  EXPECT_FALSE(m_cine.Play());
  EXPECT_FALSE(m_cine.StepOnce(CineStep::Forward));
}

// The gate lets the reader pass only 3 of 8 frames. The test polls every 1 ms, for at most 10 s,
// until those 3 are present.
TEST_F(CineView, AClipPlaysTheFramesThatHaveArrivedWhileTheRestAreRead) {
  QTemporaryDir dir;
  const QString path = dir.filePath("clip.dcm");
  test::ClipSpec spec;
  spec.frames = 8;
  ASSERT_TRUE(test::WriteClipFile(path, spec));
  auto gate = std::make_shared<test::FrameGate>();
  gate->Allow(3);
  auto clip = test::OpenGated(path, gate);
  ASSERT_TRUE(clip);
  DicomImage* image = clip.get();
  AddCell(std::move(clip));
  Start();
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (image->FrameCount() < 3 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(1ms);
  ASSERT_EQ(image->FrameCount(), 3);
  ASSERT_TRUE(m_cine.Play());
  std::vector<int> frames;
  for (int i = 0; i < 4; ++i) {
    m_cine.Tick();
    frames.push_back(image->CurrentFrame());
  }
  // From frame 0, four ticks wrap at the 3 frames present: 1, 2, 0, 1.
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 0, 1})) << "wraps at the three frames present";
  // 1 << 30 is far above the 8 frames, so the rest are read.
  gate->Allow(1 << 30);
  ASSERT_EQ(image->WaitForFrames(10s), FrameReading::Complete);
  // From frame 1, six ticks reach 7 with no wrap, since all 8 frames are now present. Every
  // frame's pixel (5, 4) must then match ClipValue.
  for (int i = 0; i < 6; ++i) m_cine.Tick();
  EXPECT_EQ(image->CurrentFrame(), 7) << "the frames that came meanwhile are played";
  for (int f = 0; f < 8; ++f) {
    image->SetCurrentFrame(f);
    EXPECT_EQ(image->GetPixel(5, 4), test::ClipValue(f, 5, 4));
  }
  m_cine.Stop();
}

}  // namespace
}  // namespace tolmar::viewer
