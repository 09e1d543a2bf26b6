// The tool panels and the thumbnail bar: persisted layout lists, bar
// visibility and full screen, the window page's values, the filter buttons'
// geometry, the colour button's messages, and thumbnails made off the
// user-interface thread for a 300-slice series while the event loop runs on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFrame>
#include <QPainter>
#include <QPalette>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include "ViewerFixtures.h"
#include "dicom/DicomDataSet.h"
#include "image/GreyImage.h"
#include "image/ImageFactory.h"
#include "suite/ProfileStore.h"
#include "suite/SuiteStrings.h"
#include "viewer/CPictoriumDoc.h"
#include "viewer/panels/PanelModels.h"
#include "viewer/panels/ThumbnailMaker.h"
#include "viewer/ui/MainFrame.h"
#include "viewer/ui/PictoriumView.h"
#include "viewer/ui/panels/ColourPicker.h"
#include "viewer/ui/panels/FrameBars.h"
#include "viewer/ui/panels/MiniImageView.h"
#include "viewer/ui/panels/ToolPages.h"

namespace tolmar::viewer {
namespace {

// Pump handles events in 10 ms slices, with a 2 ms sleep between them, until the condition holds
// or the deadline passes. It then returns the condition's last value, so a condition that turns
// true at the deadline still counts.
template <class Condition>
bool Pump(Condition condition, int milliseconds = 20000) {
  QDeadlineTimer deadline(milliseconds);
  while (!condition() && !deadline.hasExpired()) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return condition();
}

// Add refuses any row or column count outside 1..100. Reading a damaged profile clamps the stored
// numbers into that range instead of refusing them.
TEST(LayoutLists, AListOfThreeReadsBackInOrderAndStoredNumbersAreHeldTo1To100) {
  test::PrivateProfileFolder folder;
  suite::ProfileStore profile(QStringLiteral("Pictorium"));
  LayoutList merge = LayoutList::Read(profile, LayoutList::kMergeFormats);
  EXPECT_TRUE(merge.Entries().empty());
  EXPECT_TRUE(merge.Add(2, 3));
  EXPECT_TRUE(merge.Add(1, 1));
  EXPECT_TRUE(merge.Add(100, 4));
  EXPECT_FALSE(merge.Add(0, 2)) << "0 rows are refused";
  EXPECT_FALSE(merge.Add(2, 101));
  // After Save, a new ProfileStore reads the three entries back in the order they were added.
  ASSERT_TRUE(merge.Save(profile));
  suite::ProfileStore again(QStringLiteral("Pictorium"));
  EXPECT_EQ(LayoutList::Read(again, LayoutList::kMergeFormats).Entries(),
            (std::vector<GridFormat>{{2, 3}, {1, 1}, {100, 4}}));
  EXPECT_TRUE(LayoutList::Read(again, LayoutList::kScreenLayouts).Entries().empty())
      << "the two lists are kept apart";

  // A damaged profile: numbers out of range and a huge count.
  profile.WriteProfileInt("ViewFormat", "Count", 2000000000);
  profile.WriteProfileInt("ViewFormat", "Row1", 0);
  profile.WriteProfileInt("ViewFormat", "Col1", 5000);
  profile.WriteProfileInt("ViewFormat", "Row2", -7);
  const LayoutList damaged = LayoutList::Read(profile, LayoutList::kScreenLayouts);
  ASSERT_EQ(damaged.Entries().size(), static_cast<size_t>(LayoutList::kMaxEntries));
  // Row 0 is raised to 1 and column 5000 is lowered to 100.
  EXPECT_EQ(damaged.Entries()[0], (GridFormat{1, 100}));
  // Row -7 becomes 1, and the absent Col2 reads as 2.
  EXPECT_EQ(damaged.Entries()[1], (GridFormat{1, 2})) << "a missing column is 2";
  // The third entry has no stored row or column, so both read as 2.
  EXPECT_EQ(damaged.Entries()[2], (GridFormat{2, 2}));
}

// Full screen hides every bar, but saving while in full screen stores the bars chosen before it,
// and leaving full screen restores them.
TEST(BarVisibilityTest, FullScreenHidesEveryBarAndBringsBackTheOnesShown) {
  test::PrivateProfileFolder folder;
  suite::ProfileStore profile(QStringLiteral("Pictorium"));
  BarVisibility bars = BarVisibility::Read(profile);
  // Defaults: standard tool bar, status, thumbnails and panels shown.
  EXPECT_TRUE(bars.Shown(FrameBar::Standard));
  EXPECT_FALSE(bars.Shown(FrameBar::Measure));
  EXPECT_FALSE(bars.Shown(FrameBar::WindowPresets));
  EXPECT_TRUE(bars.Shown(FrameBar::Thumbnails));
  // Measure is shown and Thumbnails hidden, so the restored state differs from the defaults and
  // the test can tell them apart.
  bars.SetShown(FrameBar::Measure, true);
  bars.SetShown(FrameBar::Thumbnails, false);
  bars.ToggleFullScreen();
  for (const FrameBar bar : kFrameBars) EXPECT_FALSE(bars.Shown(bar));
  // Leaving the program in full screen keeps the bars the user had.
  bars.Save(profile);
  bars.ToggleFullScreen();
  EXPECT_TRUE(bars.Shown(FrameBar::Measure));
  EXPECT_FALSE(bars.Shown(FrameBar::Thumbnails));
  EXPECT_TRUE(bars.Shown(FrameBar::Status));
  suite::ProfileStore again(QStringLiteral("Pictorium"));
  // Measure is saved as 1 and V_Bar_MiniImg as 0, as set before full screen; the untouched
  // V_Bar_Tools is saved as 1.
  EXPECT_EQ(again.GetProfileInt("Bars", "V_Bar_Measure", -1), 1);
  EXPECT_EQ(again.GetProfileInt("Bars", "V_Bar_MiniImg", -1), 0);
  EXPECT_EQ(again.GetProfileInt("Bars", "V_Bar_Tools", -1), 1);
}

// One row of the table: page height, button count, expected group height, and whether any button
// is placed.
struct FilterCase {
  const char* label;
  int pageHeight;
  int count;
  int groupHeight;
  bool laidOut;
};

class FilterButtons : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterButtons, FollowTheGroupBoxRule) {
  const FilterCase& c = GetParam();
  const FilterButtonLayout layout =
      LayOutFilterButtons(QRect(8, 8, 200, 40), c.pageHeight, c.count);
  // The group height is the larger of the page's room and the 212 the buttons need. For example,
  // page height 400 gives 400 - 10 - 8 = 382, and 230 gives exactly 212.
  EXPECT_EQ(layout.group.height(), c.groupHeight);
  // When the page is lower than 212 + 18 = 230, no button is laid out, as in the TooLow case with
  // 200.
  ASSERT_EQ(layout.buttons.size(), c.laidOut ? static_cast<size_t>(c.count) : 0u);
  if (!c.laidOut) return;
  // 20 in from each side, the first 20 below the top, 22 high, 32 apart.
  EXPECT_EQ(layout.buttons.front(), QRect(28, 28, 160, 22));
  // With six buttons the last one's top is 28 + 32 x 5 = 188.
  EXPECT_EQ(layout.buttons.back().top(), 28 + 32 * (c.count - 1));
}

// Six buttons need 6 x 32 + 20 = 212 pixels; the group box reaches 10 above the bottom.
INSTANTIATE_TEST_SUITE_P(Heights, FilterButtons,
                         ::testing::Values(FilterCase{"Stretched", 400, 6, 400 - 10 - 8, true},
                                           FilterCase{"JustEnough", 230, 6, 212, true},
                                           FilterCase{"TooLow", 200, 6, 212, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// WindowPageState turns the image's window into slider positions in stored values and edit values
// in modality units.
TEST(WindowPage, SlidersRunInStoredValuesAndEditsInModalityUnits) {
  // A 16-bit CT image, 12 bits stored, rescale intercept -1024: the range is 4096 values.
  test::ImageSpec spec;
  auto dataSet = test::MakeImageDataSet(spec);
  // Intercept -1024 with slope 1; the 12 stored bits give 2^12 = 4096 slider values.
  dataSet->SetElement(DicomElement::FromText(0x0028, 0x1052, vr::DS, "-1024"));
  dataSet->SetElement(DicomElement::FromText(0x0028, 0x1053, vr::DS, "1"));
  std::string reason;
  auto image = BuildImage("ct", *dataSet, 255, ImageSettings{}, reason);
  ASSERT_TRUE(image) << reason;
  auto* grey = dynamic_cast<GreyImage*>(image.get());
  ASSERT_TRUE(grey);
  // Width 400 and centre 40 in modality units: the centre slider is 40 - (-1024) = 1064 in stored
  // values, and the width stays 400 because the slope is 1.
  ASSERT_TRUE(grey->SetWindow(400, 40));
  const WindowPageState state = WindowPageState::Of(image.get());
  EXPECT_TRUE(state.enabled);
  EXPECT_EQ(state.valueRange, 4096);
  EXPECT_EQ(state.widthSlider, 400);
  EXPECT_EQ(state.centreSlider, 40 + 1024) << "the centre slider in stored values";
  EXPECT_DOUBLE_EQ(state.centreEdit, 40);
  EXPECT_EQ(state.modality, "CT");
  // Having no image and having a colour image both disable the page.
  EXPECT_FALSE(WindowPageState::Of(nullptr).enabled);
  test::ImageSpec colour;
  colour.photometric = "RGB";
  colour.bitsAllocated = 8;
  EXPECT_FALSE(WindowPageState::Of(test::MakeImage(colour).get()).enabled);
}

struct SpeedCase {
  const char* label;
  int position;
  int periodMs;
  const char* text;
};

class CineSpeed : public ::testing::TestWithParam<SpeedCase> {};

// Each slider position maps to a timer period and a label from the suite strings.
TEST_P(CineSpeed, PeriodAndLabelFollowTheSlider) {
  EXPECT_EQ(CinePeriodMs(GetParam().position), GetParam().periodMs);
  EXPECT_EQ(CineSpeedText(GetParam().position, suite::PictoriumStrings()),
            QString::fromUtf8(GetParam().text));
}

// Position 0 gives 41 ms and position 4 gives 50 ms. Positions 23 and 24 both give 1000 ms but use
// different label forms, and position 30 gives 7000 ms.
INSTANTIATE_TEST_SUITE_P(Positions, CineSpeed,
                         ::testing::Values(SpeedCase{"Start", 4, 50, "每秒20帧"},
                                           SpeedCase{"OneASecond", 23, 1000, "每秒1帧"},
                                           SpeedCase{"OneSecondAFrame", 24, 1000, "1秒一帧"},
                                           SpeedCase{"Fastest", 0, 41, "每秒24帧"},
                                           SpeedCase{"Slowest", 30, 7000, "7秒一帧"}),
                         [](const auto& info) { return std::string(info.param.label); });

// An unselected entry has face-coloured lines with light and dark edges on the window colour. A
// selected one has them on the highlight colour, with light and dark swapped.
TEST(GridEntries, AreDrawnAsLinesInTheFaceColourOnTheWindowColour) {
  QPalette palette;
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Highlight, Qt::blue);
  palette.setColor(QPalette::Button, Qt::gray);
  palette.setColor(QPalette::Light, Qt::yellow);
  palette.setColor(QPalette::Dark, Qt::darkGreen);
  QImage picture(60, 50, QImage::Format_RGB32);
  {
    QPainter painter(&picture);
    // {1, 2} is one row and two columns, so only one vertical line is drawn.
    PaintGridEntry(painter, picture.rect(), {1, 2}, false, palette);
  }
  // Inset 6 left/top, 8 right/bottom: the grid is x 6..51, y 6..41; two columns
  // put a line at x = 6 + 46 / 2 = 29.
  EXPECT_EQ(picture.pixel(29, 20), QColor(Qt::gray).rgb()) << "the line in the face colour";
  EXPECT_EQ(picture.pixel(28, 20), QColor(Qt::yellow).rgb()) << "one pixel up-left, light";
  EXPECT_EQ(picture.pixel(30, 20), QColor(Qt::darkGreen).rgb()) << "one pixel down-right, dark";
  EXPECT_EQ(picture.pixel(15, 20), QColor(Qt::white).rgb()) << "the window colour between";
  {
    QPainter painter(&picture);
    PaintGridEntry(painter, picture.rect(), {1, 2}, true, palette);
  }
  EXPECT_EQ(picture.pixel(15, 20), QColor(Qt::blue).rgb());
  EXPECT_EQ(picture.pixel(28, 20), QColor(Qt::darkGreen).rgb()) << "light and dark exchanged";
}

// The signals must come in order: opened, closed, changed only when the colour actually differs,
// then confirmed. Closing without a choice gives cancelled instead.
TEST(ColourButton, ReportsOpenCloseChangeAndConfirmationInOrder) {
  ColourPicker picker(1010, Qt::red, "默认", "更多颜色...");
  picker.show();
  QStringList said;
  // record returns a slot that logs the signal's name, its colour as #rrggbb and the id 1010 given
  // to the picker.
  const auto record = [&](const char* what) {
    return [&, what](QColor colour, int id) {
      said << QStringLiteral("%1 %2 %3").arg(what, colour.name()).arg(id);
    };
  };
  QObject::connect(&picker, &ColourPicker::PopUpOpened, record("opened"));
  QObject::connect(&picker, &ColourPicker::PopUpClosed, record("closed"));
  QObject::connect(&picker, &ColourPicker::SelectionChanged, record("changed"));
  QObject::connect(&picker, &ColourPicker::SelectionConfirmed, record("confirmed"));
  QObject::connect(&picker, &ColourPicker::SelectionCancelled, record("cancelled"));
  picker.click();
  ASSERT_TRUE(picker.PopUp());
  EXPECT_EQ(picker.PopUp()->findChildren<QToolButton*>().size(), 42) << "40 boxes, default, more";
  // The colour boxes are found by object name.
  auto* gold = picker.PopUp()->findChild<QToolButton*>("Gold");
  ASSERT_TRUE(gold);
  EXPECT_EQ(gold->toolTip(), "Gold");
  gold->click();
  EXPECT_EQ(said, (QStringList{"opened #ff0000 1010", "closed #ff0000 1010", "changed #ffd700 1010",
                               "confirmed #ffd700 1010"}));
  EXPECT_EQ(picker.Colour(), QColor(255, 215, 0));
  // The same colour again: confirmed, but nothing changed.
  said.clear();
  picker.click();
  picker.PopUp()->findChild<QToolButton*>("Gold")->click();
  EXPECT_EQ(said,
            (QStringList{"opened #ffd700 1010", "closed #ffd700 1010", "confirmed #ffd700 1010"}));
  // Closed without a choice: cancelled.
  said.clear();
  picker.click();
  picker.PopUp()->close();
  // Events are processed after close so the resulting signals are recorded before the check.
  QApplication::processEvents();
  EXPECT_EQ(said,
            (QStringList{"opened #ffd700 1010", "closed #ffd700 1010", "cancelled #ffd700 1010"}));
}

// A series of `count` slices of `side` x `side` pixels, as loaded cells.
void FillSeries(CPictoriumDoc& doc, int count, int side) {
  // Each slice gets instance number i + 1, and image 0 of every cell is marked selected.
  for (int i = 0; i < count; ++i) {
    test::ImageSpec spec;
    spec.instance = i + 1;
    spec.rows = spec.columns = side;
    doc.AppendCell(std::make_unique<DisplayCell>(test::MakeImage(spec)));
    doc.Cell(i).SetSelected(0, true);
  }
}

// While a thumbnail is queued, Thumbnail returns a null image. The thumbnail is then made off the
// window thread, the callback is called, and the result is kept until the image's picture changes.
TEST(Thumbnails, AreMadeOffTheWindowThreadAndKeptUntilThePictureChanges) {
  CPictoriumDoc doc(QString(), nullptr);
  FillSeries(doc, 3, 64);
  int announced = 0;
  ThumbnailMaker maker([&] { ++announced; });
  // Pausing keeps the request queued, so Pending can be checked before any work is done.
  maker.SetPaused(true);
  DicomImage& image = doc.Cell(0).Image(0);
  EXPECT_TRUE(maker.Thumbnail(image, QSize(32, 24), Qt::darkBlue).isNull());
  EXPECT_EQ(maker.Pending(), 1);
  maker.SetPaused(false);
  ASSERT_TRUE(Pump([&] { return maker.Pending() == 0 && announced > 0; }));
  const QImage thumbnail = maker.Thumbnail(image, QSize(32, 24), Qt::darkBlue);
  ASSERT_EQ(thumbnail.size(), QSize(32, 24));
  // A square image in a 32 x 24 box: 24 x 24 in the middle, the background beside it.
  EXPECT_EQ(thumbnail.pixel(1, 12), QColor(Qt::darkBlue).rgb());
  EXPECT_EQ(maker.Pending(), 0) << "asked again: the same thumbnail, nothing new to make";
  // A new window is a new picture.
  ASSERT_TRUE(dynamic_cast<GreyImage&>(image).SetWindow(2, 128));
  EXPECT_TRUE(maker.Thumbnail(image, QSize(32, 24), Qt::darkBlue).isNull());
  ASSERT_TRUE(Pump([&] { return maker.Pending() == 0; }));
  EXPECT_FALSE(maker.Thumbnail(image, QSize(32, 24), Qt::darkBlue).isNull());
  // Retain with an empty set drops every kept thumbnail.
  maker.Retain({});
  EXPECT_EQ(maker.Ready(), 0) << "images gone, thumbnails gone";
}

// With the worker paused, the window must still show, paint and handle events; only after it
// resumes are the 300 thumbnails made.
TEST(ThumbnailBar, ThreeHundredSlicesNeverHoldTheWindowUp) {
  test::PrivateProfileFolder folder;
  CPictoriumDoc doc(QString(), nullptr);
  FillSeries(doc, 300, 128);
  MainFrame frame(doc, ViewSettings{}, nullptr, suite::PictoriumStrings());
  frame.resize(1000, 800);
  MiniImageView* bar = frame.Bars().Thumbnails();
  // The worker is held from the start: the window is shown and painted without a thumbnail...
  bar->Maker().SetPaused(true);
  frame.show();
  ASSERT_TRUE(bar->isVisible());
  // Waits up to 5 s for the layout to give the bar a usable size.
  ASSERT_TRUE(Pump([&] { return bar->width() >= 100 && bar->height() >= 300; }, 5000))
      << bar->width() << " x " << bar->height();
  // Painted (offscreen windows paint when grabbed) with every thumbnail asked for.
  const QImage placeholders = bar->grab().toImage();
  EXPECT_FALSE(placeholders.isNull());
  // One paint asks for every slice: 300 queued and none ready.
  EXPECT_EQ(bar->Maker().Pending(), 300);
  EXPECT_EQ(bar->Maker().Ready(), 0);
  // ...and the event loop goes on meanwhile: a timer and an input event are handled.
  bool timerRan = false;
  QTimer::singleShot(0, [&] { timerRan = true; });
  ASSERT_TRUE(Pump([&] { return timerRan; }, 5000));
  // Navigating to the last slice is still answered while the thumbnails wait.
  frame.Model().Navigate(Navigation::Last);
  EXPECT_EQ(frame.Model().CurrentIndex(), 299);
  EXPECT_EQ(bar->Maker().Ready(), 0) << "still nothing made";
  // Let go, the 300 arrive and the bar shows them.
  bar->Maker().SetPaused(false);
  // Resuming must turn the whole queue into 300 ready thumbnails.
  ASSERT_TRUE(Pump([&] { return bar->Maker().Pending() == 0 && bar->Maker().Ready() == 300; }));
  const QImage shown = bar->grab().toImage();
  EXPECT_FALSE(shown.isNull());
}

// Thumbnails are asked for only when the bar paints: while hidden it asks for none, and once shown
// again it asks for all 20.
TEST(ThumbnailBar, AHiddenBarMakesNoThumbnails) {
  test::PrivateProfileFolder folder;
  CPictoriumDoc doc(QString(), nullptr);
  FillSeries(doc, 20, 32);
  MainFrame frame(doc, ViewSettings{}, nullptr, suite::PictoriumStrings());
  frame.resize(1000, 800);
  ThumbnailMaker& maker = frame.Bars().Thumbnails()->Maker();
  maker.SetPaused(true);
  frame.show();
  // Triggering the bar's toggle action hides it.
  frame.Bars().Toggle(FrameBar::Thumbnails)->trigger();
  ASSERT_FALSE(frame.Bars().Thumbnails()->isVisible());
  // The whole window painted: the hidden bar is not.
  frame.grab();
  EXPECT_EQ(maker.Pending() + maker.Ready(), 0);
  frame.Bars().Toggle(FrameBar::Thumbnails)->trigger();
  // Waits for the shown bar to be laid out before the window is grabbed.
  ASSERT_TRUE(Pump([&] { return frame.Bars().Thumbnails()->height() > 100; }, 5000));
  frame.grab();
  EXPECT_EQ(maker.Pending(), 20);
}

}  // namespace
}  // namespace tolmar::viewer
