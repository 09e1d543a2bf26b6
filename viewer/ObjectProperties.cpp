/*
 * Holds the logic behind the drawing objects' property dialogs. It picks which dialog an object
 * opens and finds a region's pixel shape. It also supplies models for the line, histogram,
 * narrowing and text dialogs. Line calibration changes the image's pixel spacing and then rewrites
 * every measurement note on the image. The narrowing model reruns its analysis with the range and
 * threshold entered. The text helpers convert line ends between the editor and the stored object
 * text.
 */
#include "viewer/ObjectProperties.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "annotation/DrawEllipse.h"
#include "annotation/DrawLine.h"
#include "annotation/DrawObjList.h"
#include "annotation/DrawPoly.h"
#include "annotation/DrawRect.h"
#include "annotation/DrawRoundRect.h"
#include "annotation/DrawText.h"
#include "annotation/DrawTypes.h"
#include "image/DicomImage.h"

namespace tolmar::viewer {

PropertiesDialog PropertiesDialogOf(const CDrawObj& object) {
  switch (object.Type()) {
    case draw_type::kLine:
    case draw_type::kVLine:
      return PropertiesDialog::Line;
    case draw_type::kNarrowPoly:
      return PropertiesDialog::Narrowing;
    case draw_type::kText:
    case draw_type::kNote:
      return PropertiesDialog::Text;
    default:
      // Every other type gets the histogram dialog only if RegionOf recognises it as a region
      // shape; otherwise it gets none.
      return RegionOf(object) ? PropertiesDialog::Histogram : PropertiesDialog::None;
  }
}

std::optional<RegionShape> RegionOf(const CDrawObj& object) {
  // The narrowing type is rejected by its type code before any cast, so it never counts as a
  // region even if it casts to one of the shapes below. The first cast that succeeds supplies the
  // region.
  if (object.Type() == draw_type::kNarrowPoly) return std::nullopt;
  if (const auto* rect = dynamic_cast<const CDrawRect*>(&object)) return rect->Region();
  if (const auto* round = dynamic_cast<const CDrawRoundRect*>(&object)) return round->Region();
  if (const auto* ellipse = dynamic_cast<const CDrawEllipse*>(&object)) return ellipse->Region();
  if (const auto* poly = dynamic_cast<const CDrawPoly*>(&object)) return poly->Region();
  return std::nullopt;
}

void RefreshMeasurementNotes(DicomImage& image) {
  DrawObjList* list = DrawObjList::Find(image);
  if (!list) return;
  for (const auto& object : list->Objects()) {
    const int32_t type = object->Type();
    // The window rectangle and clip rectangle act on the image and carry no measurement to
    // recompute.
    if (type == draw_type::kWCRect || type == draw_type::kClipRect) continue;
    if (object->Note()) object->UpdateNote();
  }
}

// --- lines -----------------------------------------------------------------------

LineProperties::LineProperties(DicomImage& image, CDrawObj& line) : m_image(image), m_line(line) {}

QString LineProperties::StartText() const {
  // Both points come from the object's position rectangle: the start is (left, top) and the end is
  // (right, bottom).
  return QStringLiteral("X:%1, Y:%2").arg(m_line.Position().left).arg(m_line.Position().top);
}

QString LineProperties::EndText() const {
  return QStringLiteral("X:%1, Y:%2").arg(m_line.Position().right).arg(m_line.Position().bottom);
}

long LineProperties::PixelLength() const { return LinePixelLength(m_line.Position()); }

// Each axis is scaled by its own spacing before Pythagoras is applied. For example, (0,0) to
// (30,40) with both spacings 0.5 gives dx 15, dy 20 and the text "25.00".
QString LineProperties::LengthMmText() const {
  const double sx = m_image.ColumnSpacing();
  const double sy = m_image.RowSpacing();
  // A spacing of 0 means the image has no calibration, and the dialog shows no millimetre length.
  if (sx == 0 || sy == 0) return {};
  const ImageRect& p = m_line.Position();
  const double dx = (p.right - p.left) * sx;
  const double dy = (p.bottom - p.top) * sy;
  return QString::number(std::sqrt(dx * dx + dy * dy), 'f', 2);
}

bool LineProperties::Calibrate(double newLengthMm) {
  // A refused calibration returns before any note is touched, so a failure changes nothing.
  if (!CalibrateLine(m_image, m_line.Position(), newLengthMm)) return false;
  // Every measurement of the image depends on its spacing, the line's first.
  m_line.UpdateNote();
  RefreshMeasurementNotes(m_image);
  return true;
}

// --- histogram -------------------------------------------------------------------

HistogramProperties::HistogramProperties(const DicomImage& image, const RegionShape& region)
    : m_counts(RegionHistogram(image, region)), m_summary(SummariseHistogram(m_counts)) {}

// Maps each value to x across the area and each count to y up from the bottom. For example, with
// values 10 to 30 over a width of 200 starting at 0, value 20 gives x 100. With counts 1 to 5 and
// a bottom of 100 and height of 100, count 3 gives y 50.
std::vector<QPointF> HistogramProperties::Curve(const QRectF& area) const {
  std::vector<QPointF> points;
  // The spans are computed once; a span of zero puts every point on the left edge or the bottom
  // edge, which avoids dividing by zero.
  const double valueSpan = static_cast<double>(m_summary.lastValue - m_summary.firstValue);
  const double countSpan = static_cast<double>(m_summary.mostCount - m_summary.leastCount);
  // The map is ordered by value, so the points come out left to right and can be joined as a
  // curve.
  for (const auto& [value, count] : m_counts) {
    const double x = valueSpan > 0 ? area.left() + area.width() *
                                                       static_cast<double>(value - m_summary.firstValue) /
                                                       valueSpan
                                   : area.left();
    const double y = countSpan > 0 ? area.bottom() - area.height() *
                                                         static_cast<double>(count - m_summary.leastCount) /
                                                         countSpan
                                   : area.bottom();
    points.emplace_back(x, y);
  }
  return points;
}

// --- narrowing -------------------------------------------------------------------

NarrowingProperties::NarrowingProperties(const DicomImage& image, CDrawNarrowPoly& object)
    : m_image(image), m_object(object) {
  Reanalyse();
}

bool NarrowingProperties::SetThresholdText(const QString& text) {
  // Surrounding blanks are trimmed before parsing; ParseThreshold writes m_threshold only when it
  // succeeds, per the header's promise.
  return ParseThreshold(text.trimmed().toStdString(), m_threshold);
}

// A range of 0 or less becomes 1, so every ray reaches at least one pixel.
void NarrowingProperties::SetRange(int pixels) { m_range = std::max(1, pixels); }

const NarrowingResult& NarrowingProperties::Reanalyse() {
  // The rays are built with the range entered, so a wider vessel can be
  // measured by asking for longer rays.
  const NarrowingAnalysis analysis(m_image, m_object.Points(), m_range);
  // The result is kept so that the texts, the profile and Apply all use the latest analysis until
  // the next Reanalyse.
  m_result = analysis.Analyse(m_threshold);
  return m_result;
}

QString NarrowingProperties::WidestText() const {
  // An analysis that found no widths shows empty texts instead of formatting an index into an
  // empty list.
  return m_result.widths.empty() ? QString()
                                 : QString::fromStdString(WidthText(m_image, m_result.widest));
}

QString NarrowingProperties::NarrowestText() const {
  return m_result.widths.empty() ? QString()
                                 : QString::fromStdString(WidthText(m_image, m_result.narrowest));
}

void NarrowingProperties::Apply(bool outline) {
  // Without an outline there is nothing to hand over, and the object keeps whatever it had.
  if (m_result.outline.empty()) return;
  m_object.SetOutline(m_result.outline, outline ? CDrawNarrowPoly::Mode::Outline
                                                : CDrawNarrowPoly::Mode::Filled);
}

// --- texts -----------------------------------------------------------------------

std::string TextFromEditor(const QString& text) {
  QString lines = text;
  // All line ends are first unified to "\n" and only then turned into "\r\n", so "a\r\nb\rc"
  // becomes "a\r\nb\r\nc" with no doubled "\r".
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return lines.toStdString();
}

QString TextForEditor(const std::string& text) {
  QString lines = QString::fromStdString(text);
  // Only "\r\n" pairs are turned back into "\n"; a lone "\r" reaches the editor as it is.
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return lines;
}

bool SetObjectText(CDrawObj& object, const QString& editorText) {
  // Text is accepted only by objects that cast to CDrawText; for anything else nothing changes and
  // the caller gets false.
  auto* text = dynamic_cast<CDrawText*>(&object);
  if (!text) return false;
  text->SetText(TextFromEditor(editorText), true);
  return true;
}

}  // namespace tolmar::viewer
