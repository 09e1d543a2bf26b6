#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "annotation/Measurements.h"
#include "annotation/NarrowingAnalysis.h"
#include "annotation/RegionShape.h"

namespace tolmar {
class CDrawObj;
class CDrawNarrowPoly;
class DicomImage;
}  // namespace tolmar

namespace tolmar::viewer {

// The properties dialog a drawing object opens: lines their length and
// calibration, regions their histogram, a vessel centre line its narrowing
// analysis, texts their text. Arrows have none.
enum class PropertiesDialog { None, Line, Histogram, Narrowing, Text };
PropertiesDialog PropertiesDialogOf(const CDrawObj& object);

// The pixels a region object measures; none for objects that are not regions.
std::optional<RegionShape> RegionOf(const CDrawObj& object);

// Refreshes the measurement notes of an image's objects after its pixel
// spacing changed (objects acting on the image, such as the window rectangle
// and the clip rectangle, are left alone).
void RefreshMeasurementNotes(DicomImage& image);

// The line dialog "长度属性": end points, lengths, and the calibration to a
// new length in millimetres.
class LineProperties {
 public:
  LineProperties(DicomImage& image, CDrawObj& line);
  QString StartText() const;  // "X:%d, Y:%d"
  QString EndText() const;
  long PixelLength() const;
  // The length with the image's spacing, "%.2f"; empty when the spacing is unknown.
  QString LengthMmText() const;
  // Both spacings become newLength / pixel length and the notes follow;
  // false (nothing changed) for a zero-length line or a length that is not positive.
  bool Calibrate(double newLengthMm);

 private:
  DicomImage& m_image;
  CDrawObj& m_line;
};

// The region dialog "直方图": the value counts and the curve drawn from them.
class HistogramProperties {
 public:
  HistogramProperties(const DicomImage& image, const RegionShape& region);
  const std::map<int64_t, int64_t>& Counts() const { return m_counts; }
  const HistogramSummary& Summary() const { return m_summary; }
  // The curve of count against value in `area`: the first value at the left
  // edge, the last at the right, the least count at the bottom and the largest
  // at the top (a single value or equal counts lie on the bottom edge).
  std::vector<QPointF> Curve(const QRectF& area) const;

 private:
  std::map<int64_t, int64_t> m_counts;
  HistogramSummary m_summary;
};

// The narrowing dialog "狭窄分析结果" over a centre line.
class NarrowingProperties {
 public:
  NarrowingProperties(const DicomImage& image, CDrawNarrowPoly& object);
  // A whole number, or a percentage such as "15%"; false keeps the threshold.
  bool SetThresholdText(const QString& text);
  NarrowingThreshold Threshold() const { return m_threshold; }
  // Rays reach this many pixels on each side (60 at first); at least 1.
  void SetRange(int pixels);
  int Range() const { return m_range; }
  // "重新分析": rays with the current range, analysed with the threshold.
  const NarrowingResult& Reanalyse();
  const NarrowingResult& Result() const { return m_result; }
  QString WidestText() const;
  QString NarrowestText() const;
  NarrowingProfile Profile(const QRect& area) const { return ProfileGraph(m_result, area); }
  // Hands the outline to the object: "边缘描绘" (outline) or "图像填充" (filled).
  void Apply(bool outline);

 private:
  const DicomImage& m_image;
  CDrawNarrowPoly& m_object;
  NarrowingThreshold m_threshold;
  int m_range = NarrowingAnalysis::kRayRange;
  NarrowingResult m_result;
};

// Text objects: the editor's lines ("\n") become the object's "\r\n" lines.
std::string TextFromEditor(const QString& text);
QString TextForEditor(const std::string& text);
// False for objects that are not texts.
bool SetObjectText(CDrawObj& object, const QString& editorText);

}  // namespace tolmar::viewer
