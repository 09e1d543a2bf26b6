/*
 * Reads planning lines and blocks from private group 0x0501 of a data set and draws them over an
 * image cell. ReadPlanningObjects first checks a product mark, then reads block items or, if there
 * are none, line items. Every item needs a number, a row position and a sine, which becomes its
 * angle. PlacePlanningLine maps a row position into device space through the cell placement and
 * clips the line to an inset rectangle. DrawPlanningObjects places and strokes each object, labels
 * a line only when it reaches the left margin, and labels a block at its first line.
 */
#include "PlanningLines.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "dicom/DicomDataSet.h"

namespace tolmar {
namespace {

constexpr uint16_t kPrivateGroup = 0x0501;
constexpr const char* kProductMark = "TRELMANDOR";

// The first bytes of a 16-bit or 32-bit float element; false when it is
// missing or shorter.
bool Read16(const DicomDataSet& item, uint16_t element, int& value) {
  const DicomElement* e = item.FindElement(kPrivateGroup, element);
  if (!e || !e->HasValue() || e->length < 2) return false;
  // Reads a little-endian signed 16-bit value, so the bytes 0x18 0xFC give -1000.
  value = static_cast<int16_t>(e->Value()[0] | (e->Value()[1] << 8));
  return true;
}

bool ReadFloat(const DicomDataSet& item, uint16_t element, double& value) {
  const DicomElement* e = item.FindElement(kPrivateGroup, element);
  // A value that is not finite is rejected through the return value, and its item is dropped.
  if (!e || !e->HasValue() || e->length < 4) return false;
  float stored = 0;
  std::memcpy(&stored, e->Value(), sizeof stored);  // little-endian, as held
  value = stored;
  return std::isfinite(value);
}

bool ReadItem(const DicomDataSet& item, bool block, PlanningObject& object) {
  double sine = 0;
  object.block = block;
  if (!Read16(item, 0x1002, object.number) || !ReadFloat(item, 0x1003, object.rowPosition) ||
      !ReadFloat(item, 0x1004, sine) || sine < -1 || sine > 1)
    return false;
  object.angle = std::asin(sine);
  if (!block) return true;
  // Blocks also need a line count and a distance; a line item is complete without them.
  return Read16(item, 0x1005, object.lineCount) && ReadFloat(item, 0x1006, object.distance);
}

void ReadItems(const DicomElement* sequence, bool block, std::vector<PlanningObject>& objects) {
  if (!sequence || !sequence->Items()) return;
  for (const auto& item : *sequence->Items()) {
    PlanningObject object;
    // Null items and incomplete items are skipped; the others are kept in sequence order.
    if (item && ReadItem(*item, block, object)) objects.push_back(object);
  }
}

// Draws `text` right-aligned to `at`, centred on it vertically; on the screen
// over a one-pixel black shadow.
void DrawLabel(QPainter& painter, const QString& text, QPointF at, const QColor& colour,
               bool printing) {
  const QFontMetricsF metrics(painter.font());
  // The text box ends 2 pixels left of `at`, so the label sits just before the line's start.
  const QRectF box(at.x() - metrics.horizontalAdvance(text) - 2, at.y() - metrics.height() / 2,
                   metrics.horizontalAdvance(text), metrics.height());
  if (!printing) {
    painter.setPen(Qt::black);
    painter.drawText(box.translated(1, 1), Qt::AlignRight | Qt::AlignVCenter, text);
  }
  painter.setPen(colour);
  painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
}

}  // namespace

std::vector<PlanningObject> ReadPlanningObjects(const DicomDataSet& dataSet) {
  std::vector<PlanningObject> objects;
  const DicomElement* mark = dataSet.FindElement(kPrivateGroup, 0x0001);
  if (!mark || !mark->HasValue()) return objects;
  // At most 64 bytes are taken, and trailing spaces and NULs are trimmed before the comparison,
  // because DICOM pads values to an even length.
  std::string text(reinterpret_cast<const char*>(mark->Value()),
                   std::min<size_t>(mark->length, 64));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  if (text != kProductMark) return objects;
  const DicomElement* blocks = dataSet.FindElement(kPrivateGroup, 0x0002);
  // Blocks take precedence: the line items are read only when the block sequence has no items.
  if (blocks && blocks->HasItems()) {
    ReadItems(blocks, true, objects);
  } else {
    ReadItems(dataSet.FindElement(kPrivateGroup, 0x0003), false, objects);
  }
  return objects;
}

std::optional<QLineF> PlacePlanningLine(const QRect& cell, const CellPlacement& placement,
                                        int paddedColumns, double rowPosition, double angle,
                                        bool block) {
  // The left margin is 40 pixels for blocks and 20 for lines; a cell too narrow for the margins
  // gives nothing.
  const double left = cell.left() + (block ? 40 : 20);
  const double right = cell.left() + cell.width() - 20;
  const double top = cell.top();
  const double bottom = cell.top() + cell.height();
  if (left >= right) return std::nullopt;
  // Integer division happens before the conversion, so 513 padded columns give column 256.
  const double column = paddedColumns / 2;
  const double row = std::floor(rowPosition);
  const QPointF upper = placement.ToCell(column, row);
  const QPointF lower = placement.ToCell(column, row + 1);
  // Interpolates between the device points of the row and the next row, so a fractional row
  // follows the placement: 10.25 lands a quarter of the way from row 10 to row 11.
  const QPointF through(upper.x(), upper.y() + (lower.y() - upper.y()) * (rowPosition - row));
  const double slope = std::tan(angle);
  if (!std::isfinite(slope)) return std::nullopt;
  // Bounding boxes of the line cut at the left and right edges, and at the
  // top and bottom edges; the line runs across where they meet.
  double boxLeft = left, boxRight = right;
  // These are the line's heights at the left and right margins; their minimum and maximum bound it
  // vertically.
  double boxTop = std::min(through.y() + slope * (left - through.x()),
                           through.y() + slope * (right - through.x()));
  double boxBottom = std::max(through.y() + slope * (left - through.x()),
                              through.y() + slope * (right - through.x()));
  if (slope != 0) {
    // Where the line meets the top and bottom edges. With the line through (100,50), slope 1,
    // edges 0 and 200, and margins 20 and 300, the clipped line runs from (50,0) to (250,200).
    const double x0 = through.x() + (top - through.y()) / slope;
    const double x1 = through.x() + (bottom - through.y()) / slope;
    boxLeft = std::max(boxLeft, std::min(x0, x1));
    boxRight = std::min(boxRight, std::max(x0, x1));
    boxTop = std::max(boxTop, top);
    boxBottom = std::min(boxBottom, bottom);
  } else if (through.y() < top || through.y() > bottom) {
    return std::nullopt;
  }
  if (boxLeft > boxRight || boxTop > boxBottom) return std::nullopt;
  // Device y grows downward, so a positive slope runs from top-left to bottom-right; a negative
  // slope starts at bottom-left. Either way p1 is the left end.
  if (slope >= 0) return QLineF(boxLeft, boxTop, boxRight, boxBottom);
  return QLineF(boxLeft, boxBottom, boxRight, boxTop);
}

void DrawPlanningObjects(QPainter& painter, const QRect& cell, const CellPlacement& placement,
                         int paddedColumns, const std::vector<PlanningObject>& objects,
                         const PlanningDrawOptions& options) {
  painter.save();
  QFont font(QStringLiteral("Arial"));
  // The font is 12 pixels, scaled by printerScale when printing, and at least 1 pixel.
  font.setPixelSize(std::max(
      1, static_cast<int>(std::lround(12 * (options.printing ? options.printerScale : 1.0)))));
  font.setWeight(QFont::Normal);
  painter.setFont(font);
  painter.setBrush(Qt::NoBrush);
  const double left = cell.left();
  for (const PlanningObject& object : objects) {
    const QColor colour = object.block ? QColor(188, 255, 255) : QColor(0, 255, 0);
    if (!object.block) {
      const auto line = PlacePlanningLine(cell, placement, paddedColumns, object.rowPosition,
                                          object.angle, false);
      if (!line) continue;
      painter.setPen(QPen(colour, 1, Qt::SolidLine));
      painter.drawLine(*line);
      // The number is drawn only when the line starts at the left margin, within half a pixel,
      // rather than being cut by the top or bottom edge.
      if (std::abs(line->x1() - (left + 20)) < 0.5)
        DrawLabel(painter, QString::number(object.number), line->p1(), colour, options.printing);
      continue;
    }
    for (int k = 0; k < object.lineCount; ++k) {
      const auto line =
          PlacePlanningLine(cell, placement, paddedColumns,
                            object.rowPosition + k * object.distance, object.angle, true);
      // Once one line of a block misses the cell, the remaining lines of that block are not drawn.
      if (!line) break;
      if (k == 0) {
        // The block label shows the stored number plus one.
        DrawLabel(painter, QString::asprintf(kPlanningBlockLabel, object.number + 1), line->p1(),
                  colour, options.printing);
      }
      painter.setPen(QPen(colour, 1, k == 0 ? Qt::SolidLine : Qt::DotLine));
      painter.drawLine(*line);
    }
  }
  // Restores the painter's font, pen and brush as they were before drawing.
  painter.restore();
}

}  // namespace tolmar
