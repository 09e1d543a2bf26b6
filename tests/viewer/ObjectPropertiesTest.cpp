// The properties of drawing objects: which dialog each class opens, the line
// dialog's lengths and calibration (also for the selected images, 32945), the
// region histogram, the narrowing analysis handed back to the object, texts;
// and the object menu of the viewer's window reaching each dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QThread>
#include <QTimer>
#include <functional>

#include "ViewerFixtures.h"
#include "annotation/DrawEllipse.h"
#include "annotation/DrawLine.h"
#include "annotation/DrawObjList.h"
#include "annotation/DrawPoly.h"
#include "annotation/DrawRect.h"
#include "annotation/DrawText.h"
#include "annotation/DrawTypes.h"
#include "dicom/DicomDataSet.h"
#include "dicom/DicomElement.h"
#include "image/CellPainter.h"
#include "image/ImageFactory.h"
#include "suite/SuiteStrings.h"
#include "viewer/CPictoriumDoc.h"
#include "viewer/ObjectProperties.h"
#include "viewer/PictoriumViewModel.h"
#include "viewer/ui/MainFrame.h"

namespace tolmar::viewer {
namespace {

// Side of the square test image, in pixels.
constexpr int kSize = 128;

// A 128 x 128 image: a horizontal vessel of value 1000 over rows 60 to 69,
// narrowed to rows 63 to 66 for columns 25 to 29; elsewhere (x % 3) + 100.
int PatternValue(int x, int y) {
  // For example, (26, 64) lies in the narrowed part and gives 1000, and (26, 61) lies outside it
  // and gives 26 % 3 + 100 = 102. (10, 61) lies inside the full vessel and gives 1000.
  const bool narrow = x >= 25 && x < 30;
  if (narrow ? (y >= 63 && y <= 66) : (y >= 60 && y <= 69)) return 1000;
  return x % 3 + 100;
}

std::unique_ptr<DicomImage> PatternImage(int instance = 1) {
  test::ImageSpec shape;
  shape.rows = shape.columns = kSize;
  shape.instance = instance;
  shape.modality = "MR";  // stored values are the modality values
  auto dataSet = test::MakeImageDataSet(shape);
  // Two bytes per pixel, low byte first, stored row by row.
  std::vector<uint8_t> pixels(static_cast<size_t>(kSize * kSize * 2));
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const int v = PatternValue(x, y);
      pixels[static_cast<size_t>((y * kSize + x) * 2)] = static_cast<uint8_t>(v & 0xFF);
      pixels[static_cast<size_t>((y * kSize + x) * 2 + 1)] = static_cast<uint8_t>(v >> 8);
    }
  }
  dataSet->SetElement(DicomElement::FromBytes(0x7FE0, 0x0010, vr::OW, pixels));
  std::string reason;
  return BuildImage("memory", *dataSet, 255, ImageSettings{}, reason);
}

template <class T>
T& AddObject(DicomImage& image, std::unique_ptr<T> object) {
  // The reference is taken before the object moves into the image's list, after which the
  // unique_ptr is empty.
  T& added = *object;
  DrawObjList::Of(image).Add(std::move(object));
  return added;
}

std::string NoteText(const CDrawObj& object) {
  // An object without a note gives a fixed text instead of dereferencing null.
  return object.Note() ? object.Note()->Text() : std::string("(no note)");
}

class ObjectProperties : public ::testing::Test {
 protected:
  // Each test registers the drawing object classes before CreateDrawObj is called.
  void SetUp() override { InstallDrawObjects(); }
};

TEST_F(ObjectProperties, EachClassOpensItsOwnDialog) {
  const struct {
    int32_t type;
    PropertiesDialog dialog;
  } cases[] = {
      {draw_type::kLine, PropertiesDialog::Line},
      {draw_type::kVLine, PropertiesDialog::Line},
      {draw_type::kRect, PropertiesDialog::Histogram},
      {draw_type::kRoundRect, PropertiesDialog::Histogram},
      {draw_type::kEllipse, PropertiesDialog::Histogram},
      {draw_type::kPoly, PropertiesDialog::Histogram},
      {draw_type::kAngle, PropertiesDialog::Histogram},
      {draw_type::kWCRect, PropertiesDialog::Histogram},
      {draw_type::kNarrowPoly, PropertiesDialog::Narrowing},
      {draw_type::kText, PropertiesDialog::Text},
      {draw_type::kNote, PropertiesDialog::Text},
      {draw_type::kArrow, PropertiesDialog::None},
  };
  // CreateDrawObj must know every listed type. Lines open the line dialog, regions the histogram,
  // the narrowing polygon its own dialog, texts and notes the text dialog, and arrows none.
  for (const auto& c : cases) {
    auto object = CreateDrawObj(c.type);
    ASSERT_TRUE(object) << c.type;
    EXPECT_EQ(PropertiesDialogOf(*object), c.dialog) << "type " << c.type;
  }
}

TEST_F(ObjectProperties, TheLineDialogCalibratesTheImageAndItsMeasurementsFollow) {
  auto image = PatternImage();
  // 120 across and 50 down: 130 pixels long.
  auto& line = AddObject(*image, std::make_unique<CDrawLine>(image.get(), ImageRect{4, 10, 124, 60}));
  auto& rect = AddObject(*image, std::make_unique<CDrawRect>(image.get(), ImageRect{0, 0, 10, 10}));
  LineProperties properties(*image, line);
  EXPECT_EQ(properties.StartText(), QStringLiteral("X:4, Y:10"));
  EXPECT_EQ(properties.EndText(), QStringLiteral("X:124, Y:60"));
  // sqrt(120 * 120 + 50 * 50) = sqrt(16900) = 130, shown in the note as points while the image has
  // no spacing.
  EXPECT_EQ(properties.PixelLength(), 130);
  EXPECT_EQ(properties.LengthMmText(), QString()) << "no spacing yet";
  EXPECT_EQ(NoteText(line), "Len:130Pt");

  // Zero and negative lengths are refused and leave the column spacing at 0.
  for (const double refused : {0.0, -5.0}) EXPECT_FALSE(properties.Calibrate(refused));
  EXPECT_EQ(image->ColumnSpacing(), 0.0);

  // 65 mm over 130 pixels sets 0.5 mm per pixel on both axes, and the notes switch to millimetres.
  ASSERT_TRUE(properties.Calibrate(65));
  EXPECT_DOUBLE_EQ(image->ColumnSpacing(), 0.5);
  EXPECT_DOUBLE_EQ(image->RowSpacing(), 0.5);
  EXPECT_EQ(properties.LengthMmText(), QStringLiteral("65.00"));
  EXPECT_EQ(NoteText(line), "Len:65mm");
  // 100 pixels of 0.25 square millimetres each.
  EXPECT_EQ(NoteText(rect).substr(0, 6), "Ar:25\r");

  // A line from (7, 7) to (7, 7) has length 0, so no spacing can be derived and the earlier 0.5
  // stays.
  auto& point = AddObject(*image, std::make_unique<CDrawLine>(image.get(), ImageRect{7, 7, 7, 7}));
  LineProperties empty(*image, point);
  EXPECT_FALSE(empty.Calibrate(10)) << "a line of no length cannot calibrate";
  EXPECT_DOUBLE_EQ(image->ColumnSpacing(), 0.5);
}

TEST_F(ObjectProperties, CalibrationGoesToTheSelectedImagesOnly) {
  CPictoriumDoc doc(QString(), nullptr);
  // Three cells in one row, each image with its own instance number.
  for (int i = 1; i <= 3; ++i) doc.AppendCell(std::make_unique<DisplayCell>(PatternImage(i)));
  PictoriumViewModel view(doc);
  view.SetClientRect(QRect(0, 0, 600, 200));
  view.SetLayout(1, 3);
  view.Reinitialise();
  doc.SetSelectionMode(SelectionMode::Image);
  // The plain click selects the third cell, and the second click, passing true, adds the first
  // cell instead of replacing the selection.
  view.ClickSelect(2, 0, false);
  view.ClickSelect(0, 0, true);  // images 1 and 3 selected, image 1 current
  DicomImage& third = doc.Cell(2).Image(0);
  auto& line = AddObject(third, std::make_unique<CDrawLine>(&third, ImageRect{0, 0, 100, 0}));
  DicomImage& first = doc.Cell(0).Image(0);
  auto& calibrating = AddObject(first, std::make_unique<CDrawLine>(&first, ImageRect{0, 0, 200, 0}));
  // 50 mm over 200 pixels gives 0.25 mm per pixel on the first image.
  ASSERT_TRUE(LineProperties(first, calibrating).Calibrate(50));
  EXPECT_DOUBLE_EQ(first.ColumnSpacing(), 0.25);

  // The call returns 1 while the third image takes the spacing and the unselected second keeps 0.
  EXPECT_EQ(view.ApplyCalibrationToSelection(), 1);
  EXPECT_DOUBLE_EQ(third.ColumnSpacing(), 0.25);
  EXPECT_DOUBLE_EQ(third.RowSpacing(), 0.25);
  EXPECT_EQ(doc.Cell(1).Image(0).ColumnSpacing(), 0.0) << "not selected";
  // The third image's 100-pixel line now reads 100 * 0.25 = 25 mm.
  EXPECT_EQ(NoteText(line), "Len:25mm");
}

TEST_F(ObjectProperties, TheHistogramCountsTheRegionAndDrawsCountAgainstValue) {
  auto image = PatternImage();
  // Columns 0 to 3 of rows 0 and 1: values 100, 101, 102, 100 twice.
  auto& rect = AddObject(*image, std::make_unique<CDrawRect>(image.get(), ImageRect{0, 0, 4, 2}));
  // RegionOf gives the area an object covers, and nothing for objects without one, such as lines.
  const auto region = RegionOf(rect);
  ASSERT_TRUE(region);
  const HistogramProperties histogram(*image, *region);
  EXPECT_EQ(histogram.Counts(), (std::map<int64_t, int64_t>{{100, 4}, {101, 2}, {102, 2}}));
  EXPECT_EQ(histogram.Summary().mostValue, 100);
  EXPECT_EQ(histogram.Summary().leastCount, 2);
  // Values 100 to 102 span the 100-wide rectangle starting at x 10, 50 per step. Counts map from
  // the largest, 4, at the top to the smallest, 2, at the bottom, so (101, 2) lands at (60, 50).
  const auto curve = histogram.Curve(QRectF(10, 0, 100, 50));
  ASSERT_EQ(curve.size(), 3u);
  EXPECT_EQ(curve[0], QPointF(10, 0)) << "first value, largest count: top left";
  EXPECT_EQ(curve[1], QPointF(60, 50));
  EXPECT_EQ(curve[2], QPointF(110, 50)) << "last value at the right edge";

  // One value only: a point on the bottom edge, no division by zero.
  auto& one = AddObject(*image, std::make_unique<CDrawRect>(image.get(), ImageRect{0, 0, 1, 3}));
  // A one-column rectangle over rows 0 to 2 holds only the value 100.
  const HistogramProperties single(*image, *RegionOf(one));
  ASSERT_EQ(single.Curve(QRectF(0, 0, 10, 10)).size(), 1u);
  EXPECT_EQ(single.Curve(QRectF(0, 0, 10, 10))[0], QPointF(0, 10));

  auto line = CreateDrawObj(draw_type::kLine);
  EXPECT_FALSE(RegionOf(*line));
}

TEST_F(ObjectProperties, TheNarrowingAnalysisFindsTheNarrowestWidthAndHandsOverItsOutline) {
  auto image = PatternImage();
  auto& vessel = AddObject(*image, std::make_unique<CDrawNarrowPoly>(image.get(), ImageRect{}));
  // The centre line runs along row 65, the vessel's middle, from column 10 to column 40.
  vessel.SetPoints({{10, 65}, {40, 65}});
  NarrowingProperties narrowing(*image, vessel);
  ASSERT_EQ(narrowing.Result().widths.size(), 30u) << "one ray per centre-line point";
  // Edges are the first points outside [970, 1030]: rows 59 and 70 (width 11),
  // rows 62 and 67 where the vessel narrows (width 5).
  EXPECT_EQ(narrowing.WidestText(), QStringLiteral("11.0 pt"));
  EXPECT_EQ(narrowing.NarrowestText(), QStringLiteral("5.0 pt"));

  // A non-numeric threshold is refused, while a percentage is accepted.
  EXPECT_FALSE(narrowing.SetThresholdText(QStringLiteral("wide")));
  ASSERT_TRUE(narrowing.SetThresholdText(QStringLiteral("10%")));
  narrowing.SetRange(4);  // rays end before the vessel's edges
  narrowing.Reanalyse();
  EXPECT_EQ(narrowing.WidestText(), QStringLiteral("6.0 pt")) << "the last points of both sides";
  narrowing.SetRange(15);
  narrowing.Reanalyse();
  EXPECT_EQ(narrowing.NarrowestText(), QStringLiteral("5.0 pt"));
  // With 0.5 mm spacing, the widest 11 points become 11 * 0.5 = 5.5 mm.
  image->SetPixelSpacing(0.5, 0.5);
  narrowing.Reanalyse();
  EXPECT_EQ(narrowing.WidestText(), QStringLiteral("5.5 mm"));

  // Apply(false) hands the outline back in filled mode, and Apply(true) in outline mode.
  narrowing.Apply(false);
  EXPECT_EQ(vessel.DisplayMode(), CDrawNarrowPoly::Mode::Filled);
  // 60 outline points, twice the number of rays, and the outline's box spans the widest edges,
  // rows 59 to 70.
  EXPECT_EQ(vessel.Outline().size(), 60u);
  EXPECT_EQ(vessel.Position().Normalised().top, 59);
  EXPECT_EQ(vessel.Position().Normalised().bottom, 70);
  narrowing.Apply(true);
  EXPECT_EQ(vessel.DisplayMode(), CDrawNarrowPoly::Mode::Outline);
}

TEST_F(ObjectProperties, TextsKeepTheirLinesApartWithCarriageReturns) {
  auto image = PatternImage();
  auto& text = AddObject(*image, std::make_unique<CDrawText>(image.get(), ImageRect{5, 5, 6, 6}));
  // The editor's "\n" is stored as "\r\n", and TextForEditor turns it back.
  ASSERT_TRUE(SetObjectText(text, QStringLiteral("左肺\n结节")));
  EXPECT_EQ(text.Text(), "左肺\r\n结节");
  EXPECT_EQ(TextForEditor(text.Text()), QStringLiteral("左肺\n结节"));
  auto rect = CreateDrawObj(draw_type::kRect);
  // Objects that hold no text refuse it.
  EXPECT_FALSE(SetObjectText(*rect, QStringLiteral("x")));
}

// --- the window's object menu ------------------------------------------------------

template <class Condition>
bool Pump(Condition condition, int milliseconds = 10000) {
  // Spins the event loop in 10 ms slices with 2 ms sleeps until the condition holds or the
  // deadline passes. It then answers with the condition itself, so a success at the last moment
  // still counts.
  QDeadlineTimer deadline(milliseconds);
  while (!condition() && !deadline.hasExpired()) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return condition();
}

// Runs `act` on the modal dialog that `trigger` opens; false when none opened.
bool OnModalDialog(QAction* trigger, const std::function<void(QDialog&)>& act) {
  // The poll timer starts before trigger() because the action blocks in the dialog's own event
  // loop. The timer keeps firing inside that loop, where act runs once.
  bool seen = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || seen) return;
    seen = true;
    act(*dialog);
    // Rejecting a dialog that act left open lets trigger() return.
    if (dialog->isVisible()) dialog->reject();
  });
  poll.start(10);
  trigger->trigger();
  // seen stays false when the action opened no modal dialog, for example with no object under the
  // menu.
  return seen;
}

class ObjectMenu : public ObjectProperties {
 protected:
  // Two pattern cells in a shown frame. The wait lasts until the first cell has a rectangle, so
  // clicks can be mapped onto it; then every image in both cells is selected.
  void SetUp() override {
    ObjectProperties::SetUp();
    for (int i = 1; i <= 2; ++i) m_doc.AppendCell(std::make_unique<DisplayCell>(PatternImage(i)));
    m_frame = std::make_unique<MainFrame>(m_doc, m_settings, nullptr, suite::PictoriumStrings());
    m_frame->resize(900, 600);
    m_frame->show();
    ASSERT_TRUE(Pump([&] { return !m_frame->Model().CellRectangle(0).isEmpty(); }));
    m_doc.SetSelectionMode(SelectionMode::All);
    m_frame->Model().ClickSelect(0, 0, false);
    for (auto& cell : m_doc.Cells()) cell->SetAllSelected(true);
  }
  void TearDown() override {
    // The frame is closed and freed first, while m_doc, which it was built on, still exists.
    m_frame->close();
    m_frame.reset();
  }

  DicomImage& Image() { return m_doc.Cell(0).Image(0); }

  // Right click on an image pixel of the first cell: the object menu's target.
  bool RightClickOn(QPoint imagePoint) {
    PictoriumViewModel& m = m_frame->Model();
    // Places the first image in cell 0's image rectangle, with right and bottom made exclusive,
    // and then aims at the centre of the given pixel.
    const QRect r = m_doc.Cell(0).ImageRectangle(0, m.CellRectangle(0));
    const auto placement =
        PlaceImage(Image(), ImageRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    if (!placement) return false;
    const QPoint screen = placement->ToCell(imagePoint.x() + 0.5, imagePoint.y() + 0.5).toPoint();
    m.MousePress(MouseButton::Right, screen, false, false);
    // True only when the release landed on a drawing object, which becomes the menu's target.
    return m.MouseRelease(MouseButton::Right, screen, false).onDrawingObject;
  }

  QAction* Action(const char* name) {
    // Actions are looked up by their object names.
    return m_frame->findChild<QAction*>(QString::fromLatin1(name));
  }

  CPictoriumDoc m_doc{QString(), nullptr};
  ViewSettings m_settings;
  std::unique_ptr<MainFrame> m_frame;
};

TEST_F(ObjectMenu, ReachesTheLineDialogAndCalibratesTheSelection) {
  auto& line = AddObject(Image(), std::make_unique<CDrawLine>(&Image(), ImageRect{4, 10, 124, 60}));
  // (64, 35) is the midpoint of the line from (4, 10) to (124, 60).
  ASSERT_TRUE(RightClickOn({64, 35}));
  QAction* properties = Action("ObjectProperties");
  ASSERT_NE(properties, nullptr);
  EXPECT_TRUE(OnModalDialog(properties, [](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("长度属性"));
    auto* length = dialog.findChild<QLabel*>(QStringLiteral("PixelLength"));
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->text(), QStringLiteral("130"));
    dialog.findChild<QLineEdit*>(QStringLiteral("NewLength"))->setText(QStringLiteral("65"));
    // With AllSelected checked, the calibration also reaches the second cell, which SetUp
    // selected.
    dialog.findChild<QCheckBox*>(QStringLiteral("AllSelected"))->setChecked(true);
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  }));
  EXPECT_DOUBLE_EQ(Image().ColumnSpacing(), 0.5);
  EXPECT_DOUBLE_EQ(m_doc.Cell(1).Image(0).ColumnSpacing(), 0.5) << "32945 reached the selection";
  EXPECT_EQ(NoteText(line), "Len:65mm");
}

TEST_F(ObjectMenu, ReachesTheHistogramTheNarrowingAndTheTextDialogs) {
  // (100, 100) lies inside this ellipse, so the first right click targets it.
  AddObject(Image(), std::make_unique<CDrawEllipse>(&Image(), ImageRect{80, 80, 120, 120}));
  auto& vessel = AddObject(Image(), std::make_unique<CDrawNarrowPoly>(&Image(), ImageRect{}));
  vessel.SetPoints({{10, 65}, {40, 65}});
  auto& text = AddObject(Image(), std::make_unique<CDrawText>(&Image(), ImageRect{5, 100, 6, 101}));
  text.SetText("old", false);

  ASSERT_TRUE(RightClickOn({100, 100}));
  // The action named 32900 opens the histogram directly, and the ellipse's properties open the
  // same dialog.
  EXPECT_TRUE(OnModalDialog(Action("32900"), [](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("直方图"));
    auto* most = dialog.findChild<QLabel*>(QStringLiteral("MostValue"));
    ASSERT_NE(most, nullptr);
    EXPECT_FALSE(most->text().isEmpty());
  }));
  EXPECT_TRUE(OnModalDialog(Action("ObjectProperties"), [](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("直方图")) << "a region's properties";
  }));

  // (20, 65) lies on the vessel's centre line.
  ASSERT_TRUE(RightClickOn({20, 65}));
  EXPECT_TRUE(OnModalDialog(Action("ObjectProperties"), [](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("狭窄分析结果"));
    // Threshold 30 and range 20 still find the narrowing of 5 points.
    dialog.findChild<QLineEdit*>(QStringLiteral("Threshold"))->setText(QStringLiteral("30"));
    dialog.findChild<QSpinBox*>(QStringLiteral("Range"))->setValue(20);
    dialog.findChild<QPushButton*>(QStringLiteral("Reanalyse"))->click();
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("Narrowest"))->text(),
              QStringLiteral("5.0 pt"));
    dialog.findChild<QRadioButton*>(QStringLiteral("Filled"))->setChecked(true);
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  }));
  EXPECT_EQ(vessel.DisplayMode(), CDrawNarrowPoly::Mode::Filled);
  EXPECT_EQ(vessel.Outline().size(), 60u);

  // (5, 100) is the text object's corner.
  ASSERT_TRUE(RightClickOn({5, 100}));
  EXPECT_TRUE(OnModalDialog(Action("ObjectProperties"), [](QDialog& dialog) {
    auto* editor = dialog.findChild<QPlainTextEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("old"));
    editor->setPlainText(QStringLiteral("new\nlines"));
    // accept() closes the dialog, so OnModalDialog has nothing left to reject, and the newline
    // comes back as "\r\n".
    dialog.accept();
  }));
  EXPECT_EQ(text.Text(), "new\r\nlines");

  // A press elsewhere forgets the menu's object; without a selection nothing opens.
  ASSERT_FALSE(RightClickOn({64, 20}));
  EXPECT_FALSE(OnModalDialog(Action("ObjectProperties"), [](QDialog&) {}));
}

}  // namespace
}  // namespace tolmar::viewer
