/*
 * Exercises the selection and mouse handling of PictoriumViewModel over a CPictoriumDoc. The tests
 * cover how each selection mode sets the per-image selected flags after a click, a navigation
 * step, a cell arriving from the loader or a change of mode, and how window, pan and zoom drags on
 * the current image carry over to the other selected images. Fixtures fill a document with
 * synthetic images, lay them out in a grid, and drive the view with clicks, navigation steps and
 * press/move/release sequences at image centres. Selection is checked as a string of 0/1 flags in
 * cell-then-image order, and image state is read back through RunImageOperation get operations.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ViewerFixtures.h"
#include "viewer/CPictoriumDoc.h"
#include "viewer/ImageOperations.h"
#include "viewer/PictoriumViewModel.h"

namespace tolmar::viewer {
namespace {

// Four cells: series 1 (two cells), series 2 (one cell holding two images), series 3.
class Selection : public ::testing::Test {
 protected:
  // Gives five images in flag order: cell 0, cell 1, the two images of the merged cell 2, then
  // cell 3. The parameter strings below index them in that order.
  void SetUp() override {
    m_doc.AppendCell(std::make_unique<DisplayCell>(test::MakeImage({1, 1})));
    m_doc.AppendCell(std::make_unique<DisplayCell>(test::MakeImage({1, 2})));
    auto merged = std::make_unique<DisplayCell>(test::MakeImage({2, 1}));
    merged->AddImage(test::MakeImage({2, 2}), false);
    // Gives the merged cell a 1 x 2 grid so each of its two images has its own rectangle, which
    // CentreOf needs for imageIndex 1.
    merged->SetGrid(1, 2);
    m_doc.AppendCell(std::move(merged));
    m_doc.AppendCell(std::make_unique<DisplayCell>(test::MakeImage({3, 1})));
    // The 800 x 800 client area with a 2 x 2 layout leaves room for all four cells on one page.
    m_view.SetClientRect(QRect(0, 0, 800, 800));
    m_view.SetLayout(2, 2);
    m_view.Reinitialise();
  }

  // Selected flags in cell order, image by image.
  std::string Flags() {
    // Visits cells, then images within each cell, so the string lines up with the before/after
    // strings of the parameter cases.
    std::string flags;
    for (auto& cell : m_doc.Cells()) {
      for (int i = 0; i < cell->ImageCount(); ++i) flags += cell->IsSelected(i) ? '1' : '0';
    }
    return flags;
  }

  void SelectAll(bool on) {
    for (auto& cell : m_doc.Cells()) cell->SetAllSelected(on);
  }

  // Gives a point inside the image's own rectangle within its cell's rectangle. Presses and moves
  // are sent there so they land on that image.
  QPoint CentreOf(int cellIndex, int imageIndex = 0) {
    const QRect rect =
        m_doc.Cell(cellIndex).ImageRectangle(imageIndex, m_view.CellRectangle(cellIndex));
    return rect.center();
  }

  // m_doc is declared before m_view because members are built in declaration order, and m_view is
  // constructed from m_doc.
  CPictoriumDoc m_doc{QString(), nullptr};
  PictoriumViewModel m_view{m_doc};
};

// One click scenario: the mode, whether the modifier is held, the flags before the click, the
// clicked cell and image, and the flags expected afterwards.
struct ClickCase {
  const char* name;
  SelectionMode mode;
  bool modifier;
  // Each string needs one character per image, five for this fixture, because the test reads it
  // with k++ and does no bounds check.
  const char* before;  // flags of the five images
  int cell, image;
  const char* after;
};

class SelectionOnClick : public Selection, public ::testing::WithParamInterface<ClickCase> {};

// Worked case, "CellAlone": flags 11001 and a plain click on cell 2 clear every image outside that
// cell and select both its images, giving 00110.
TEST_P(SelectionOnClick, FollowsTheSelectionMode) {
  const auto& c = GetParam();
  m_doc.SetSelectionMode(c.mode);
  int k = 0;
  for (auto& cell : m_doc.Cells()) {
    // Flags are set directly on the cells, so each case starts from exactly its before string
    // regardless of what SetSelectionMode selected.
    for (int i = 0; i < cell->ImageCount(); ++i) cell->SetSelected(i, c.before[k++] == '1');
  }
  m_view.ClickSelect(c.cell, c.image, c.modifier);
  EXPECT_EQ(Flags(), c.after);
  // Every click, whatever the mode, makes the clicked cell current and the clicked image the
  // current image.
  EXPECT_EQ(m_view.CurrentIndex(), c.cell);
  EXPECT_EQ(m_view.CurrentImage(), &m_doc.Cell(c.cell).Image(c.image));
}

// The lambda names each instance after its case, so failures report "CellAlone" and the like
// rather than an index. In Group mode the clicked series is selected alone: clicking cell 1
// (series 1) turns 00111 into 11000.
INSTANTIATE_TEST_SUITE_P(
    Modes, SelectionOnClick,
    ::testing::Values(
        ClickCase{"ImageAlone", SelectionMode::Image, false, "11011", 2, 1, "00010"},
        ClickCase{"ImageWithCtrlKeepsOthers", SelectionMode::Image, true, "10001", 2, 1, "10011"},
        ClickCase{"CellAlone", SelectionMode::Cell, false, "11001", 2, 0, "00110"},
        ClickCase{"CellWithShiftKeepsOthers", SelectionMode::Cell, true, "10000", 2, 1, "10110"},
        ClickCase{"AllChangesNothing", SelectionMode::All, false, "01000", 3, 0, "01001"},
        ClickCase{"GroupSelectsTheSeries", SelectionMode::Group, false, "00111", 1, 0, "11000"},
        ClickCase{"GroupIgnoresModifiers", SelectionMode::Group, true, "00111", 2, 0, "00110"}),
    [](const auto& info) { return std::string(info.param.name); });

// One navigation scenario: the cell made current first, the step taken, the flags before the step,
// the expected new current cell and the expected flags.
struct NavigationCase {
  const char* name;
  SelectionMode mode;
  int from;
  Navigation step;
  const char* before;  // flags of the five images
  int current;
  const char* after;
};

class SelectionOnNavigation : public Selection,
                              public ::testing::WithParamInterface<NavigationCase> {};

// Moving to another cell applies the mode to the new current image as a plain
// click there would.
TEST_P(SelectionOnNavigation, ReappliesTheModeToTheNewCurrentImage) {
  const auto& c = GetParam();
  m_doc.SetSelectionMode(c.mode);
  // MakeCurrent runs before the flags are written, so whatever it selects is overwritten by the
  // case's before string before Navigate applies the mode.
  m_view.MakeCurrent(c.from);
  int k = 0;
  for (auto& cell : m_doc.Cells()) {
    for (int i = 0; i < cell->ImageCount(); ++i) cell->SetSelected(i, c.before[k++] == '1');
  }
  // Navigate must report a move. For "ImageLast" from cell 0, the last of the four cells is index
  // 3, and Image mode keeps only its single image: 11111 becomes 00001.
  ASSERT_TRUE(m_view.Navigate(c.step));
  EXPECT_EQ(m_view.CurrentIndex(), c.current);
  EXPECT_EQ(Flags(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SelectionOnNavigation,
    ::testing::Values(
        NavigationCase{"ImageNext", SelectionMode::Image, 0, Navigation::Next, "11111", 1, "01000"},
        NavigationCase{"ImageLast", SelectionMode::Image, 0, Navigation::Last, "11111", 3,
                       "00001"},
        NavigationCase{"CellNextIntoTheMergedCell", SelectionMode::Cell, 1, Navigation::Next,
                       "11001", 2, "00110"},
        NavigationCase{"GroupPrevious", SelectionMode::Group, 3, Navigation::Previous, "11001", 2,
                       "00110"},
        NavigationCase{"GroupFirst", SelectionMode::Group, 3, Navigation::First, "00111", 0,
                       "11000"},
        NavigationCase{"AllSelectsTheNewCurrentAndKeepsTheRest", SelectionMode::All, 0,
                       Navigation::Last, "01000", 3, "01001"}),
    [](const auto& info) { return std::string(info.param.name); });

// The after string has six flags because the loaded series 4 cell sorts after the four existing
// cells.
struct LoadedCellCase {
  const char* name;
  SelectionMode mode;
  const char* after;  // flags after a cell of series 4 arrived (sorted last)
};

class SelectionOnLoad : public Selection, public ::testing::WithParamInterface<LoadedCellCase> {};

// A cell arriving from the loader has its image selected in mode 3 only; the
// flags of the cells already there stay, and the first cell becomes current.
TEST_P(SelectionOnLoad, SelectsTheNewCellInModeAllOnly) {
  const auto& c = GetParam();
  m_doc.SetSelectionMode(c.mode);
  // Cell 2 is made current first so the test can show the load resets the current cell to 0.
  m_view.MakeCurrent(2);
  int k = 0;
  for (auto& cell : m_doc.Cells()) {
    // Starts from 01100 (cell 1 and the first image of the merged cell selected). Every mode keeps
    // these flags, and only All adds a trailing 1 for the new cell.
    for (int i = 0; i < cell->ImageCount(); ++i) cell->SetSelected(i, "01100"[k++] == '1');
  }
  m_doc.CellLoaded(std::make_unique<DisplayCell>(test::MakeImage({.series = 4, .instance = 1})));
  ASSERT_EQ(m_doc.CellCount(), 5);
  EXPECT_EQ(Flags(), c.after);
  EXPECT_EQ(m_view.CurrentIndex(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SelectionOnLoad,
    ::testing::Values(LoadedCellCase{"All", SelectionMode::All, "011001"},
                      LoadedCellCase{"Image", SelectionMode::Image, "011000"},
                      LoadedCellCase{"Cell", SelectionMode::Cell, "011000"},
                      LoadedCellCase{"Group", SelectionMode::Group, "011000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Selection, ALoadedCellSortsIntoPlaceWithItsSelection) {
  // Series 2 instance 0 sorts before the merged cell; in mode 3 its image is
  // selected wherever it lands.
  m_doc.SetSelectionMode(SelectionMode::All);
  SelectAll(false);
  // Series 2 instance 0 sorts ahead of the merged cell, whose first image is instance 1. The new
  // cell therefore becomes index 2 and pushes the merged cell to 3, so the single 1 sits third:
  // 001000.
  m_doc.CellLoaded(std::make_unique<DisplayCell>(test::MakeImage({.series = 2, .instance = 0})));
  EXPECT_EQ(Flags(), "001000");
}

TEST_F(Selection, ModeChangeReappliesTheRuleToTheCurrentImage) {
  // Every image is selected before the mode change, so the 01000 result shows the change itself
  // cleared all but the current cell 1.
  SelectAll(true);
  m_view.MakeCurrent(1);
  m_doc.SetSelectionMode(SelectionMode::Image);
  EXPECT_EQ(Flags(), "01000");
}

TEST_F(Selection, WindowDragInModeAllChangesEveryImage) {
  m_doc.SetSelectionMode(SelectionMode::All);
  SelectAll(false);
  // Each image's starting width is recorded because the check is relative: every image must gain
  // exactly the horizontal drag total.
  std::vector<double> widths;
  for (auto& cell : m_doc.Cells()) {
    for (int i = 0; i < cell->ImageCount(); ++i) {
      OperationArgument a;
      ASSERT_TRUE(RunImageOperation(cell->Image(i), operation::kGetWindow, a));
      widths.push_back(a.width);
    }
  }
  const QPoint start = CentreOf(0);
  ASSERT_TRUE(m_view.MousePress(MouseButton::Right, start, false, false));
  // The horizontal offsets are 30 then 50 from the start, so the accumulated width change is 50.
  // The vertical 10 goes to the centre, which is not checked here.
  m_view.MouseMove(start + QPoint(30, 0), false);
  m_view.MouseMove(start + QPoint(50, 10), false);
  const auto result = m_view.MouseRelease(MouseButton::Right, start + QPoint(50, 10), false);
  // A release after movement is a drag, not a click, so no context menu is requested.
  EXPECT_FALSE(result.openContextMenu);
  size_t k = 0;
  for (auto& cell : m_doc.Cells()) {
    for (int i = 0; i < cell->ImageCount(); ++i) {
      OperationArgument a;
      RunImageOperation(cell->Image(i), operation::kGetWindow, a);
      EXPECT_EQ(a.width, widths[k] + 50) << "image " << k;
      ++k;
    }
  }
}

TEST_F(Selection, WindowDragInModeImageChangesOnlyTheSelection) {
  m_doc.SetSelectionMode(SelectionMode::Image);
  OperationArgument before;
  // Cell 3's width is read as the baseline. The check on cell 0 reuses that value, so it relies on
  // both images starting with the same window width, as images built by MakeImage with the same
  // settings do here.
  RunImageOperation(m_doc.Cell(3).Image(0), operation::kGetWindow, before);
  const QPoint start = CentreOf(0);
  ASSERT_TRUE(m_view.MousePress(MouseButton::Right, start, false, false));
  m_view.MouseMove(start + QPoint(40, 0), false);
  m_view.MouseRelease(MouseButton::Right, start + QPoint(40, 0), false);
  OperationArgument after;
  RunImageOperation(m_doc.Cell(3).Image(0), operation::kGetWindow, after);
  EXPECT_EQ(after.width, before.width);
  RunImageOperation(m_doc.Cell(0).Image(0), operation::kGetWindow, after);
  // The pressed image, cell 0, takes the full 40-pixel horizontal drag as a width change, while
  // cell 3 is untouched.
  EXPECT_EQ(after.width, before.width + 40);
}

// Drags on the first of three 64 x 64 images (window 400 / 100, pan centre
// (32, 32), zoom set to 100) in selection mode 3. The current image follows
// the mouse during the drag (moves count "MouseMulti" = 3 times while Ctrl is
// held, except for zoom); the other images change only at the release, by the
// current image's total, counted 3 times more when Ctrl is held as the right
// or middle button goes up.
enum class Measured { Window, Pan, Zoom };

// One drag scenario: the button, whether the middle button is set to window, the tool, Ctrl during
// moves and at release, what is measured, and the expected values for the dragged image and for
// the other two.
struct DragCase {
  const char* name;
  MouseButton button;
  bool middleButtonWindow;
  Tool tool;
  bool ctrlWhileMoving;
  bool ctrlAtRelease;
  Measured measured;
  std::pair<int, int> current;  // (width, centre), (pan x, pan y) or (zoom, 0) after the release
  std::pair<int, int> others;
};

class CtrlDrag : public ::testing::TestWithParam<DragCase> {
 protected:
  // Three 64 x 64 images side by side in a 600 x 200 area, all selected through All mode.
  void SetUp() override {
    for (int instance = 1; instance <= 3; ++instance) {
      m_doc.AppendCell(std::make_unique<DisplayCell>(
          test::MakeImage({.series = 1, .instance = instance, .rows = 64, .columns = 64})));
    }
    m_doc.SetSelectionMode(SelectionMode::All);
    m_view.SetClientRect(QRect(0, 0, 600, 200));
    m_view.SetLayout(1, 3);
    m_view.Reinitialise();
    for (auto& cell : m_doc.Cells()) {
      // Zoom is set to 100 on every image so all three start equal. The test asserts this before
      // each drag for cells 1 and 2.
      OperationArgument zoom{100};
      RunImageOperation(cell->Image(0), operation::kSetZoom, zoom);
    }
  }

  // Maps each measured quantity to a pair so one EXPECT_EQ compares it. Zoom has a single value,
  // so the second member is 0.
  std::pair<int, int> StateOf(int cell, Measured measured) {
    OperationArgument a;
    switch (measured) {
      case Measured::Window:
        RunImageOperation(m_doc.Cell(cell).Image(0), operation::kGetWindow, a);
        return {static_cast<int>(a.width), static_cast<int>(a.centre)};
      case Measured::Pan:
        RunImageOperation(m_doc.Cell(cell).Image(0), operation::kGetPan, a);
        return {a.x, a.y};
      case Measured::Zoom:
        RunImageOperation(m_doc.Cell(cell).Image(0), operation::kGetZoom, a);
        return {a.value, 0};
    }
    // Unreached while the switch covers every Measured value; it keeps the function from ending
    // without a return.
    return {};
  }

  QPoint CentreOf(int cell) {
    return m_doc.Cell(cell).ImageRectangle(0, m_view.CellRectangle(cell)).center();
  }

  CPictoriumDoc m_doc{QString(), nullptr};
  PictoriumViewModel m_view{m_doc};
};

TEST_P(CtrlDrag, OthersFollowAtTheReleaseWithTheirOwnFactor) {
  const DragCase& c = GetParam();
  ViewSettings settings = m_view.CurrentSettings();
  settings.middleButtonWindow = c.middleButtonWindow;
  // A multiplier of 3 makes Ctrl visible in the numbers. For a window drag the moves total (20,
  // 6), or (60, 18) with Ctrl, giving 400 + 60 = 460 and 100 + 18 = 118. At a Ctrl release the
  // others get 60 x 3 = 180 and 18 x 3 = 54, so 580 and 154.
  settings.mouseMultiplier = 3;
  m_view.SetMouseSettings(settings);
  m_view.SetTool(c.tool);
  const auto initial = StateOf(1, c.measured);
  ASSERT_EQ(StateOf(2, c.measured), initial);

  // Window drags move (10, 4) then (10, 2); pan drags (2, 1) then (1, 1);
  // zoom drags 10 then 5 to the right.
  const std::vector<QPoint> moves = c.measured == Measured::Window ? std::vector{QPoint(10, 4), QPoint(10, 2)}
                                    : c.measured == Measured::Pan  ? std::vector{QPoint(2, 1), QPoint(1, 1)}
                                                                   : std::vector{QPoint(10, 0), QPoint(5, 0)};
  QPoint at = CentreOf(0);
  ASSERT_TRUE(m_view.MousePress(c.button, at, false, c.ctrlWhileMoving));
  for (const QPoint& move : moves) {
    at += move;
    m_view.MouseMove(at, c.ctrlWhileMoving);
    // During the drag only cell 0 changes; cells 1 and 2 must still hold their starting values
    // after every move.
    EXPECT_EQ(StateOf(1, c.measured), initial) << "the others wait for the release";
    EXPECT_EQ(StateOf(2, c.measured), initial);
  }
  const auto result = m_view.MouseRelease(c.button, at, c.ctrlAtRelease);
  EXPECT_FALSE(result.openContextMenu);
  EXPECT_EQ(StateOf(0, c.measured), c.current);
  EXPECT_EQ(StateOf(1, c.measured), c.others);
  EXPECT_EQ(StateOf(2, c.measured), c.others);
}

// Pan totals are (3, 2), and the centre moves against the drag: 32 - 3 = 29, 32 - 2 = 30. With
// Ctrl throughout, the current image moves (9, 6) to (23, 26), and the others move (27, 18) to (5,
// 14).
INSTANTIATE_TEST_SUITE_P(
    Roles, CtrlDrag,
    ::testing::Values(
        // Window: totals (20, 6) without Ctrl, (60, 18) with it.
        DragCase{"WindowWithoutCtrl", MouseButton::Right, false, Tool::Drawing, false, false,
                 Measured::Window, {420, 106}, {420, 106}},
        DragCase{"WindowCtrlThroughout", MouseButton::Right, false, Tool::Drawing, true, true,
                 Measured::Window, {460, 118}, {580, 154}},
        DragCase{"WindowCtrlOnlyAtRelease", MouseButton::Right, false, Tool::Drawing, false, true,
                 Measured::Window, {420, 106}, {460, 118}},
        DragCase{"WindowCtrlLetGoBeforeTheButton", MouseButton::Right, false, Tool::Drawing, true,
                 false, Measured::Window, {460, 118}, {460, 118}},
        DragCase{"SwappedMiddleWindowCtrlThroughout", MouseButton::Middle, true, Tool::Drawing,
                 true, true, Measured::Window, {460, 118}, {580, 154}},
        // Pan: the centre moves against the drag; totals (3, 2), (9, 6) with Ctrl.
        DragCase{"MiddlePanWithoutCtrl", MouseButton::Middle, false, Tool::Drawing, false, false,
                 Measured::Pan, {29, 30}, {29, 30}},
        DragCase{"MiddlePanCtrlOnlyAtRelease", MouseButton::Middle, false, Tool::Drawing, false,
                 true, Measured::Pan, {29, 30}, {23, 26}},
        DragCase{"MiddlePanCtrlThroughout", MouseButton::Middle, false, Tool::Drawing, true, true,
                 Measured::Pan, {23, 26}, {5, 14}},
        DragCase{"SwappedRightPanCtrlOnlyAtRelease", MouseButton::Right, true, Tool::Drawing,
                 false, true, Measured::Pan, {29, 30}, {23, 26}},
        // The left button's tools are never multiplied at the release.
        DragCase{"PanToolCtrlThroughout", MouseButton::Left, false, Tool::Pan, true, true,
                 Measured::Pan, {23, 26}, {23, 26}},
        DragCase{"ZoomToolCtrlThroughout", MouseButton::Left, false, Tool::Zoom, true, true,
                 Measured::Zoom, {115, 0}, {115, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CtrlDrag, AHugeFactorSaturatesInsteadOfWrappingAround) {
  // Two moves of 10 with a factor of 2^31 - 1 are each more than an int holds;
  // the totals stay at the largest int, so every image ends at the widest
  // window (the 12-bit table's 4096) and the highest centre (stored 4095, read
  // as 4095 - 1000 = 3095 with the CT intercept), where a wrapped, negative
  // total would have given the narrowest.
  ViewSettings settings = m_view.CurrentSettings();
  // The Ctrl press with the right button makes each move's change and the release factor exceed
  // the int range.
  settings.mouseMultiplier = std::numeric_limits<int>::max();
  m_view.SetMouseSettings(settings);
  const QPoint start = CentreOf(0);
  ASSERT_TRUE(m_view.MousePress(MouseButton::Right, start, false, true));
  m_view.MouseMove(start + QPoint(10, 10), true);
  m_view.MouseMove(start + QPoint(20, 20), true);
  m_view.MouseRelease(MouseButton::Right, start + QPoint(20, 20), true);
  for (int cell = 0; cell < 3; ++cell)
    EXPECT_EQ(StateOf(cell, Measured::Window), std::make_pair(4096, 3095)) << "cell " << cell;
}

TEST_F(CtrlDrag, OthersPanOnlyAsFarAsTheCurrentImageCouldGo) {
  // The current image's centre is 2 pixels from its left edge: a drag 10 to
  // the right moves it by 2, and the others by the same 2.
  OperationArgument nearEdge;
  nearEdge.x = 2;
  nearEdge.y = 32;
  // Only the dragged image is moved near its left edge; cells 1 and 2 keep the centre (32, 32)
  // they started with.
  ASSERT_TRUE(RunImageOperation(m_doc.Cell(0).Image(0), operation::kSetPan, nearEdge));
  const QPoint start = CentreOf(0);
  ASSERT_TRUE(m_view.MousePress(MouseButton::Middle, start, false, false));
  m_view.MouseMove(start + QPoint(10, 0), false);
  m_view.MouseRelease(MouseButton::Middle, start + QPoint(10, 0), false);
  // The dragged image stops at x = 0, a move of 2 rather than 10. That actual move is what the
  // others receive: 32 - 2 = 30.
  EXPECT_EQ(StateOf(0, Measured::Pan), std::make_pair(0, 32));
  EXPECT_EQ(StateOf(1, Measured::Pan), std::make_pair(30, 32));
  EXPECT_EQ(StateOf(2, Measured::Pan), std::make_pair(30, 32));
}

TEST_F(Selection, RightClickWithoutMovementOpensTheMenuAndChangesNothing) {
  OperationArgument before;
  RunImageOperation(m_doc.Cell(1).Image(0), operation::kGetWindow, before);
  const QPoint point = CentreOf(1);
  // Press and release at the same point, with no move between them, counts as a click, not a drag.
  ASSERT_TRUE(m_view.MousePress(MouseButton::Right, point, false, false));
  const auto result = m_view.MouseRelease(MouseButton::Right, point, false);
  EXPECT_TRUE(result.openContextMenu);
  EXPECT_FALSE(result.changed);
  OperationArgument after;
  RunImageOperation(m_doc.Cell(1).Image(0), operation::kGetWindow, after);
  EXPECT_EQ(after.width, before.width);
  EXPECT_EQ(after.centre, before.centre);
}

TEST_F(Selection, MiddleButtonWindowsWhenTheButtonsAreSwapped) {
  ViewSettings settings;
  settings.middleButtonWindow = true;
  CPictoriumDoc doc{QString(), nullptr};
  doc.AppendCell(std::make_unique<DisplayCell>(test::MakeImage({1, 1})));
  // This test builds its own document and view because the settings are passed to the view's
  // constructor. The fixture's view is built without them.
  PictoriumViewModel view(doc, settings);
  view.SetClientRect(QRect(0, 0, 400, 400));
  view.SetLayout(1, 1);
  view.Reinitialise();
  OperationArgument before;
  RunImageOperation(doc.Cell(0).Image(0), operation::kGetWindow, before);
  view.MousePress(MouseButton::Middle, {200, 200}, false, false);
  view.MouseMove({220, 200}, false);
  view.MouseRelease(MouseButton::Middle, {220, 200}, false);
  OperationArgument after;
  RunImageOperation(doc.Cell(0).Image(0), operation::kGetWindow, after);
  // With the buttons swapped, a 20-pixel horizontal middle drag widens the window by 20, as a
  // right drag does by default.
  EXPECT_EQ(after.width, before.width + 20);
}

TEST_F(Selection, ZoomDragIsRepeatedOnTheSelectedImagesOnly) {
  m_doc.SetSelectionMode(SelectionMode::Image);
  m_view.SetTool(Tool::Zoom);
  // Makes cell 3 the only selected image before the drag begins.
  m_view.ClickSelect(3, 0, false);
  auto zoomOf = [this](int cell) {
    OperationArgument zoom;
    RunImageOperation(m_doc.Cell(cell).Image(0), operation::kGetZoom, zoom);
    return zoom.value;
  };
  const int before[] = {zoomOf(0), zoomOf(1), zoomOf(3)};
  const QPoint start = CentreOf(0);
  ASSERT_TRUE(
      m_view.MousePress(MouseButton::Left, start, false, true));  // Ctrl keeps cell 3 selected
  m_view.MouseMove(start + QPoint(10, 0), false);
  m_view.MouseRelease(MouseButton::Left, start + QPoint(10, 0), false);
  // The pressed image's zoom change is measured first. Cell 3 must follow it exactly, and the
  // unselected cell 1 must stay as it was.
  const int change = zoomOf(0) - before[0];
  EXPECT_NE(change, 0);
  EXPECT_EQ(zoomOf(3) - before[2], change);
  EXPECT_EQ(zoomOf(1), before[1]);
}

TEST_F(Selection, MovingOverAnImageReadsRowColumnAndValue) {
  const QPoint point = CentreOf(3);
  m_view.MouseMove(point, false);
  const PixelReadout& readout = m_doc.Readout();
  EXPECT_GE(readout.row, 0);
  EXPECT_GE(readout.column, 0);
  // GetPixel takes the column first, so the readout's column and row are passed in that order.
  EXPECT_EQ(readout.value, m_doc.Cell(3).Image(0).GetPixel(readout.column, readout.row));
  EXPECT_NE(readout.value, -1000);
}

}  // namespace
}  // namespace tolmar::viewer
