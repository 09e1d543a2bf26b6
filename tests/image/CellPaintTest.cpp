// Display cells: fit zoom and placement, zoom and pan limits, transforms and
// their history, the ruler, the overlay size limit and the interpolation.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <random>

#include "ImageTestData.h"
#include "dicom/DicomCodec.h"
#include "image/BilinearScaler.h"
#include "image/CategoryImage.h"
#include "image/CellPainter.h"
#include "image/DisplaySettings.h"
#include "image/ImageFactory.h"
#include "image/OrientationLabels.h"
#include "image/OverlayText.h"
#include "MissingOracle.h"

namespace tolmar {
namespace {

using test::ImageDataSet;

// QFont needs an application object; one for the whole test program.
QGuiApplication& App() {
  // Qt keeps references to argc and argv for as long as the application object lives, so both are
  // static rather than locals of this call.
  static int argc = 1;
  static char name[] = "image_tests";
  static char* argv[] = {name, nullptr};
  // A test that already made an application object is reused; otherwise one is created and never
  // deleted, so it lasts for the whole test program as the QFont-based painting needs.
  static QGuiApplication* app = QGuiApplication::instance()
                                    ? static_cast<QGuiApplication*>(QGuiApplication::instance())
                                    : new QGuiApplication(argc, argv);
  return *app;
}

// Builds a category 2 image of 8 allocated bits, 8 stored bits and high bit 7 from the given bytes
// in row order; a failed build still returns null, but the EXPECT reports the reason first.
std::unique_ptr<DicomImage> Grey8(int rows, int columns, const std::vector<uint8_t>& pixels,
                                  const std::string& spacing = {}) {
  ImageDataSet d;
  d.Grey(rows, columns, 8, 8, 7).Pixels8(pixels);
  // Pixel spacing (0028,0030) is written only when given, as DS text such as "0.5\\0.7"; an empty
  // string leaves the element out.
  if (!spacing.empty()) d.Text(0x0028, 0x0030, vr::DS, spacing);
  std::string reason;
  auto image = BuildImage("cell.dcm", d.Get(), 2, {}, reason);
  EXPECT_TRUE(image) << reason;
  return image;
}

// Value i * 7 mod 251 makes neighbours differ, so a pixel painted from the wrong place shows. For
// example, i = 36 gives 252 mod 251 = 1.
std::vector<uint8_t> Ramp(int rows, int columns) {
  std::vector<uint8_t> v(static_cast<size_t>(rows) * columns);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 7 % 251);
  return v;
}

// Reference rectangle and display settings are process-wide, so each test starts from and leaves
// behind the same state and none leaks into the next.
class CellTest : public ::testing::Test {
 protected:
  // Interpolation is off by default; the tests that check the bilinear path turn it on themselves.
  void SetUp() override {
    App();
    SetProgramReferenceRect({});
    DisplaySettings s;
    s.interpolation = false;
    SetDisplaySettings(s);
  }
  void TearDown() override {
    SetProgramReferenceRect({});
    SetDisplaySettings({});
  }
};

// The 512 x 512 image goes into a 256 x 256 cell: 256 / 512 gives 50 %.
TEST_F(CellTest, LargeImageInSmallCellFitsAtHalfAndInsetHidesFourImagePixels) {
  auto image = Grey8(512, 512, std::vector<uint8_t>(512 * 512, 9));
  QImage target(256, 256, QImage::Format_RGB32);
  QPainter painter(&target);
  ASSERT_TRUE(PaintCell(*image, painter, {0, 0, 256, 256}));
  EXPECT_EQ(FitZoom(*image), 50);
  const auto place = PlaceImage(*image, {0, 0, 256, 256});
  ASSERT_TRUE(place);
  // Four image pixels are dropped on each side and two screen pixels on each side of the cell.
  // That is the same 2 : 1 ratio as the 50 % zoom, so the inset removes whole image pixels.
  EXPECT_EQ(place->source, (ImageRect{4, 4, 508, 508}));
  EXPECT_EQ(place->destination, (ImageRect{2, 2, 254, 254}));
}

// Expected zoom is the smaller of the two ratios. For the 400 x 400 reference that is min(400 /
// 200 columns, 400 / 100 rows) = min(200 %, 400 %) = 200 %.
TEST_F(CellTest, FitZoomFollowsTheNarrowerSideOfTheReference) {
  auto image = Grey8(100, 200, std::vector<uint8_t>(100 * 200, 1));
  SetProgramReferenceRect({0, 0, 400, 400});
  EXPECT_EQ(FitZoom(*image), 200);  // 200 columns into 400 pixels
  // Once the image has its own reference rectangle, it wins over the program-wide one: min(100 /
  // 200, 400 / 100) gives 50 %.
  image->Display().referenceRect = {0, 0, 100, 400};
  EXPECT_EQ(FitZoom(*image), 50);
}

struct ZoomCase {
  const char* name;
  int start;
  int delta;
  int expected;
};

class ZoomLimitTest : public CellTest, public ::testing::WithParamInterface<ZoomCase> {};

// Cases: 10 - 9 = 1 is raised to 2, 100 - 5000 to 2, 100 + 900 = 1000 is cut to 800, and 100 + 50
// = 150 stays.
TEST_P(ZoomLimitTest, ZoomStaysWithinTwoAndEightHundredPercent) {
  auto image = Grey8(64, 64, std::vector<uint8_t>(64 * 64, 1));
  // A start of 0 may fail SetZoom; the zoom then keeps whatever value the image opened with.
  ASSERT_TRUE(SetZoom(*image, GetParam().start) || GetParam().start == 0);
  CommandArgument a;
  a.value = GetParam().delta;
  // One CommandArgument carries the delta in to kZoomBy, and its value field is then overwritten
  // by kGetZoom with the resulting zoom.
  image->RunCommand(image_command::kZoomBy, a);
  image->RunCommand(image_command::kGetZoom, a);
  EXPECT_EQ(a.value, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Steps, ZoomLimitTest,
                         ::testing::Values(ZoomCase{"DownToOne", 10, -9, 2}, ZoomCase{"FarDown", 100, -5000, 2},
                                           ZoomCase{"UpToThousand", 100, 900, 800},
                                           ZoomCase{"Inside", 100, 50, 150}),
                         [](const auto& info) { return std::string(info.param.name); });

// The numbers imply the pan starts at the centre, 32. x goes 32 to 64 and y 32 to 0, each stopping
// after 32 steps. The reported moves carry the sign of the request, while the pan value moves the
// other way.
TEST_F(CellTest, PanningPastTheEdgeStopsAtTheEdge) {
  auto image = Grey8(64, 64, std::vector<uint8_t>(64 * 64, 1));
  int movedX = 0, movedY = 0;
  PanBy(*image, -1000, 1000, &movedX, &movedY);
  EXPECT_EQ(image->PanX(), 64);
  EXPECT_EQ(image->PanY(), 0);
  EXPECT_EQ(movedX, -32);
  EXPECT_EQ(movedY, 32);
  // Nothing can move any further, so the call returns 0.
  EXPECT_EQ(PanBy(*image, -5, 0), 0);  // already at the edge
}

// The image is 12 columns (already a multiple of 4, so no padding) by 10 rows, with unequal
// spacing. Each zoom and pan pair is painted twice: once with a source rectangle far larger than
// the frame, once with a small inner one in an offset cell.
TEST_F(CellTest, PaintingNeverReadsOutsideTheFrameWhateverZoomPanOrSource) {
  auto image = Grey8(10, 12, Ramp(10, 12), "0.5\\0.7");
  DisplaySettings s;
  s.interpolation = true;
  SetDisplaySettings(s);
  QImage target(300, 200, QImage::Format_RGB32);
  QPainter painter(&target);
  for (const int zoom : {2, 37, 100, 799}) {
    for (const auto& pan : {std::pair{0, 0}, std::pair{12, 10}, std::pair{-50, 900}}) {
      SetZoom(*image, zoom);
      SetPan(*image, pan.first, pan.second);
      // SourceRect() returns a reference, so this writes a rectangle reaching 100 pixels past
      // every edge straight into the image.
      image->SourceRect() = {-100, -100, 1000, 1000};
      PaintCell(*image, painter, {0, 0, 300, 200});
      image->SourceRect() = {3, 3, 5, 5};
      PaintCell(*image, painter, {7, 9, 300, 200});
      // PlaceImage can yield nothing; the bounds are checked only when it yields a placement. Its
      // source must stay within the padded width and the row count.
      if (const auto place = PlaceImage(*image, {0, 0, 300, 200})) {
        EXPECT_GE(place->source.left, 0);
        EXPECT_GE(place->source.top, 0);
        EXPECT_LE(place->source.right, image->PaddedColumns());
        EXPECT_LE(place->source.bottom, image->Rows());
      }
    }
  }
}

// An 8 x 8 image at 100 % in a 20 x 20 cell is centred at (20 - 8) / 2 = 6, so it covers 6 to 14
// on both axes.
TEST_F(CellTest, UnscaledCellShowsEveryPixelThroughTheGreyRampAndBorder) {
  // 8 x 8 at 100 %: the picture lands at the cell centre pixel for pixel.
  auto image = Grey8(8, 8, Ramp(8, 8));
  SetZoom(*image, 100);
  QImage target(20, 20, QImage::Format_RGB32);
  // Blue shows any pixel PaintCell left untouched, so the red border and black background checks
  // below prove both were painted.
  target.fill(Qt::blue);
  QPainter painter(&target);
  PaintCellOptions o;
  o.border = CellBorder::Active;
  ASSERT_TRUE(PaintCell(*image, painter, {0, 0, 20, 20}, o));
  // The painter is ended before pixels are read back from the target image.
  painter.end();
  const auto place = PlaceImage(*image, {0, 0, 20, 20});
  ASSERT_TRUE(place);
  EXPECT_EQ(place->destination, (ImageRect{6, 6, 14, 14}));
  const auto* frame = image->Frame();
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Eight columns need no padding, so the frame row stride is 8. The test expects the 8-bit
      // default window to pass each value through as an equal grey.
      const int v = (*frame)[static_cast<size_t>(y * 8 + x)];
      ASSERT_EQ(target.pixel(6 + x, 6 + y), qRgb(v, v, v)) << x << "," << y;
    }
  }
  EXPECT_EQ(target.pixel(0, 0), qRgb(255, 0, 0));   // active border
  EXPECT_EQ(target.pixel(1, 10), qRgb(255, 0, 0));  // second ring
  EXPECT_EQ(target.pixel(3, 3), qRgb(0, 0, 0));     // background
}

// Zoom 300 with interpolation on. The expected picture is scaled with ScaleScalar from the same
// rendered bitmap and source rectangle that PlaceImage reports.
TEST_F(CellTest, EnlargedCellsShowTheBilinearPictureAtTheDestination) {
  auto image = Grey8(8, 8, Ramp(8, 8));
  DisplaySettings s;
  s.interpolation = true;
  SetDisplaySettings(s);
  SetZoom(*image, 300);
  QImage target(40, 40, QImage::Format_RGB32);
  QPainter painter(&target);
  ASSERT_TRUE(PaintCell(*image, painter, {0, 0, 40, 40}));
  painter.end();
  const auto place = PlaceImage(*image, {0, 0, 40, 40});
  ASSERT_TRUE(place);
  const DibBitmap* dib = image->RenderedBitmap();
  // The fields are bits, width, height, stride and bytes per pixel. Row(0) is the top row and is
  // stored last, so a negative stride walks the bitmap top-down from there.
  PictureView view{dib->Row(0), dib->Width(), dib->Height(), -dib->Stride(), 1};
  // Clearing the two low bits rounds down to a multiple of 4, so a destination 23 wide is compared
  // over 20 columns only.
  const int dw = place->destination.Width() & ~3, dh = place->destination.Height() & ~3;
  std::vector<uint8_t> expected;
  ASSERT_TRUE(BilinearScaler::ScaleScalar(view, place->source, dw, dh, expected));
  for (int y = 0; y < dh; ++y) {
    for (int x = 0; x < dw; ++x) {
      const int v = expected[static_cast<size_t>(y * dw + x)];
      ASSERT_EQ(target.pixel(place->destination.left + x, place->destination.top + y), qRgb(v, v, v)) << x << "," << y;
    }
  }
}

// Heights stay at 200, so only the width changes. 300 % at 200 wide becomes 300 x 300 / 200 = 450
// % at 300 wide, then 450 x 30 / 300 = 45 % at 30 wide.
TEST_F(CellTest, FixedZoomFollowsTheCellWidth) {
  auto image = Grey8(8, 8, Ramp(8, 8));
  QImage target(400, 400, QImage::Format_RGB32);
  QPainter painter(&target);
  SetZoom(*image, 300);
  PaintCell(*image, painter, {0, 0, 200, 200});
  PaintCell(*image, painter, {0, 0, 300, 200});
  EXPECT_EQ(image->Zoom(), 450);
  PaintCell(*image, painter, {0, 0, 30, 200});
  EXPECT_EQ(image->Zoom(), 45);
}

// Codes as the case names use them: 1 mirror, 2 flip, 3 rotate left, 4 rotate right. A mirror or
// flip repeated, and a left turn followed by a right one, leave no record; two left turns, and a
// mirror then a rotation, stay in the history.
struct HistoryCase {
  const char* name;
  std::vector<int> applied;
  std::vector<int32_t> history;
};

class TransformHistoryTest : public CellTest, public ::testing::WithParamInterface<HistoryCase> {};

TEST_P(TransformHistoryTest, UndoingTheLastTransformRemovesItsRecord) {
  auto image = Grey8(6, 8, Ramp(6, 8));
  for (const int code : GetParam().applied) ASSERT_TRUE(image->ApplyTransform(code));
  EXPECT_EQ(image->Transforms(), GetParam().history);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, TransformHistoryTest,
    ::testing::Values(HistoryCase{"MirrorTwice", {1, 1}, {}}, HistoryCase{"FlipTwice", {2, 2}, {}},
                      HistoryCase{"LeftThenRight", {3, 4}, {}}, HistoryCase{"LeftTwice", {3, 3}, {3, 3}},
                      HistoryCase{"MirrorThenRotate", {1, 3}, {1, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// Three rows of four columns with row spacing 0.5 and column spacing 0.25. After the left turn
// there are four rows of three real columns (padded to 4), and the two spacings swap.
TEST_F(CellTest, RotationMovesPixelsSizesSpacingAndSourceRectangle) {
  // 3 rows x 4 columns; rotating left makes 4 rows of 3 (padded to 4) columns.
  auto image = Grey8(3, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, "0.5\\0.25");
  ASSERT_TRUE(image->ApplyTransform(3));
  EXPECT_EQ(image->PaddedColumns(), 4);
  EXPECT_EQ(image->Columns(), 3);
  EXPECT_EQ(image->Rows(), 4);
  EXPECT_DOUBLE_EQ(image->RowSpacing(), 0.25);
  EXPECT_DOUBLE_EQ(image->ColumnSpacing(), 0.5);
  // New row j is old column 3 - j read from top to bottom; the padding is 0.
  const std::vector<uint8_t> expected{4, 8, 12, 0, 3, 7, 11, 0, 2, 6, 10, 0, 1, 5, 9, 0};
  // Each group of four is one new row; its last byte is the padding column.
  EXPECT_EQ(*image->Frame(), expected);
  // The source rectangle spans the 3 real columns, not the 4 padded ones, and the 4 new rows.
  EXPECT_EQ(image->SourceRect(), (ImageRect{0, 0, 3, 4}));
  EXPECT_TRUE(image->Display().changed);
  // Rotating back turns the padding column into a fourth row of zeros: the new
  // height is always the old padded width.
  ASSERT_TRUE(image->ApplyTransform(4));
  // Old padded width 4 becomes the row count, so the former padding column turns into the last row
  // of zeros. Left then right cancel, leaving the history empty.
  EXPECT_EQ(image->Rows(), 4);
  EXPECT_EQ(*image->Frame(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 0}));
  EXPECT_TRUE(image->Transforms().empty());
}

TEST_F(CellTest, TransformRoundTripsRestoreRealImages) {
  // CT_small.dcm is read from the pydicom test data directory; when it cannot be read,
  // TOLMAR_ORACLE_MISSING reports the missing data.
  const std::string path = std::string(TOLMAR_PYDICOM_DIR) + "/CT_small.dcm";
  auto ds = ReadDicomImage(path, ReadMode::FullRead);
  if (!ds) TOLMAR_ORACLE_MISSING() << "pydicom test files are not installed";
  std::string reason;
  auto image = BuildImage(path, *ds, 1, {}, reason);
  ASSERT_TRUE(image) << reason;
  const std::vector<uint8_t> original = *image->Frame();
  const ImageRect source = image->SourceRect();
  // Every sequence runs on the image the previous one left. Each earlier sequence is a full round
  // trip (four quarter turns, or a repeated mirror or flip), so each starts from the original
  // frame.
  for (const std::vector<int>& codes : {std::vector<int>{3, 3, 3, 3}, {1, 1}, {2, 2}, {4, 4, 4, 4}, {1, 2, 3, 3}}) {
    for (const int code : codes) ASSERT_TRUE(image->ApplyTransform(code));
    // Only the frame is compared for this sequence: mirror plus flip is one half turn and the two
    // left turns are a second one. The source rectangle is not checked here.
    if (codes == std::vector<int>{1, 2, 3, 3}) {
      EXPECT_EQ(*image->Frame(), original);  // mirror both ways = half turn
      continue;
    }
    EXPECT_EQ(*image->Frame(), original);
    EXPECT_EQ(image->SourceRect(), source);
  }
}

TEST_F(CellTest, OrientationLabelsFollowTransforms) {
  // Direction cosines for the row along +x and the column along +y give these four labels.
  auto labels = OrientationLabelsFromCosines("1\\0\\0\\0\\1\\0");
  ASSERT_EQ(labels, (std::vector<std::string>{"[R]", "[A]", "[L]", "[P]"}));
  // Code 3 moves every label one place to the front, and code 4 undoes that. Code 1 swaps the
  // first and third labels, and code 2, below, swaps the second and fourth.
  MoveOrientationLabels(labels, 3);
  EXPECT_EQ(labels, (std::vector<std::string>{"[A]", "[L]", "[P]", "[R]"}));
  MoveOrientationLabels(labels, 4);
  MoveOrientationLabels(labels, 1);
  EXPECT_EQ(labels, (std::vector<std::string>{"[L]", "[A]", "[R]", "[P]"}));
  MoveOrientationLabels(labels, 2);
  EXPECT_EQ(labels, (std::vector<std::string>{"[L]", "[P]", "[R]", "[A]"}));
  // Spaces around the text and lower case are accepted for a patient position.
  EXPECT_EQ(OrientationLabelsFromPosition(" hfdl "), (std::vector<std::string>{"[P]", "[R]", "[A]", "[L]"}));
  EXPECT_TRUE(OrientationLabelsFromPosition("XYZ").empty());
  // A row direction halfway between two axes yields no labels at all.
  EXPECT_TRUE(OrientationLabelsFromCosines("0.5\\0.5\\0\\0\\1\\0").empty());
  EXPECT_EQ(OrientationLabelsFromCosines("0\\0\\-1\\0\\1\\0").front(), "[H]");
}

TEST(RulerTest, TenCentimetresWithTwentyOneTicksAtHalfMillimetrePixels) {
  // 100 mm at 0.5 mm per pixel and zoom 1.0 is 200 pixels. 21 ticks over it are 10 pixels apart,
  // one every 5 mm. The tick length is 400 / 40 = 10, capped at 8.
  const RulerGeometry r = ComputeRuler(0.5, 0.5, 1.0, 400, 400, false);
  EXPECT_EQ(r.lengthMm, 100);
  EXPECT_DOUBLE_EQ(r.pixels, 200);
  EXPECT_EQ(r.tickCount, 21);
  EXPECT_DOUBLE_EQ(r.tickSpacing, 10);
  EXPECT_EQ(r.tickLength, 8);  // 400 / 40 = 10, at most 8 on screen
  // Zero spacing yields no ruler, and so does zoom 8 with the last size reduced to 10.
  EXPECT_EQ(ComputeRuler(0, 0.5, 1.0, 400, 400, false).lengthMm, 0);
  EXPECT_EQ(ComputeRuler(0.5, 0.5, 8.0, 400, 10, false).lengthMm, 0);
}

// Each paint starts from a fresh black target with fresh settings, so equal images mean overlays
// drew nothing. A 140-wide cell is under the 150 limit; at 400 the ruler appears because the image
// has 0.5 mm spacing.
TEST_F(CellTest, SmallCellsShowNoOverlaysAndLargeOnesDo) {
  auto image = Grey8(64, 64, std::vector<uint8_t>(64 * 64, 0), "0.5\\0.5");
  auto paint = [&](int w, int h, bool overlays) {
    DisplaySettings s;
    s.interpolation = false;
    s.showOverlays = overlays;
    SetDisplaySettings(s);
    QImage target(w, h, QImage::Format_RGB32);
    target.fill(Qt::black);
    QPainter painter(&target);
    PaintCell(*image, painter, {0, 0, w, h});
    return target;
  };
  EXPECT_EQ(paint(140, 400, true), paint(140, 400, false));  // "MaxDispSize" 150
  EXPECT_NE(paint(400, 400, true), paint(400, 400, false));  // the ruler appears
}

TEST(OverlayTextTest, PatientNameLosesUnknownEndingAndFormatsAreSafe) {
  ImageDataSet d;
  d.Text(0x0010, 0x0010, vr::PN, "DOE^JOHN^Unknown^X")
      .Text(0x0028, 0x0030, vr::DS, "0.5\\0.5")
      .Text(0x0020, 0x0013, vr::IS, "12")
      .Text(0x0008, 0x0020, vr::DA, "20240131");
  ImageInfoItem name{0x0010, 0x0010, "PN", "%s", 1, 1, 1, 0};
  // The name loses the component starting at "Unknown" and everything after it.
  EXPECT_EQ(FormatOverlayItem(name, d.Get(), {}), "DOE^JOHN");
  ImageInfoItem spacing{0x0028, 0x0030, "DS", "%.2f mm|2", 1, 1, 1, 0};
  EXPECT_EQ(FormatOverlayItem(spacing, d.Get(), {}), "1.00 mm");
  ImageInfoItem number{0x0020, 0x0013, "IS", "Im: %.0f", 1, 1, 1, 0};
  EXPECT_EQ(FormatOverlayItem(number, d.Get(), {}), "Im: 12");
  ImageInfoItem date{0x0008, 0x0020, "DA", "%s", 1, 1, 1, 0};
  // A DA value is shown with dots between year, month and day.
  EXPECT_EQ(FormatOverlayItem(date, d.Get(), {}), "2024.01.31");
  ImageInfoItem missing{0x0008, 0x0080, "LO", "%s", 1, 1, 1, 0};
  // An element missing from the data set formats to an empty string.
  EXPECT_EQ(FormatOverlayItem(missing, d.Get(), {}), "");
  ImageInfoItem record{0x0503, 0x0002, "LO", "Bed %s", 1, 1, 1, 0};
  // The text for this group comes from the callback, which receives the element number (2 here)
  // rather than reading the data set.
  EXPECT_EQ(FormatOverlayItem(record, d.Get(), [](uint16_t e) { return e == 2 ? std::string("12") : ""; }),
            "Bed 12");
  // Hostile formats print the bare value.
  EXPECT_EQ(SafeFormatText("%s%s%n", "abc"), "abc");
  EXPECT_EQ(SafeFormatText("%*d", "abc"), "abc");
  EXPECT_EQ(SafeFormatNumber("%s", 2.5), "2.5");
  // A doubled percent sign stays a literal percent; only the single %s is filled.
  EXPECT_EQ(SafeFormatText("100%% %s", "x"), "100% x");
}

// A fixed seed keeps the noise the same on every run. Three source rectangles are tried: the whole
// picture, an inner part, and one reaching 4 pixels past each edge. For each, the Scale path must
// match ScaleScalar byte for byte.
TEST(BilinearTest, FastPathEqualsThePixelByPixelFormula) {
  std::mt19937 random(7);
  for (const int bpp : {1, 3}) {
    const int w = 37, h = 29;
    std::vector<uint8_t> picture(static_cast<size_t>(w) * h * bpp);
    for (auto& v : picture) v = static_cast<uint8_t>(random());
    PictureView view{picture.data(), w, h, w * bpp, bpp};
    for (const ImageRect source : {ImageRect{0, 0, 37, 29}, ImageRect{3, 5, 20, 17}, ImageRect{-4, -4, 40, 33}}) {
      std::vector<uint8_t> fast, scalar;
      BilinearScaler scaler;
      ASSERT_TRUE(scaler.Scale(view, source, 100, 76, fast));
      ASSERT_TRUE(BilinearScaler::ScaleScalar(view, source, 100, 76, scalar));
      EXPECT_EQ(fast, scalar);
    }
  }
}

TEST(BilinearTest, TwoPixelsDoubledBlendTowardsTheRealNeighbourAndZeroBeyond) {
  // Row 10, 20, 30: the rectangle holds the first two; its right neighbour 30
  // is real, and below the image there is nothing (0).
  const std::vector<uint8_t> picture{10, 20, 30};
  // The fields are bits, width 3, height 1, stride 3 bytes and 1 byte per pixel; ScaleScalar is
  // static, so no scaler object is needed.
  PictureView view{picture.data(), 3, 1, 3, 1};
  std::vector<uint8_t> out;
  ASSERT_TRUE(BilinearScaler::ScaleScalar(view, {0, 0, 2, 1}, 4, 2, out));
  // Row 0: u = 0, .5, 1, 1.5 -> 10, 15, 20, 25. Row 1: v = .5 -> half of it.
  EXPECT_EQ(out, (std::vector<uint8_t>{10, 15, 20, 25, 5, 7, 10, 12}));
}

}  // namespace
}  // namespace tolmar
