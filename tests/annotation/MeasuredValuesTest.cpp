// Measurement values against hand computations: lengths and areas whose
// fractions tell truncation from rounding, region counts worked out pixel by
// pixel, a polygon area by the shoelace formula, angles by the law of cosines,
// a diagonal narrowing; and the inputs that must not count: the zero padding of
// rows whose width is not a multiple of 4, and pixel spacings that are not
// finite positive numbers.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "AnnotationFixtures.h"
#include "annotation/AnnotationStyle.h"
#include "annotation/DrawEllipse.h"
#include "annotation/DrawLine.h"
#include "annotation/DrawPoly.h"
#include "annotation/DrawRect.h"
#include "annotation/Measurements.h"
#include "annotation/NarrowingAnalysis.h"
#include "image/ImageFactory.h"

namespace tolmar {
namespace {

// A 16-bit "OT" image (12 bits stored) holding `stored` row by row, with the
// file's rescale intercept and slope (modality value = stored x slope + intercept).
// Modality "CT" or signed 16-bit values (pixel representation 1) as asked.
std::unique_ptr<DicomImage> RescaledImage(int rows, int columns, const std::vector<uint16_t>& stored,
                                          const std::string& intercept, const std::string& slope,
                                          const std::string& spacing = "",
                                          const std::string& modality = "OT",
                                          bool signedValues = false) {
  auto ds = test::GreyDataSet(rows, columns, 16, 0, spacing);
  ds->SetElement(DicomElement::FromText(0x0008, 0x0060, vr::CS, modality));
  if (signedValues) {  // 16 bits stored, two's complement
    const uint8_t one[2] = {1, 0}, sixteen[2] = {16, 0}, fifteen[2] = {15, 0};
    ds->SetElement(DicomElement::FromBytes(0x0028, 0x0103, vr::US, one));
    ds->SetElement(DicomElement::FromBytes(0x0028, 0x0101, vr::US, sixteen));
    ds->SetElement(DicomElement::FromBytes(0x0028, 0x0102, vr::US, fifteen));
  }
  std::vector<uint8_t> bytes;
  for (const uint16_t v : stored) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
  }
  ds->SetElement(DicomElement::FromBytes(0x7FE0, 0x0010, vr::OW, bytes));
  ds->SetElement(DicomElement::FromText(0x0028, 0x1052, vr::DS, intercept));
  ds->SetElement(DicomElement::FromText(0x0028, 0x1053, vr::DS, slope));
  std::string reason;
  auto image = BuildImage("test.dcm", *ds, 255, ImageSettings{}, reason);
  EXPECT_TRUE(image) << reason;
  return image;
}

// The full region text (area, mean, deviation) whatever the profile holds.
class FullRegionText : public ::testing::Test {
 protected:
  void SetUp() override {
    AnnotationStyle style = m_saved;
    style.annotationMask = -1;
    SetMeasureStyle(style);
  }
  void TearDown() override { SetMeasureStyle(m_saved); }

 private:
  const AnnotationStyle m_saved = MeasureStyle();
};

// --- lengths and areas -------------------------------------------------------------

TEST(MeasuredLength, IsTruncatedNotRounded) {
  struct Case {
    std::string spacing;
    ImageRect line;
    const char* text;  // hand computation in the comment
  };
  for (const Case& c : {
           Case{"", {0, 0, 14, 4}, "Len:14Pt"},           // sqrt(196 + 16) = 14.56
           Case{"0.7\\0.7", {0, 0, 21, 0}, "Len:14mm"},   // 21 x 0.7 = 14.7
           Case{"0.7\\0.7", {21, 5, 0, 5}, "Len:14mm"},   // the same line drawn backwards
           // Row spacing 0.5 (vertical), column spacing 0.3: sqrt(6^2 + 15.5^2) = 16.62;
           // with the axes swapped it would be sqrt(10^2 + 9.3^2) = 13.66.
           Case{"0.5\\0.3", {0, 0, 20, 31}, "Len:16mm"},
       }) {
    auto image = test::GreyImageOf(64, 64, 8, 0, c.spacing);
    CDrawLine line(image.get(), c.line);
    EXPECT_EQ(line.MeasureText(), c.text) << c.spacing;
  }
}

TEST_F(FullRegionText, AreaIsTruncatedNotRounded) {
  // 5 x 6 pixels of 7 at 0.5 mm x 0.25 mm: 30 x 0.125 = 3.75 mm2.
  auto image = test::GreyImageOf(32, 32, 8, 7, "0.5\\0.25");
  CDrawRect rect(image.get(), {4, 4, 10, 9});
  EXPECT_EQ(rect.MeasureText(), "Ar:3\r\nAv:7.0\r\nSD:0.0");
}

TEST_F(FullRegionText, PolygonAreaAgreesWithTheShoelaceFormula) {
  // Parallelogram (0,0) (11,0) (16,10) (5,10): shoelace 1/2 |0 + 110 + 110 + 0| = 110.
  // Every row holds exactly 11 pixel centres between its slanted edges (the
  // edges cross each row at a quarter pixel, never on a centre), so the pixel
  // count is the geometric area: 110 x 0.25 mm2 = 27.5 mm2, shown truncated.
  auto image = test::GreyImageOf(32, 32, 8, 9, "0.5\\0.5");
  CDrawPoly poly(image.get(), {});
  poly.SetPoints({{0, 0}, {11, 0}, {16, 10}, {5, 10}});
  EXPECT_EQ(MeasureRegion(*image, poly.Region()).count, 110);
  EXPECT_EQ(poly.MeasureText(), "Ar:27\r\nAv:9.0\r\nSD:0.0");
}

TEST(MeasuredRegion, PixelCountsWorkedOutByHand) {
  struct Case {
    const char* name;
    RegionShape region;
    int64_t count;
  };
  const std::vector<Case> cases{
      {"Rectangle", RegionShape::Rectangle({3, 2, 8, 6}), 20},
      // Ellipse in 6 x 4 (radii 3 and 2, centre (3, 2)): the rows at dy = +-1.5
      // hold the 4 centres with |dx| <= 1.5, the rows at dy = +-0.5 all 6.
      {"Ellipse", RegionShape::Ellipse({0, 0, 6, 4}), 20},
      // 8 x 8 with 4 x 4 corner ellipses: only each corner pixel (centre 1.5
      // from the corner ellipse's centre in both directions) falls outside.
      {"RoundRectangle", RegionShape::RoundRectangle({0, 0, 8, 8}, 4, 4), 60},
      // A square traced twice: alternate filling crosses every row twice.
      {"SquareTracedTwiceIsEmpty",
       RegionShape::Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}}),
       0},
  };
  auto image = test::GreyImageOf(16, 16, 8, 1);
  for (const Case& c : cases) {
    EXPECT_EQ(MeasureRegion(*image, c.region).count, c.count) << c.name;
  }
}

// --- mean and deviation ------------------------------------------------------------

TEST_F(FullRegionText, MeanAndDeviationOfRescaledValues) {
  // Stored 990 995 / 997 1001 with intercept -1000: -10, -5, -3, 1.
  // Sum -17 over 4: the integer mean truncates toward zero, -4 (not -5, not -4.25).
  // Deviations from -4: -6, -1, 1, 5; squares 63; population SD sqrt(63 / 4) = 3.97
  // (the sample form would give sqrt(63 / 3) = 4.58). Area 4 x 0.25 = 1.
  auto image = RescaledImage(2, 2, {990, 995, 997, 1001}, "-1000", "1", "0.5\\0.5");
  ASSERT_TRUE(image);
  CDrawRect rect(image.get(), {0, 0, 2, 2});
  EXPECT_EQ(rect.MeasureText(), "Ar:1\r\nAv:-4.0\r\nSD:4.0");
  const auto s = MeasureRegion(*image, RegionShape::Rectangle({0, 0, 2, 2}));
  EXPECT_DOUBLE_EQ(s.mean, -4.0);
  EXPECT_DOUBLE_EQ(s.deviation, std::sqrt(63.0 / 4.0));
}

TEST_F(FullRegionText, CtValuesInHounsfieldUnits) {
  struct Case {
    const char* name;
    std::vector<uint16_t> stored;
    std::string intercept, slope;
    bool signedValues;
    const char* text;
    std::map<int64_t, int64_t> histogram;
  };
  const std::vector<Case> cases{
      // Slope 2, intercept -500: stored 300 301 / 250 255 are 100, 102, 0 and 10 HU.
      // Mean 212 / 4 = 53; deviations 47, 49, -53, -43, squares 9268, SD sqrt(2317) = 48.14.
      {"SlopeTwo", {300, 301, 250, 255}, "-500", "2", false, "Ar:1\r\nAv:53.0\r\nSD:48.1",
       {{0, 1}, {10, 1}, {100, 1}, {102, 1}}},
      // Signed values, intercept 0: -50, 40, -30, 0 HU. Mean -40 / 4 = -10; deviations
      // -40, 50, -20, 10, squares 4600, SD sqrt(1150) = 33.91.
      {"SignedInterceptZero",
       {static_cast<uint16_t>(-50), 40, static_cast<uint16_t>(-30), 0},
       "0",
       "1",
       true,
       "Ar:1\r\nAv:-10.0\r\nSD:33.9",
       {{-50, 1}, {-30, 1}, {0, 1}, {40, 1}}},
  };
  for (const Case& c : cases) {
    auto image = RescaledImage(2, 2, c.stored, c.intercept, c.slope, "0.5\\0.5", "CT", c.signedValues);
    ASSERT_TRUE(image) << c.name;
    CDrawRect rect(image.get(), {0, 0, 2, 2});
    EXPECT_EQ(rect.MeasureText(), c.text) << c.name;
    EXPECT_EQ(RegionHistogram(*image, RegionShape::Rectangle({0, 0, 2, 2})), c.histogram) << c.name;
  }
}

TEST(MeasuredRegion, PixelValuesAreTruncatedTowardZero) {
  // Stored 3 and 5 with slope 0.5 and intercept -10: -8.5 and -7.5 become -8 and -7
  // (flooring would give -9 and -8); mean -15 / 2 = -7, deviations -1 and 0.
  auto image = RescaledImage(1, 2, {3, 5}, "-10", "0.5");
  ASSERT_TRUE(image);
  const RegionShape both = RegionShape::Rectangle({0, 0, 2, 1});
  EXPECT_EQ(RegionHistogram(*image, both), (std::map<int64_t, int64_t>{{-8, 1}, {-7, 1}}));
  const auto s = MeasureRegion(*image, both);
  EXPECT_DOUBLE_EQ(s.mean, -7.0);
  EXPECT_DOUBLE_EQ(s.deviation, std::sqrt(0.5));
}

// --- angles -------------------------------------------------------------------------

TEST(MeasuredAngle, LawOfCosinesAtTheMiddlePoint) {
  struct Case {
    std::vector<QPoint> points;
    const char* text;
  };
  for (const Case& c : {
           // a = 10, b = sqrt(125), c = 5: acos(200 / (20 sqrt(125))) = 26.565 degrees.
           Case{{{10, 0}, {0, 0}, {10, 5}}, "Angle:26.6"},
           // a = 10, b = 5, c = sqrt(205): acos(-80 / 100) = 143.130 degrees.
           Case{{{10, 0}, {0, 0}, {-4, 3}}, "Angle:143.1"},
           // The same opening, the arms given in the other order.
           Case{{{-4, 3}, {0, 0}, {10, 0}}, "Angle:143.1"},
       }) {
    CDrawAngle angle;
    angle.SetPoints(c.points);
    EXPECT_EQ(angle.MeasureText(), c.text);
  }
}

// --- narrowing ----------------------------------------------------------------------

// A diagonal vessel of value 100 along x = y (|x - y| <= 3) on 0, narrowed to
// |x - y| <= 1 where x + y is 128 to 132; row spacing 0.25 mm, column spacing 0.5 mm.
std::unique_ptr<DicomImage> DiagonalVessel() {
  auto image = test::GreyImageOf(140, 140, 8, 0, "0.25\\0.5");
  for (int y = 0; y < 140; ++y) {
    for (int x = 0; x < 140; ++x) {
      const int half = x + y >= 128 && x + y <= 132 ? 1 : 3;
      if (std::abs(x - y) <= half) image->SetPixel(x, y, 100);
    }
  }
  return image;
}

TEST(MeasuredNarrowing, DiagonalVesselWidthsWorkedOutByHand) {
  auto image = DiagonalVessel();
  // Segment (60,60)-(70,70): L = round(sqrt(200)) = 14, v = (-10 x 60 / 14, 10 x 60 / 14)
  // = (-42, 42) truncated. Rays start at (p, p), p = 60..69; side one runs through
  // (p - k, p + k), side two through (p + k, p - k), k = 0..41.
  NarrowingAnalysis analysis(*image, {{60, 60}, {70, 70}});
  ASSERT_EQ(analysis.Rays().size(), 10u);
  EXPECT_EQ(analysis.Rays()[0].sides[0].back(), QPoint(19, 101));

  // Band 100 +- 30: |x - y| = 2k, so the first outside point is k = 2 (k = 1 where
  // narrowed, p = 64, 65, 66). Widths: 4 columns x 0.5 and 4 rows x 0.25 give
  // sqrt(4 + 1) = 2.236; narrowed 2 x 0.5 and 2 x 0.25 give sqrt(1.25) = 1.118.
  const auto result = analysis.Analyse({30, false});
  const double wide = std::sqrt(5.0), narrow = std::sqrt(1.25);
  const std::vector<double> widths{wide, wide, wide, wide, narrow, narrow, narrow, wide, wide, wide};
  ASSERT_EQ(result.widths.size(), widths.size());
  for (size_t i = 0; i < widths.size(); ++i) EXPECT_DOUBLE_EQ(result.widths[i], widths[i]) << i;
  EXPECT_EQ(WidthText(*image, result.widest), "2.2 mm");
  EXPECT_EQ(WidthText(*image, result.narrowest), "1.1 mm");
  ASSERT_EQ(result.outline.size(), 20u);
  EXPECT_EQ(result.outline[0], QPoint(58, 62));
  EXPECT_EQ(result.outline[4], QPoint(63, 65));   // p = 64, narrowed
  EXPECT_EQ(result.outline[15], QPoint(65, 63));  // second side of p = 64, reversed order
  EXPECT_EQ(result.outline[19], QPoint(62, 58));

  // A band of 100 +- 100 % holds every pixel: each side ends at its last point
  // k = 41, 82 columns and 82 rows apart: sqrt(41^2 + 20.5^2) = 45.84.
  const auto open = analysis.Analyse({100, true});
  EXPECT_EQ(WidthText(*image, open.narrowest), "45.8 mm");
  EXPECT_DOUBLE_EQ(open.widest, std::sqrt(41.0 * 41.0 + 20.5 * 20.5));
}

// --- the padding of the rows ---------------------------------------------------------

// 6 columns (rows padded to 8) of stored 1000, intercept -1000: every pixel of
// the image is 0; the two padding columns hold stored 0 (-1000 if they counted).
std::unique_ptr<DicomImage> PaddedImage() {
  return RescaledImage(2, 6, std::vector<uint16_t>(12, 1000), "-1000", "1", "0.5\\0.5");
}

TEST(PaddingColumns, AreNotMeasured) {
  auto image = PaddedImage();
  ASSERT_TRUE(image);
  ASSERT_EQ(image->PaddedColumns(), 8);
  struct Case {
    const char* name;
    RegionShape region;
    int64_t count;
  };
  const std::vector<Case> cases{
      {"Rectangle", RegionShape::Rectangle({0, 0, 8, 2}), 12},
      // Ellipse in 8 x 2: centres x = 1..6 are inside (dx = 2.5 gives 0.39 + 0.25),
      // of which x = 6 is padding.
      {"Ellipse", RegionShape::Ellipse({0, 0, 8, 2}), 10},
      {"Polygon", RegionShape::Polygon({{4, 0}, {8, 0}, {8, 2}, {4, 2}}), 4},
      {"PaddingAlone", RegionShape::Rectangle({6, 0, 8, 2}), 0},
  };
  for (const Case& c : cases) {
    const auto s = MeasureRegion(*image, c.region);
    EXPECT_EQ(s.count, c.count) << c.name;
    EXPECT_DOUBLE_EQ(s.mean, 0.0) << c.name;
    EXPECT_DOUBLE_EQ(s.deviation, 0.0) << c.name;
    const auto histogram = RegionHistogram(*image, c.region);
    if (c.count == 0) {
      EXPECT_TRUE(histogram.empty()) << c.name;
    } else {
      EXPECT_EQ(histogram, (std::map<int64_t, int64_t>{{0, c.count}})) << c.name;
    }
  }
  CDrawEllipse ellipse(image.get(), {0, 0, 8, 2});
  AnnotationStyle style = MeasureStyle();
  const AnnotationStyle saved = style;
  style.annotationMask = -1;
  SetMeasureStyle(style);
  EXPECT_EQ(ellipse.MeasureText(), "Ar:2\r\nAv:0.0\r\nSD:0.0");  // 10 x 0.25 = 2.5
  SetMeasureStyle(saved);
}

TEST(PaddingColumns, FollowThePixelsWhenTheImageIsMirroredOrRotated) {
  struct Case {
    const char* name;
    int transform;
    ImageRect region;
    int64_t count;
  };
  const std::vector<Case> cases{
      // Mirrored left-right the padding is columns 0 and 1: of x 0..3 only 2 and 3 count.
      {"MirroredLeftRight", 1, {0, 0, 4, 2}, 4},
      {"MirroredTopBottom", 2, {0, 0, 8, 2}, 12},
      // Rotated left: 2 columns (padded to 4) and 8 rows, rows 0 and 1 the old padding.
      {"RotatedLeft", 3, {0, 0, 4, 8}, 12},
      {"RotatedLeftTopRows", 3, {0, 0, 4, 3}, 2},
      // Rotated right the old padding becomes rows 6 and 7.
      {"RotatedRightBottomRows", 4, {0, 5, 4, 8}, 2},
  };
  for (const Case& c : cases) {
    auto image = PaddedImage();
    ASSERT_TRUE(image);
    ASSERT_TRUE(image->ApplyTransform(c.transform)) << c.name;
    const RegionShape region = RegionShape::Rectangle(c.region);
    const auto s = MeasureRegion(*image, region);
    EXPECT_EQ(s.count, c.count) << c.name;
    EXPECT_DOUBLE_EQ(s.mean, 0.0) << c.name;
    EXPECT_EQ(RegionHistogram(*image, region), (std::map<int64_t, int64_t>{{0, c.count}}))
        << c.name;
  }
}

TEST(PaddingColumns, EndTheNarrowingRays) {
  // 30 columns (padded to 32) of 50; threshold 60 opens the band to [0, 110],
  // which the padding's 0 would fall in. A vertical centre line at x = 25 casts
  // rays along the rows: left they end at x = -1, right at x = 30, the first
  // column outside the image: 31 pixels wide.
  auto image = test::GreyImageOf(20, 30, 8, 50);
  NarrowingAnalysis analysis(*image, {{25, 5}, {25, 7}});
  const auto result = analysis.Analyse({60, false});
  ASSERT_EQ(result.outline.size(), 4u);
  EXPECT_EQ(result.outline.front(), QPoint(-1, 5));
  EXPECT_EQ(result.outline.back(), QPoint(30, 5));
  EXPECT_EQ(WidthText(*image, result.widest), "31.0 pt");
  EXPECT_DOUBLE_EQ(result.narrowest, 31.0);
}

// --- pixel spacing ------------------------------------------------------------------

TEST(UnusableSpacing, CountsAsMissing) {
  for (const std::string spacing :
       {"nan", "inf", "1e400", "-0.5\\-0.5", "0.5\\nan", "nan\\0.5", "-inf\\0.5", "0.5\\-1e400",
        "0.5\\0", "0\\0.5"}) {
    auto image = test::GreyImageOf(32, 32, 8, 7, spacing);
    ASSERT_TRUE(image) << spacing;
    EXPECT_EQ(image->ColumnSpacing(), 0.0) << spacing;
    EXPECT_EQ(image->RowSpacing(), 0.0) << spacing;
    CDrawLine line(image.get(), {10, 10, 24, 14});  // sqrt(196 + 16) = 14.56 pixels
    EXPECT_EQ(line.MeasureText(), "Len:14Pt") << spacing;
    const auto s = MeasureRegion(*image, RegionShape::Rectangle({0, 0, 10, 10}));
    EXPECT_EQ(RegionText(s, 7), "Ar:0\r\nAv:7.0\r\nSD:0.0") << spacing;
    EXPECT_EQ(WidthText(*image, 2.5), "2.5 pt") << spacing;
  }
}

TEST(UnusableSpacing, SetLaterClearsBoth) {
  auto image = test::GreyImageOf(8, 8, 8, 0, "0.5\\0.5");
  using Pair = std::pair<double, double>;  // column, row
  for (const auto& [column, row] :
       {Pair{NAN, 0.5}, Pair{0.5, INFINITY}, Pair{-0.25, 0.25}, Pair{0.25, 0.0}}) {
    image->SetPixelSpacing(0.5, 0.5);
    image->SetPixelSpacing(column, row);
    EXPECT_EQ(image->ColumnSpacing(), 0.0) << column << " " << row;
    EXPECT_EQ(image->RowSpacing(), 0.0) << column << " " << row;
    EXPECT_EQ(image->Geometry().columnSpacing, 0.0);
  }
  image->SetPixelSpacing(0.25, 0.75);
  EXPECT_EQ(image->ColumnSpacing(), 0.25);
  EXPECT_EQ(image->RowSpacing(), 0.75);
}

TEST(UnusableSpacing, HugeLengthsSaturateInsteadOfWrapping) {
  // A finite spacing whose lengths exceed what the texts can hold shows the
  // largest number rather than an undefined conversion.
  auto image = test::GreyImageOf(32, 32, 8, 7, "1e300\\1e300");
  CDrawLine line(image.get(), {0, 0, 20, 0});
  EXPECT_EQ(line.MeasureText(), "Len:9223372036854775807mm");
  EXPECT_EQ(MeasureRegion(*image, RegionShape::Rectangle({0, 0, 2, 2})).area, LONG_MAX);
  struct Case {
    double value;
    long truncated;
  };
  for (const Case& c : {Case{14.6, 14}, Case{-14.6, -14}, Case{1e300, LONG_MAX},
                        Case{-1e300, LONG_MIN}, Case{NAN, 0}, Case{-INFINITY, LONG_MIN}}) {
    EXPECT_EQ(TruncatedLong(c.value), c.truncated) << c.value;
  }
}

}  // namespace
}  // namespace tolmar
