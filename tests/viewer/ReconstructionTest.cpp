// Multiplanar reconstruction: a synthetic volume whose every value says where
// it comes from (column, row and slice), so each pixel of a plane is checked
// against the point of the line and the slice it must hold; the start check,
// the line geometry, the drag zones and the panels.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <numbers>

#include "ViewerFixtures.h"
#include "image/CellPainter.h"
#include "dicom/DicomDataSet.h"
#include "image/ImageFactory.h"
#include "viewer/CPictoriumDoc.h"
#include "viewer/PictoriumViewModel.h"
#include "viewer/mpr/PanelGeometry.h"
#include "viewer/mpr/PlaneBuilder.h"
#include "viewer/mpr/Reconstruction.h"

namespace tolmar::viewer {
namespace {

// Tests the reconstruction code on a volume built in memory. MakeSlice writes a DICOM data set
// with pixel spacing, slice thickness, slice location and pixel data whose values encode their own
// column, row and slice, and BuildImage turns that data set into a DicomImage. Plane passes a
// LineSegment from CuttingSegment to GatherPlane, which samples every slice, and hands the samples
// to MakePlaneImage, so the plane tests can decode each pixel with OriginOf. Parameterised suites
// cover the segment geometry, the drag zones and the start check, while plain tests cover drags,
// panel layout and plane spacing. The ReconstructionView fixture builds a document, a view model
// over it and a Reconstruction over the view, and fills the document before Start is called.
constexpr double kPi = std::numbers::pi;

// Where a value of the volume comes from: value = slice x 256 + row x 16 + column.
struct Origin {
  // Column and row of the slice pixel, and the index k the slice was made with, as decoded from a
  // plane pixel.
  int x, y, slice;
  // Defaulted equality lets ASSERT_EQ compare decoded origins field by field.
  bool operator==(const Origin&) const = default;
};
// Four bits each for column and row keep the three fields apart only while both stay below 16,
// which every layout here does; for example (5, 3, slice 2) gives 2 x 256 + 48 + 5 = 565.
int VolumeValue(int x, int y, int slice) { return slice * 256 + y * 16 + x; }
// Reverses VolumeValue: 565 & 15 = 5, (565 >> 4) & 15 = 3, 565 >> 8 = 2. Only values stored in
// full decode correctly, so 8-bit slices, which keep only the low byte, are checked without it.
Origin OriginOf(int value) { return {value & 15, (value >> 4) & 15, value >> 8}; }
// Gives gtest a readable form of an Origin for its failure messages.
std::ostream& operator<<(std::ostream& out, const Origin& o) {
  return out << "(" << o.x << "," << o.y << ", slice " << o.slice << ")";
}

// Each field lands in the slice's data set, so each start check case changes a single field to
// make one slice differ from the rest.
struct SliceLayout {
  int columns = 14;  // padded to 16 in memory
  int rows = 11;
  int series = 4;
  // Row and column spacing as one backslash-separated value; an empty string leaves the pixel
  // spacing element out of the data set.
  std::string spacing = "0.5\\0.5";
  std::string thickness = "5";
  int bitsAllocated = 16;
};

// Slice `k` of the volume at `location`.
std::unique_ptr<DicomImage> MakeSlice(int k, double location, const SliceLayout& layout = {}) {
  // The image spec gives the basic image data set; instance numbers start at 1, so slice k becomes
  // instance k + 1.
  test::ImageSpec shape;
  shape.rows = layout.rows;
  shape.columns = layout.columns;
  shape.series = layout.series;
  shape.instance = k + 1;
  shape.modality = "MR";
  shape.bitsAllocated = layout.bitsAllocated;
  auto d = test::MakeImageDataSet(shape);
  // Pixel spacing (0028,0030) is written only when given, which the missing-spacing test relies
  // on.
  if (!layout.spacing.empty())
    d->SetElement(DicomElement::FromText(0x0028, 0x0030, vr::DS, layout.spacing));
  // Slice thickness (0018,0050) is written in every case, even as "0".
  d->SetElement(DicomElement::FromText(0x0018, 0x0050, vr::DS, layout.thickness));
  char text[32];
  // %g writes the short form of the location, so 30 becomes "30" and 0.5 becomes "0.5".
  std::snprintf(text, sizeof text, "%g", location);
  // Slice location (0020,1041) is the value Start sorts by, and the only field the repeated-slice
  // case changes.
  d->SetElement(DicomElement::FromText(0x0020, 0x1041, vr::DS, text));
  std::vector<uint8_t> pixels;
  // Values go in row order with no padding; 16-bit values are written low byte first, so 565
  // becomes 0x35 then 0x02.
  for (int y = 0; y < layout.rows; ++y) {
    for (int x = 0; x < layout.columns; ++x) {
      const int v = VolumeValue(x, y, k);
      pixels.push_back(static_cast<uint8_t>(v & 0xFF));
      if (layout.bitsAllocated == 16) pixels.push_back(static_cast<uint8_t>(v >> 8));
    }
  }
  // OW for 16-bit words, OB for single bytes.
  d->SetElement(
      DicomElement::FromBytes(0x7FE0, 0x0010, layout.bitsAllocated == 16 ? vr::OW : vr::OB, pixels));
  std::string reason;
  return BuildImage("memory", *d, 255, ImageSettings{}, reason);
}

// Slice k holds index k in its pixels and locations[k] as its location, so the order of the
// locations does not depend on the encoded index; a descending list tests the sorting done on
// start.
std::vector<std::unique_ptr<DicomImage>> MakeVolume(const std::vector<double>& locations,
                                                    const SliceLayout& layout = {}) {
  std::vector<std::unique_ptr<DicomImage>> slices;
  for (size_t k = 0; k < locations.size(); ++k)
    slices.push_back(MakeSlice(static_cast<int>(k), locations[k], layout));
  return slices;
}

// Borrowed pointers for GatherPlane; the unique_ptr vector keeps ownership and must outlive their
// use.
std::vector<const DicomImage*> Pointers(const std::vector<std::unique_ptr<DicomImage>>& slices) {
  std::vector<const DicomImage*> out;
  for (const auto& s : slices) out.push_back(s.get());
  return out;
}

// The first slice serves as reference for both calls; a failed gather gives nullptr, which the
// tests check with ASSERT_TRUE before reading pixels.
std::unique_ptr<DicomImage> Plane(const std::vector<std::unique_ptr<DicomImage>>& slices,
                                  const LineSegment& segment, bool quick, bool mirrored) {
  PlaneSamples samples;
  if (!GatherPlane(*slices.front(), Pointers(slices), segment, quick, samples)) return nullptr;
  // samples is moved into the image and is not used afterwards.
  return MakePlaneImage(*slices.front(), std::move(samples), mirrored);
}

// --- line geometry -----------------------------------------------------------

struct SegmentCase {
  // name becomes the test name suffix through the lambda given to INSTANTIATE_TEST_SUITE_P.
  const char* name;
  QPointF centre;
  // Angle in radians with y pointing down, so pi / 4 runs from the top left to the bottom right.
  double angle;
  int width, height;
  // start and end are compared only when the segment is not empty.
  LineSegment expected;
  int planeWidth;  // points after trimming to a multiple of 4
};

class CuttingSegmentTest : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(CuttingSegmentTest, CrossesTheSliceWithinItsPixels) {
  const SegmentCase& c = GetParam();
  const LineSegment segment = CuttingSegment(c.centre, c.angle, c.width, c.height);
  // The empty flag is checked first and fatally, because an empty segment carries default points
  // that mean nothing.
  ASSERT_EQ(segment.empty, c.expected.empty);
  if (!segment.empty) {
    EXPECT_EQ(segment.start, c.expected.start);
    EXPECT_EQ(segment.end, c.expected.end);
  }
  // The trim in numbers: 511 points keep 508, 212 keep 212, 11 keep 8 and 3 keep none, which is
  // how a segment can be non-empty yet give no plane.
  EXPECT_EQ(static_cast<int>(PlanePoints(segment).size()), c.planeWidth);
}

// Hand computations: t = tan(angle); x = 0 and x = w - 1 give y = cy - t cx and
// cy + t (w - 1 - cx); y = 0 and y = h - 1 give x = cx - cy / t and cx + (h - 1 - cy) / t.
INSTANTIATE_TEST_SUITE_P(
    Reconstruction, CuttingSegmentTest,
    ::testing::Values(
        SegmentCase{
            "HorizontalAcross512", {256, 256}, 0, 512, 512, {{0, 256}, {511, 256}, false}, 512},
        SegmentCase{
            "VerticalAcross512", {256, 256}, kPi / 2, 512, 512, {{256, 0}, {256, 511}, false}, 512},
        SegmentCase{
            "A511WideSliceGives508", {255, 100}, 0, 511, 300, {{0, 100}, {510, 100}, false}, 508},
        SegmentCase{
            "DownwardDiagonal", {256, 256}, kPi / 4, 512, 512, {{0, 0}, {511, 511}, false}, 512},
        SegmentCase{"UpwardDiagonalStartsAtTheBottom",
                    {256, 255},
                    -kPi / 4,
                    512,
                    512,
                    {{0, 511}, {511, 0}, false},
                    512},
        SegmentCase{"OffCentreDiagonalMeetsTheTopEdge",
                    {600, 300},
                    kPi / 4,
                    512,
                    512,
                    {{300, 0}, {511, 211}, false},
                    212},
        SegmentCase{"EdgeRowZero", {7, 0}, 0, 14, 11, {{0, 0}, {13, 0}, false}, 12},
        SegmentCase{"EdgeLastRow", {7, 10}, 0, 14, 11, {{0, 10}, {13, 10}, false}, 12},
        SegmentCase{"EdgeColumnZero", {0, 5}, kPi / 2, 14, 11, {{0, 0}, {0, 10}, false}, 8},
        SegmentCase{"EdgeLastColumn", {13, 5}, kPi / 2, 14, 11, {{13, 0}, {13, 10}, false}, 8},
        SegmentCase{"AboveTheSliceIsEmpty", {7, -5}, 0, 14, 11, {{}, {}, true}, 0},
        SegmentCase{
            "DiagonalMissingTheSliceIsEmpty", {40, -30}, kPi / 4, 14, 11, {{}, {}, true}, 0},
        SegmentCase{"ThreePointsGiveNoPlane", {1, 5}, 0, 3, 11, {{0, 5}, {2, 5}, false}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The count is the span of the longer axis plus one: 5 columns give 6 points, and 9 rows give 10.
TEST(WalkLine, StepsTheLongerAxisEveryTimeAndIncludesBothEnds) {
  const auto points = WalkLine({0, 0}, {5, 2});
  ASSERT_EQ(points.size(), 6u);
  EXPECT_EQ(points.front(), QPoint(0, 0));
  EXPECT_EQ(points.back(), QPoint(5, 2));
  for (size_t i = 1; i < points.size(); ++i) EXPECT_EQ(points[i].x() - points[i - 1].x(), 1);
  // Going backward on both axes, y is the longer axis and falls by one each step while x follows.
  const auto steep = WalkLine({3, 9}, {1, 0});
  ASSERT_EQ(steep.size(), 10u);
  for (size_t i = 1; i < steep.size(); ++i) EXPECT_EQ(steep[i].y() - steep[i - 1].y(), -1);
}

// --- planes ------------------------------------------------------------------

// Checks every pixel of a plane built with one row per slice: column i holds
// point i of the line (counted from the right for a mirrored plane) and row r
// slice e - 1 - r.
void ExpectPlaneFromPoints(DicomImage& plane, const std::vector<QPoint>& points, int slices,
                           bool mirrored) {
  // The size checks are fatal, so the indexing into points below stays in range.
  ASSERT_EQ(plane.Columns(), static_cast<int>(points.size()));
  ASSERT_EQ(plane.Rows(), slices);
  const int n = plane.Columns();
  for (int row = 0; row < slices; ++row) {
    for (int i = 0; i < n; ++i) {
      // A mirrored plane reads the line from its far end, so column 0 holds the last point.
      const QPoint p = points[static_cast<size_t>(mirrored ? n - 1 - i : i)];
      // Row 0 is the top of the plane and holds the highest slice index.
      ASSERT_EQ(OriginOf(plane.GetPixel(i, row)), (Origin{p.x(), p.y(), slices - 1 - row}))
          << "plane pixel " << i << "," << row;
    }
  }
}

// Consecutive points along one row, starting at column from; Column below does the same down one
// column.
std::vector<QPoint> Row(int y, int from, int count) {
  std::vector<QPoint> points;
  for (int i = 0; i < count; ++i) points.emplace_back(from + i, y);
  return points;
}
std::vector<QPoint> Column(int x, int from, int count) {
  std::vector<QPoint> points;
  for (int i = 0; i < count; ++i) points.emplace_back(x, from + i);
  return points;
}

TEST(PlaneBuilder, CoronalAndSagittalPlanesHoldTheirLinesOfEverySlice) {
  const auto volume = MakeVolume({0, 5, 10, 15, 20, 25});
  // Rows 0 and 10 are the first and last rows of an 11-row slice, so both edges are covered.
  for (const int row : {0, 6, 10}) {
    auto coronal = Plane(volume, CuttingSegment(QPointF(7, row), 0, 14, 11), true, false);
    ASSERT_TRUE(coronal) << row;
    // The 14 points of a horizontal line trim to 12, keeping columns 0 to 11.
    ExpectPlaneFromPoints(*coronal, Row(row, 0, 12), 6, false);
  }
  for (const int column : {0, 9, 13}) {
    // Sagittal planes are built mirrored: the 11 points trim to rows 0 to 7, and row 7 lands in
    // plane column 0.
    auto sagittal = Plane(volume, CuttingSegment(QPointF(column, 5), kPi / 2, 14, 11), true, true);
    ASSERT_TRUE(sagittal) << column;
    ExpectPlaneFromPoints(*sagittal, Column(column, 0, 8), 6, true);
  }
}

TEST(PlaneBuilder, AnObliquePlaneFollowsItsLineOnEverySlice) {
  const auto volume = MakeVolume({0, 5, 10});
  // atan 0.4 gives a slope of 0.4: from centre (7, 5) the line runs from y = 2.2 at x = 0 to y =
  // 7.4 at x = 13, inside the 11 rows, so x is the longer axis and 14 points trim to 12.
  const double angle = std::atan(0.4);
  const QPointF centre(7, 5);
  auto plane = Plane(volume, CuttingSegment(centre, angle, 14, 11), true, false);
  ASSERT_TRUE(plane);
  const int n = plane->Columns();
  // Only the multiple of 4 and a floor of 12 are asserted, not the exact width.
  EXPECT_EQ(n % 4, 0);
  EXPECT_GE(n, 12);
  for (int row = 0; row < 3; ++row) {
    Origin previous{};
    for (int i = 0; i < n; ++i) {
      const Origin o = OriginOf(plane->GetPixel(i, row));
      // With three slices, row 0 holds slice 2 and row 2 holds slice 0.
      EXPECT_EQ(o.slice, 2 - row);
      // Within half a pixel of the line y = cy + 0.4 (x - cx), one column a step.
      EXPECT_LE(std::abs(o.y - (centre.y() + 0.4 * (o.x - centre.x()))), 1.0) << i;
      if (i > 0) {
        // A shallow line steps exactly one column per point.
        EXPECT_EQ(o.x - previous.x, 1) << i;
      }
      previous = o;
    }
  }
}

TEST(PlaneBuilder, WithoutQuickFillingRowsSpreadBySliceDistance) {
  // Locations 0, 1, 2, 4, 8; 0.5 mm pixels, 5 mm slices. A horizontal line of
  // 14 points keeps 12: d = 13 x 0.5 / 12 = 0.5417 mm, finer than 5 mm; the
  // span 8 mm gives H = 8 / 0.5417 = 14 rows. Top down, by gap: |4 - 8| x 14 / 8
  // = 7 rows of the last slice, |2 - 4| -> 3 of slice 3, |1 - 2| -> 1 of slice
  // 2, |0 - 1| -> 1 of slice 1, and the 2 rows left of the first slice.
  const auto volume = MakeVolume({0, 1, 2, 4, 8});
  auto plane = Plane(volume, CuttingSegment(QPointF(7, 3), 0, 14, 11), false, false);
  ASSERT_TRUE(plane);
  ASSERT_EQ(plane->Columns(), 12);
  ASSERT_EQ(plane->Rows(), 14);
  const std::vector<int> expected{4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 2, 1, 0, 0};
  for (int row = 0; row < 14; ++row) {
    for (int i = 0; i < 12; ++i) {
      // Along the horizontal line y = 3, column i holds x = i, so only the slice changes from row
      // to row.
      ASSERT_EQ(OriginOf(plane->GetPixel(i, row)),
                (Origin{i, 3, expected[static_cast<size_t>(row)]}))
          << "row " << row << " column " << i;
    }
  }
  // Spread rows are spaced like the columns, at 13 x 0.5 / 12 = 0.5417 mm both ways, so the plane
  // pixels stay square.
  EXPECT_NEAR(plane->RowSpacing(), 13 * 0.5 / 12, 1e-9);
  EXPECT_NEAR(plane->ColumnSpacing(), 13 * 0.5 / 12, 1e-9);

  auto quick = Plane(volume, CuttingSegment(QPointF(7, 3), 0, 14, 11), true, false);
  ASSERT_TRUE(quick);
  EXPECT_EQ(quick->Rows(), 5) << "quick filling: one row per slice";
  EXPECT_DOUBLE_EQ(quick->RowSpacing(), 5.0) << "rows the slice thickness apart";
}

TEST(PlaneBuilder, AMissingPixelSpacingCountsAsOnePixel) {
  SliceLayout layout;
  // Clearing the spacing leaves element (0028,0030) out of every slice.
  layout.spacing.clear();
  const auto volume = MakeVolume({0, 10, 20}, layout);
  // GatherPlane is called directly here to read the sample spacing and height without building an
  // image.
  PlaneSamples samples;
  ASSERT_TRUE(GatherPlane(*volume.front(), Pointers(volume),
                          CuttingSegment(QPointF(7, 3), 0, 14, 11), false, samples));
  // With no spacing, a pixel counts as 1, so 13 pixel steps over 12 kept points give 13 / 12.
  EXPECT_DOUBLE_EQ(samples.horizontalSpacing, 13.0 / 12);
  // Finer than the 5 mm slices: 20 / (13 / 12) = 18.46 gives 18 rows.
  EXPECT_EQ(samples.height, 18);
}

TEST(PlaneBuilder, AZeroSliceThicknessGivesOneRowPerSliceShownWithSquarePixels) {
  SliceLayout layout;
  layout.thickness = "0";
  const auto volume = MakeVolume({0, 1, 2}, layout);
  // Spread rows need a slice thickness coarser than d; 0 never is, so even
  // without quick filling each slice gives one row.
  auto plane = Plane(volume, CuttingSegment(QPointF(7, 3), 0, 14, 11), false, false);
  ASSERT_TRUE(plane);
  EXPECT_EQ(plane->Rows(), 3);
  EXPECT_EQ(OriginOf(plane->GetPixel(5, 0)), (Origin{5, 3, 2})) << "the last slice on top";
  // A row spacing of 0 marks the spacing as unknown, which PlaceImage must handle below.
  EXPECT_EQ(plane->RowSpacing(), 0.0);
  // An unknown spacing is painted with square pixels, not divided by.
  const auto placement = PlaceImage(*plane, ImageRect{0, 0, 200, 200});
  ASSERT_TRUE(placement);
  // One image pixel step on each axis must map to equal cell distances when the pixels are drawn
  // square.
  const QPointF a = placement->ToCell(0, 0), b = placement->ToCell(1, 1);
  EXPECT_NEAR(b.x() - a.x(), b.y() - a.y(), 1e-9);
}

TEST(PlaneBuilder, EightBitSlicesAndTheCopiedWindow) {
  SliceLayout layout;
  layout.bitsAllocated = 8;
  const auto volume = MakeVolume({0, 5, 10}, layout);
  // On a three-slice quick plane, row 2 holds slice 0, and comparing with the low byte of
  // VolumeValue matches what an 8-bit slice stores.
  auto plane = Plane(volume, CuttingSegment(QPointF(7, 2), 0, 14, 11), true, false);
  ASSERT_TRUE(plane);
  EXPECT_EQ(plane->BytesPerPixel(), 1);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(plane->GetPixel(i, 2), VolumeValue(i, 2, 0) & 0xFF);
  // The plane must carry the window of the reference slice, so both windows are read with
  // kGetWindow and compared.
  OperationArgument a, b;
  RunImageOperation(*volume.front(), operation::kGetWindow, a);
  RunImageOperation(*plane, operation::kGetWindow, b);
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.centre, b.centre);
}

TEST(PlaneBuilder, ColourSlicesAndEmptySegmentsGiveNoPlane) {
  test::ImageSpec colour;
  colour.photometric = "RGB";
  colour.bitsAllocated = 8;
  // Two RGB images that differ only in instance number.
  auto a = test::MakeImage(colour);
  colour.instance = 2;
  auto b = test::MakeImage(colour);
  PlaneSamples samples;
  // RGB slices are refused even with a valid horizontal segment across the 8 x 8 slice.
  EXPECT_FALSE(
      GatherPlane(*a, {a.get(), b.get()}, CuttingSegment(QPointF(4, 4), 0, 8, 8), true, samples));
  const auto volume = MakeVolume({0, 5});
  // samples is reused here; centre row -4 lies above the slice, so the segment is empty and
  // nothing is gathered.
  EXPECT_FALSE(GatherPlane(*volume.front(), Pointers(volume),
                           CuttingSegment(QPointF(7, -4), 0, 14, 11), true, samples));
}

// --- drag zones and drags ----------------------------------------------------

// A 100 x 100 slice painted at twice its size from (0, 0).
CellPlacement DoubleSize() { return {{0, 0, 100, 100}, {0, 0, 200, 200}}; }

struct ZoneCase {
  const char* name;
  // Press point in cell coordinates, inside the 200 x 200 painted area.
  QPoint cellPoint;
  DragZone zone;
  Qt::CursorShape cursor;
};

class DragZoneTest : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(DragZoneTest, APressFindsItsZoneAndCursor) {
  CuttingLines lines;
  lines.Reset(100, 100);  // centre (50, 50): cell (100, 100)
  // ZoneAt takes the slice size as well as the placement.
  EXPECT_EQ(lines.ZoneAt(GetParam().cellPoint, DoubleSize(), 100, 100), GetParam().zone);
  EXPECT_EQ(CursorOf(GetParam().zone), GetParam().cursor);
}

INSTANTIATE_TEST_SUITE_P(
    Reconstruction, DragZoneTest,
    ::testing::Values(
        ZoneCase{"Centre", {103, 96}, DragZone::Centre, Qt::SizeAllCursor},
        ZoneCase{"FirstLineStart", {4, 100}, DragZone::Line1Start, Qt::SizeFDiagCursor},
        ZoneCase{"FirstLineEnd", {197, 103}, DragZone::Line1End, Qt::SizeFDiagCursor},
        ZoneCase{"SecondLineTop", {100, 2}, DragZone::Line2End, Qt::SizeBDiagCursor},
        ZoneCase{"SecondLineBottom", {96, 199}, DragZone::Line2End, Qt::SizeBDiagCursor},
        ZoneCase{"FirstLineBand", {60, 103}, DragZone::Line1Band, Qt::SizeVerCursor},
        ZoneCase{"SecondLineBand", {98, 150}, DragZone::Line2Band, Qt::SizeHorCursor},
        ZoneCase{"AwayFromTheLines", {30, 40}, DragZone::None, Qt::ArrowCursor}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CuttingLinesDrag, EndsTurnTheirLineAndNeverDivideByZero) {
  CuttingLines lines;
  // The crossing is put at slice pixel (50, 50).
  lines.SetCentre({50, 50});
  // Drag takes the new point, then the old one; the angle follows the direction from the crossing
  // to the new point, and (60, 60) lies 10 right and 10 down, which gives pi / 4.
  lines.Drag(DragZone::Line1End, {60, 60}, {59, 59});
  EXPECT_DOUBLE_EQ(lines.Angle(1), kPi / 4);
  // A point on the crossing gives no direction, so the angle is kept.
  lines.Drag(DragZone::Line1Start, {50, 50}, {51, 51});  // dropped on the centre
  EXPECT_DOUBLE_EQ(lines.Angle(1), kPi / 4);
  // dx = 0 here, and a point straight above gives pi / 2 instead of a division by zero.
  lines.Drag(DragZone::Line1Start, {50, 20}, {50, 21});  // straight above it
  EXPECT_DOUBLE_EQ(lines.Angle(1), kPi / 2);
  lines.Drag(DragZone::Line2End, {40, 55}, {41, 55});
  EXPECT_DOUBLE_EQ(lines.Angle(2), std::atan(-0.5));
  EXPECT_TRUE(std::isfinite(lines.Angle(1)) && std::isfinite(lines.Angle(2)));
}

TEST(CuttingLinesDrag, BandsMoveTheCrossingAlongTheOtherLine) {
  CuttingLines lines;
  lines.SetCentre({50, 50});
  lines.SetAngle(2, std::atan(4.0));  // line 2 falls 4 rows a column
  lines.Drag(DragZone::Line1Band, {10, 57}, {10, 50});
  EXPECT_EQ(lines.Centre(), QPoint(52, 57)) << "7 rows down, 7 / 4 = 1.75 columns";
  lines.SetAngle(2, 0);  // line 2 horizontal: no column change, no division by zero
  lines.Drag(DragZone::Line1Band, {10, 60}, {10, 57});
  EXPECT_EQ(lines.Centre(), QPoint(52, 60));
  lines.SetAngle(1, std::atan(-0.46));
  lines.Drag(DragZone::Line2Band, {59, 0}, {54, 0});
  EXPECT_EQ(lines.Centre(), QPoint(57, 58)) << "5 columns, -2.3 rows";
  // tan(pi / 2 - 1e-6) is about 1e6, so two columns would rise about 2e6 rows.
  lines.SetAngle(1, kPi / 2 - 1e-6);  // nearly vertical: a rise beyond 1000 is dropped
  lines.Drag(DragZone::Line2Band, {61, 0}, {59, 0});
  // Only the column step of 2 remains: 57 + 2 = 59.
  EXPECT_EQ(lines.Centre(), QPoint(59, 58));
  lines.Drag(DragZone::Line1Band, {0, 58.4}, {0, 58});
  EXPECT_EQ(lines.Centre(), QPoint(59, 58)) << "less than half a row moves nothing";
  // The centre zone moves the crossing straight to the new point, rounded to the nearest pixel.
  lines.Drag(DragZone::Centre, {20.4, 30.6}, {0, 0});
  EXPECT_EQ(lines.Centre(), QPoint(20, 31));
}

TEST(CuttingLinesDrag, EachZoneRebuildsItsOwnPlanes) {
  EXPECT_EQ(PlanesAfterDrag(DragZone::Line1Start), 1);
  EXPECT_EQ(PlanesAfterDrag(DragZone::Line1Band), 1);
  EXPECT_EQ(PlanesAfterDrag(DragZone::Line2End), 2);
  EXPECT_EQ(PlanesAfterDrag(DragZone::Line2Band), 2);
  EXPECT_EQ(PlanesAfterDrag(DragZone::Centre), 0);
}

// --- panels ------------------------------------------------------------------

TEST(PanelGeometry, BothModesShareTheClientArea) {
  // 1004 x 604 leaves 1000 x 600 after one 4-pixel gap between panels, as the expected rects show.
  const QRect client(0, 0, 1004, 604);
  // Mode 1: s = min(1000 / 2, 600 / 2) = 300.
  const PanelLayout beside = LayoutPanels(ReconstructionMode::Beside, client);
  // The slice takes what the 300-wide plane column and its gap leave: 1004 - 300 - 4 = 700.
  EXPECT_EQ(beside.slice, QRect(0, 0, 700, 604));
  EXPECT_EQ(beside.plane1, QRect(704, 0, 300, 300));
  // The second plane sits below the first after the gap: 300 + 4 = 304.
  EXPECT_EQ(beside.plane2, QRect(704, 304, 300, 300));
  // Mode 2: w = 500, h = min(300, 500) = 300.
  const PanelLayout below = LayoutPanels(ReconstructionMode::Below, client);
  EXPECT_EQ(below.slice, QRect(0, 0, 1004, 300));
  EXPECT_EQ(below.plane1, QRect(0, 304, 500, 300));
  EXPECT_EQ(below.plane2, QRect(504, 304, 500, 300));
  // With reconstruction off, the slice panel takes the whole client area.
  EXPECT_EQ(LayoutPanels(ReconstructionMode::Off, client).slice, client);
  // A client too small for two panels and their gaps must not give negative widths.
  const PanelLayout tiny = LayoutPanels(ReconstructionMode::Beside, QRect(0, 0, 3, 2));
  EXPECT_GE(tiny.slice.width(), 0);
  EXPECT_GE(tiny.plane1.width(), 0);
}

// --- the start check and the view ------------------------------------------

class ReconstructionView : public ::testing::Test {
 protected:
  // Each image gets its own cell with image 0 selected, so operations applied to the selection
  // reach every slice.
  void Add(std::unique_ptr<DicomImage> image) {
    auto cell = std::make_unique<DisplayCell>(std::move(image));
    cell->SetSelected(0, true);
    m_doc.AppendCell(std::move(cell));
  }
  // The 400 x 300 client area and Reinitialise come after all cells are in.
  void AddVolume(const std::vector<double>& locations, const SliceLayout& layout = {}) {
    for (auto& slice : MakeVolume(locations, layout)) Add(std::move(slice));
    m_view.SetClientRect(QRect(0, 0, 400, 300));
    m_view.Reinitialise();
  }
  std::vector<double> Locations() {
    std::vector<double> out;
    // Slice locations in document order; comparing them before and after shows whether Start
    // reordered the cells.
    for (auto& cell : m_doc.Cells()) out.push_back(cell->Image(0).Geometry().sliceLocation);
    return out;
  }

  // Declaration order matters: m_view takes m_doc and m_mpr takes m_view by reference when built,
  // and members are built in this order.
  CPictoriumDoc m_doc{QString(), nullptr};
  PictoriumViewModel m_view{m_doc};
  Reconstruction m_mpr{m_view};
};

struct CheckCase {
  const char* name;
  // spoil edits the newly made volume before it is added; a reset entry is skipped.
  std::function<void(std::vector<std::unique_ptr<DicomImage>>&)> spoil;
  StackCheck expected;
};

class StartCheckTest : public ReconstructionView,
                       public ::testing::WithParamInterface<CheckCase> {};

TEST_P(StartCheckTest, MixedOrRepeatedSlicesAreRefusedAndNothingChanges) {
  // The locations start unsorted, so a refused start that still sorted would show up in Locations.
  auto volume = MakeVolume({30, 10, 20});
  GetParam().spoil(volume);
  for (auto& slice : volume) {
    if (slice) Add(std::move(slice));
  }
  m_view.SetClientRect(QRect(0, 0, 400, 300));
  m_view.Reinitialise();
  const auto before = Locations();
  EXPECT_EQ(CheckStack(m_doc.Cells()), GetParam().expected);
  // Accepted stacks stop here; starting is covered by the fixture tests below.
  if (GetParam().expected == StackCheck::Ok) return;
  EXPECT_EQ(m_mpr.Start(), Reconstruction::StartOutcome::Refused);
  EXPECT_FALSE(m_mpr.Active());
  EXPECT_EQ(Locations(), before);
  // A refused start leaves the view at two rows, where a started one switches to a single row.
  EXPECT_EQ(m_view.Rows(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Reconstruction, StartCheckTest,
    ::testing::Values(CheckCase{"OneSeriesIsAccepted", [](auto&) {}, StackCheck::Ok},
                      CheckCase{"TwoEqualSliceLocations", [](auto& v) { v[2] = MakeSlice(2, 30); },
                                StackCheck::Repeated},
                      CheckCase{"AnotherSeries",
                                [](auto& v) {
                                  // Slice 1 is remade at its own location 10 with only the series
                                  // changed; the next cases change thickness, rows or bit depth
                                  // the same way.
                                  SliceLayout other;
                                  other.series = 5;
                                  v[1] = MakeSlice(1, 10, other);
                                },
                                StackCheck::Mixed},
                      CheckCase{"AnotherThickness",
                                [](auto& v) {
                                  SliceLayout other;
                                  other.thickness = "2.5";
                                  v[1] = MakeSlice(1, 10, other);
                                },
                                StackCheck::Mixed},
                      CheckCase{"MoreRows",
                                [](auto& v) {
                                  SliceLayout other;
                                  other.rows = 12;
                                  v[1] = MakeSlice(1, 10, other);
                                },
                                StackCheck::Mixed},
                      CheckCase{"EightBitSlice",
                                [](auto& v) {
                                  SliceLayout other;
                                  other.bitsAllocated = 8;
                                  v[1] = MakeSlice(1, 10, other);
                                },
                                StackCheck::Mixed},
                      CheckCase{"OneSliceOnly", [](auto& v) { v[1].reset(), v[2].reset(); },
                                StackCheck::TooFew}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReconstructionView, StartingSortsTheSlicesAndBuildsBothPlanes) {
  // The slices are loaded in descending order, so Start has to sort them.
  AddVolume({40, 30, 20, 10, 0});
  ASSERT_TRUE(m_mpr.CanStart());
  ASSERT_EQ(m_mpr.Start(), Reconstruction::StartOutcome::Started);
  EXPECT_EQ(Locations(), (std::vector<double>{0, 10, 20, 30, 40}))
      << "loaded descending, shown ascending";
  EXPECT_EQ(m_mpr.Mode(), ReconstructionMode::Beside);
  EXPECT_EQ(m_view.Rows(), 1);
  EXPECT_EQ(m_view.Columns(), 1);
  // The crossing starts at the slice middle: 14 / 2 = 7 and 11 / 2 = 5.
  EXPECT_EQ(m_mpr.Lines().Centre(), QPoint(7, 5));
  ASSERT_TRUE(m_mpr.Plane(1) && m_mpr.Plane(2));
  // Slice k of the volume was made at location 40 - 10 k, so sorted ascending
  // the bottom row holds the slice made last.
  EXPECT_EQ(OriginOf(m_mpr.Plane(1)->GetPixel(0, 4)), (Origin{0, 5, 4}));
  // The top row holds location 40, which was made as slice 0.
  EXPECT_EQ(OriginOf(m_mpr.Plane(1)->GetPixel(0, 0)), (Origin{0, 5, 0}));
  EXPECT_EQ(OriginOf(m_mpr.Plane(2)->GetPixel(0, 4)), (Origin{7, 7, 4}))
      << "mirrored: the last point first";
  // While a reconstruction is active, a second start is not offered.
  EXPECT_FALSE(m_mpr.CanStart());
  // Toggling from Beside gives Below.
  m_mpr.ToggleMode();
  EXPECT_EQ(m_mpr.Mode(), ReconstructionMode::Below);

  // Window changes on the slice reach the planes; a turn of the slices rebuilds them.
  OperationArgument window;
  window.width = 333;
  window.centre = 100;
  // The window goes to the selected slices, and the plane must take it too.
  m_view.ApplyToSelection(operation::kSetWindow, window);
  OperationArgument planeWindow;
  RunImageOperation(*m_mpr.Plane(1), operation::kGetWindow, planeWindow);
  EXPECT_EQ(planeWindow.width, 333);
  // kTransform with argument 4 turns the slices, and the planes are rebuilt from the turned data.
  m_view.ApplyToSelection(operation::kTransform, OperationArgument{4});
  ASSERT_TRUE(m_mpr.Plane(1));
  EXPECT_EQ(m_mpr.Plane(1)->Columns(), 8) << "the 11 rows turned into 11 columns, less 3";

  // Ended and started again: the lines are back at the centre with their angles.
  m_mpr.Lines().SetAngle(1, 0.3);
  m_mpr.Lines().SetCentre({1, 1});
  // End succeeds on an active reconstruction and drops its planes.
  EXPECT_TRUE(m_mpr.End());
  EXPECT_FALSE(m_mpr.Active());
  EXPECT_EQ(m_mpr.Plane(1), nullptr);
  ASSERT_EQ(m_mpr.Start(), Reconstruction::StartOutcome::Started);
  // Turned, the slices are 11 columns by 16 rows (their padding turned with them).
  EXPECT_EQ(m_mpr.Lines().Centre(), QPoint(5, 8));
  EXPECT_DOUBLE_EQ(m_mpr.Lines().Angle(1), 0.3);
}

TEST_F(ReconstructionView, NoStartWhileALoaderStillAddsCells) {
  AddVolume({0, 10, 20});
  // dir holds the file the loader reads and deletes it when it goes out of scope.
  QTemporaryDir dir;
  const QString slow = dir.filePath("slow.dcm");
  ASSERT_TRUE(test::WriteImageFile(slow, {}));
  // HandBatch starts a loader on the file, and the test asserts it is still running straight
  // after.
  m_doc.HandBatch({slow});
  ASSERT_TRUE(m_doc.LoaderRunning());
  EXPECT_FALSE(m_mpr.CanStart());
  // Busy, not Refused: the stack itself is acceptable, but cells may still be added.
  EXPECT_EQ(m_mpr.Start(), Reconstruction::StartOutcome::Busy);
  // Waits so the loader ends before dir removes the file and the fixture destroys the document.
  m_doc.WaitForLoaders();
}

TEST_F(ReconstructionView, DraggingTheFirstLineWithTheMouseRebuildsItsPlane) {
  AddVolume({0, 10, 20});
  // Shown eight times its size, whatever other cells were painted before.
  m_view.ApplyToSelection(operation::kSetZoom, OperationArgument{800});
  ASSERT_EQ(m_mpr.Start(), Reconstruction::StartOutcome::Started);
  // Gives where the reference slice is painted in the cell, so slice pixels can be turned into
  // mouse points.
  const auto placement = m_mpr.ReferencePlacement();
  ASSERT_TRUE(placement);
  const QPointF start = placement->ToCell(0, 5);  // line 1 starts at (0, 5)
  // One cell pixel right of the start, truncated to whole cell pixels, must still hit Line1Start.
  const QPoint press(static_cast<int>(start.x()) + 1, static_cast<int>(start.y()));
  EXPECT_EQ(m_mpr.ZoneAt(press), DragZone::Line1Start);
  // The press must be taken for the moves and release that follow to drag the line.
  ASSERT_TRUE(m_view.MousePress(MouseButton::Left, press, false, false));
  const QPointF above = placement->ToCell(0, 0);  // the start dragged to the top left corner
  m_view.MouseMove(above.toPoint(), false);
  m_view.MouseRelease(MouseButton::Left, above.toPoint(), false);
  EXPECT_GT(m_mpr.Lines().Angle(1), 0.5) << "turned towards the corner";
  ASSERT_TRUE(m_mpr.Plane(1));
  // The rebuilt plane runs down the new line: its first point is higher than the last.
  const Origin first = OriginOf(m_mpr.Plane(1)->GetPixel(0, 0));
  const Origin last = OriginOf(m_mpr.Plane(1)->GetPixel(m_mpr.Plane(1)->Columns() - 1, 0));
  // With a positive angle, y grows along the line, so the first column's point lies above the
  // last.
  EXPECT_LT(first.y, last.y);
}

}  // namespace
}  // namespace tolmar::viewer
