/*
 * Computes the measurements shown over a DICOM image and their texts: line lengths scaled by pixel
 * spacing, statistics and histograms over the pixels a region contains, the angle at the middle of
 * three points, a clip rectangle's text and line calibration. Region scans read values through
 * PixelValues, which turns stored values into modality values for grey images, and are limited to
 * the region's bounds intersected with the image's pixel area. Doubles become integers through
 * TruncatedLong, so NaN and out-of-range results stay defined. When a spacing is unknown, lengths
 * are in pixels and carry the "Pt" suffix.
 */
#include "Measurements.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "image/DicomImage.h"
#include "image/GreyImage.h"

namespace tolmar {

// Writes into a 512-byte buffer, so longer output is cut to 511 characters: vsnprintf returns the
// full length (say 600), and the min keeps only what fits. A negative return, an encoding error,
// gives an empty string.
std::string Format(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return {};
  return std::string(buffer, std::min(static_cast<size_t>(n), sizeof buffer - 1));
}

bool SpacingKnown(const DicomImage& image) {
  const double sx = image.ColumnSpacing(), sy = image.RowSpacing();
  return std::isfinite(sx) && std::isfinite(sy) && sx > 0 && sy > 0;
}

std::string UnitSuffix(const DicomImage& image) { return SpacingKnown(image) ? "mm" : "Pt"; }

long TruncatedLong(double value) {
  if (std::isnan(value)) return 0;
  // 2^63 as a double; every double below it converts exactly after truncation.
  constexpr double kLimit = 9223372036854775808.0;
  if (value >= kLimit) return std::numeric_limits<long>::max();
  if (value <= -kLimit) return std::numeric_limits<long>::min();
  return static_cast<long>(value);
}

// The dynamic_cast leaves m_grey null for any image that is not a GreyImage, and At then returns
// stored values unchanged.
PixelValues::PixelValues(const DicomImage& image) : m_image(image) {
  m_grey = dynamic_cast<const GreyImage*>(&image);
}

bool PixelValues::Inside(int x, int y) const {
  const ImageRect& area = m_image.PixelArea();
  return x >= area.left && y >= area.top && x < area.right && y < area.bottom &&
         m_image.Frame() != nullptr;
}

// A negative value from GetPixel counts as 0. Grey images convert through ToModality and truncate
// toward zero, so 12.7 gives 12 and -3.9 gives -3.
int64_t PixelValues::At(int x, int y) const {
  const int stored = m_image.GetPixel(x, y);
  if (stored < 0) return 0;
  return m_grey ? TruncatedLong(m_grey->ToModality(stored)) : stored;
}

namespace {
// Falls back to 1 for both spacings when either is unknown, so lengths come out in pixels.
void Spacings(const DicomImage& image, double& sx, double& sy) {
  if (SpacingKnown(image)) {
    sx = image.ColumnSpacing();
    sy = image.RowSpacing();
  } else {
    sx = sy = 1;
  }
}

// The pixels of a region that the measurements count: inside the image's own
// pixels, never the padding of the rows nor anything beyond the frame.
ImageRect MeasuredBounds(const DicomImage& image, const RegionShape& region) {
  return region.Bounds().Intersected(image.PixelArea());
}
}  // namespace

// Example: (0,0) to (30,40) with both spacings 0.5 gives dx 15 and dy 20, so the length is 25.
long LineLength(const DicomImage& image, const ImageRect& line) {
  double sx = 0, sy = 0;
  Spacings(image, sx, sy);
  const double dy = static_cast<double>(line.bottom - line.top) * sy;
  const double dx = static_cast<double>(line.right - line.left) * sx;
  return TruncatedLong(std::sqrt(dy * dy + dx * dx));
}

std::string LengthText(const DicomImage& image, const ImageRect& line) {
  return Format(measure_text::kLength, LineLength(image, line)) + UnitSuffix(image);
}

// Makes two passes over the bounding rectangle. The first sums and counts the contained pixels.
// The second sums squared differences from the truncated mean. Empty bounds, a missing frame or no
// contained pixel all give an all-zero result.
RegionStatistics MeasureRegion(const DicomImage& image, const RegionShape& region) {
  RegionStatistics result;
  const PixelValues values(image);
  const ImageRect b = MeasuredBounds(image, region);
  if (b.IsEmpty() || !image.Frame()) return result;
  int64_t sum = 0;
  for (int y = b.top; y < b.bottom; ++y) {
    for (int x = b.left; x < b.right; ++x) {
      if (!region.Contains(x, y)) continue;
      sum += values.At(x, y);
      ++result.count;
    }
  }
  if (result.count == 0) return result;
  // The mean is an integer division, shown as a whole number.
  result.mean = static_cast<double>(sum / result.count);
  double squares = 0;
  for (int y = b.top; y < b.bottom; ++y) {
    for (int x = b.left; x < b.right; ++x) {
      if (!region.Contains(x, y)) continue;
      const double d = static_cast<double>(values.At(x, y)) - result.mean;
      squares += d * d;
    }
  }
  // Divides by count, not count - 1, which gives the population deviation.
  result.deviation = std::sqrt(squares / static_cast<double>(result.count));
  // Area is count times both spacings, truncated, and stays 0 when a spacing is unknown.
  if (SpacingKnown(image)) {
    result.area = TruncatedLong(image.RowSpacing() * image.ColumnSpacing() *
                                static_cast<double>(result.count));
  }
  return result;
}

// Mean and deviation always get a leading "\r\n". Mask 5 gives area, a line break, then deviation.
// Mask 2 alone starts with the break.
std::string RegionText(const RegionStatistics& s, int mask) {
  std::string text;
  if (mask & 1) text += Format(measure_text::kArea, s.area);
  if (mask & 2) text += "\r\n" + Format(measure_text::kMean, s.mean);
  if (mask & 4) text += "\r\n" + Format(measure_text::kDeviation, s.deviation);
  return text;
}

// Uses the law of cosines at p[1]: a and b are the sides meeting there and c is the side opposite.
// Example: (1,0), (0,0), (0,1) give a = b = 1 and c = √2, so the cosine is 0 and the result is 90.
// The constant is 180/π.
double AngleDegrees(const std::vector<QPoint>& p) {
  if (p.size() != 3) return 0.0;
  auto distance = [](QPoint a, QPoint b) {
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    return std::sqrt(dx * dx + dy * dy);
  };
  const double a = distance(p[0], p[1]);
  const double b = distance(p[1], p[2]);
  const double c = distance(p[0], p[2]);
  if (a == 0 || b == 0) return 0.0;
  // Rounding can push the cosine a hair past +-1 for collinear points.
  const double cosine = std::clamp((a * a + b * b - c * c) / (2 * a * b), -1.0, 1.0);
  return std::acos(cosine) * 57.29577951471995;
}

std::string AngleText(const std::vector<QPoint>& points) {
  return Format(measure_text::kAngle, AngleDegrees(points));
}

std::string ClipText(const ImageRect& rect) {
  const ImageRect r = rect.Normalised();
  return Format(measure_text::kClip, r.left, r.top, r.right, r.bottom, r.Width(), r.Height());
}

// Truncates toward zero, so (0,0) to (1,1), about 1.414 pixels, gives 1.
long LinePixelLength(const ImageRect& line) {
  const double dx = line.right - line.left;
  const double dy = line.bottom - line.top;
  return static_cast<long>(std::sqrt(dx * dx + dy * dy));
}

bool CalibrateLine(DicomImage& image, const ImageRect& line, double newLengthMm) {
  const double dx = line.right - line.left;
  const double dy = line.bottom - line.top;
  const double pixels = std::sqrt(dx * dx + dy * dy);
  if (pixels == 0 || !(newLengthMm > 0) || !std::isfinite(newLengthMm)) return false;
  const double spacing = newLengthMm / pixels;
  image.SetPixelSpacing(spacing, spacing);
  return true;
}

// Keys are modality values from PixelValues, kept in ascending order by the map. The result is
// empty when the bounds are empty or there is no frame.
std::map<int64_t, int64_t> RegionHistogram(const DicomImage& image, const RegionShape& region) {
  std::map<int64_t, int64_t> histogram;
  const PixelValues values(image);
  const ImageRect b = MeasuredBounds(image, region);
  if (b.IsEmpty() || !image.Frame()) return histogram;
  for (int y = b.top; y < b.bottom; ++y) {
    for (int x = b.left; x < b.right; ++x) {
      if (region.Contains(x, y)) ++histogram[values.At(x, y)];
    }
  }
  return histogram;
}

// firstValue and lastValue are the smallest and largest keys. Because the comparisons are strict,
// the lowest value wins ties for least and most count.
HistogramSummary SummariseHistogram(const std::map<int64_t, int64_t>& histogram) {
  HistogramSummary s;
  if (histogram.empty()) return s;
  s.firstValue = histogram.begin()->first;
  s.lastValue = histogram.rbegin()->first;
  s.leastCount = histogram.begin()->second;
  s.leastValue = s.firstValue;
  s.mostCount = s.leastCount;
  s.mostValue = s.firstValue;
  for (const auto& [value, count] : histogram) {
    if (count < s.leastCount) {
      s.leastCount = count;
      s.leastValue = value;
    }
    if (count > s.mostCount) {
      s.mostCount = count;
      s.mostValue = value;
    }
  }
  // Steps from leastCount to mostCount by integer division. Example: least 1 and most 8 give 1, 2,
  // 4, 6, 8.
  for (int k = 0; k <= 4; ++k)
    s.axisLabels.push_back(s.leastCount + (s.mostCount - s.leastCount) * k / 4);
  return s;
}

}  // namespace tolmar
