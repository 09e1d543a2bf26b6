/*
 * Draws a report page on the screen and on the printer through one item switch, DrawItem, where
 * Target decides the differences. Fills, borders and widget faces appear only on screen, while
 * trimmed text and the default value appear only on paper. PageTransform carries page units to
 * device pixels. The screen uses the identity transform because the view has already moved the
 * painter, while PrintPage builds a scaled transform from ComputePrintLayout and draws every item
 * once per copy offset.
 */
#include "reporter/paint/PagePainter.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "reporter/page/CReportPage.h"
#include "reporter/page/ReportFields.h"
#include "reporter/page/ReportImageBox.h"
#include "reporter/paint/BuiltInPictures.h"
#include "reporter/paint/ReportFonts.h"

namespace tolmar::reporter {
namespace {

enum class Target { Screen, Printer };

// Red is the lowest byte, green the next and blue the third, so 0x0000FF is pure red and 0xFF0000
// pure blue; the top byte is ignored.
QColor ColourOf(uint32_t value) {
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

// Only trailing whitespace goes; leading spaces stay, so indented text keeps its indent.
QString RightTrimmed(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text[end - 1].isSpace()) --end;
  return text.left(end);
}

// Only the two lowest style bits are read; any value other than kCentre or kRight aligns left.
Qt::Alignment HorizontalAlignment(uint32_t style) {
  if ((style & 0x3) == ControlStyle::kCentre) return Qt::AlignHCenter;
  if ((style & 0x3) == ControlStyle::kRight) return Qt::AlignRight;
  return Qt::AlignLeft;
}

// A stored width below 1 counts as 1, and the smaller scale is used so a stretched axis does not
// thicken lines: width 2 at scales 3 and 4 gives 6 pixels, never less than 1.
double PenWidth(const CReportItem& item, const PageTransform& transform) {
  const double width = std::max(1, item.Definition().penWidth);
  return std::max(1.0, width * std::min(transform.scaleX, transform.scaleY));
}

void DrawShape(QPainter& painter, const CReportItem& item, const PageTransform& transform) {
  const ControlDefinition& d = item.Definition();
  // A pen width of 0 draws the thinnest line, as a Windows pen does.
  QPen pen(ColourOf(d.colour), d.penWidth <= 0 ? 0 : PenWidth(item, transform));
  // Flat caps end a line exactly at its mapped end points instead of running half a pen width past
  // them.
  pen.setCapStyle(Qt::FlatCap);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  const PageRect& r = item.Rect();
  // A line runs from the rectangle's stored top-left to its stored bottom-right corner, so the
  // stored order of the corners decides which way it slants.
  if (item.Kind() == ItemKind::Line) {
    painter.drawLine(transform.Map(QPointF(r.left, r.top)),
                     transform.Map(QPointF(r.right, r.bottom)));
  } else {
    painter.drawRect(transform.Map(r));
  }
}

void DrawText(QPainter& painter, const CReportItem& item, const PageTransform& transform,
              const QString& text, Qt::Alignment alignment, bool wrap) {
  const ControlDefinition& d = item.Definition();
  const QRectF rect = transform.Map(item.Rect());
  // The ground is filled only when the definition has a back colour; otherwise what lies beneath
  // shows through.
  if (d.backColour) painter.fillRect(rect, ColourOf(*d.backColour));
  painter.setFont(FontOf(d.font, transform.scaleY, transform.scaleX));
  painter.setPen(ColourOf(d.EffectiveTextColour()));
  // The clip is set between save and restore, so overflowing text is cut at the item's edge and
  // the clip does not stay on the painter for later items.
  painter.save();
  painter.setClipRect(rect, Qt::IntersectClip);
  // Text always starts at the top; only the horizontal alignment comes from the style.
  painter.drawText(rect, static_cast<int>(alignment | Qt::AlignTop) | (wrap ? Qt::TextWordWrap : 0),
                   text);
  painter.restore();
}

void DrawStatic(QPainter& painter, const CReportItem& item, const PageTransform& transform) {
  const uint32_t style = item.Definition().style;
  // A label centred with style 1 wraps its words; the others keep one line.
  DrawText(painter, item, transform, item.Context(), HorizontalAlignment(style),
           style == ControlStyle::kCentre);
}

// A multi-line field printed with extra space between lines.
void DrawSpacedLines(QPainter& painter, const CReportItem& item, const PageTransform& transform,
                     const QString& text) {
  const ControlDefinition& d = item.Definition();
  const QRectF rect = transform.Map(item.Rect());
  const QFont font = FontOf(d.font, transform.scaleY, transform.scaleX);
  // The metrics are taken for the painter's device, so the line height matches the printer's
  // resolution rather than the screen's.
  const QFontMetricsF metrics(font, painter.device());
  const double lineHeight = metrics.height();
  // rowSpacing is a fraction of the line height: with a 20-pixel line and spacing 0.5, each line
  // starts 30 pixels below the one before.
  const double gap = lineHeight * d.rowSpacing;
  painter.setFont(font);
  painter.setPen(ColourOf(d.EffectiveTextColour()));
  painter.save();
  painter.setClipRect(rect, Qt::IntersectClip);
  double y = rect.top();
  // Lines are broken two line heights short of the right edge.
  for (const QString& line : BreakIntoLines(text, metrics, rect.width() - 2 * lineHeight)) {
    // A line that starts below the rectangle is not drawn; one that starts inside and runs past
    // the bottom is cut by the clip.
    if (y > rect.bottom()) break;
    painter.drawText(QRectF(rect.left(), y, rect.width(), lineHeight),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
    y += lineHeight + gap;
  }
  painter.restore();
}

void DrawField(QPainter& painter, const CReportItem& item, const PageTransform& transform,
               const QString& shown, Target target) {
  const ControlDefinition& d = item.Definition();
  const QRectF rect = transform.Map(item.Rect());
  // On screen the field gets its back colour, or white, and a grey frame when it has a client edge
  // or border style; on paper only the text is drawn.
  if (target == Target::Screen) {
    painter.fillRect(rect, d.backColour ? ColourOf(*d.backColour) : QColor(Qt::white));
    if ((d.exStyle & ControlStyle::kExClientEdge) != 0 || (d.style & ControlStyle::kBorder) != 0) {
      painter.setPen(QColor(128, 128, 128));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
  }
  const bool multiLine = (d.style & ControlStyle::kMultiLine) != 0;
  // Spaced lines are used only for a multi-line field with a positive row spacing, and that path
  // does no back colour fill.
  if (multiLine && d.rowSpacing > 0) {
    DrawSpacedLines(painter, item, transform, shown);
    return;
  }
  // On paper every field wraps its words, even a single-line one; on screen only multi-line fields
  // wrap.
  DrawText(painter, item, transform, shown, HorizontalAlignment(d.style),
           multiLine || target == Target::Printer);
}

void DrawPicture(QPainter& painter, const CReportImage& box, const QRectF& rect) {
  const QImage& picture = box.Picture();
  // A null picture or an empty box draws nothing, so nothing is ever scaled to an empty size.
  if (picture.isNull() || rect.isEmpty()) return;
  QRectF target = rect;
  if (box.Definition().stretch == 0) {
    // Kept in shape and centred; `strech` fills the whole box.
    const QSizeF size = QSizeF(picture.size()).scaled(rect.size(), Qt::KeepAspectRatio);
    // A 200x100 picture in a 100x100 box scales to 100x50 and starts 25 units below the box's top.
    target = QRectF(rect.center() - QPointF(size.width() / 2, size.height() / 2), size);
  }
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, picture);
  painter.restore();
}

void DrawImageBox(QPainter& painter, const CReportImage& box, const PageTransform& transform,
                  Target target, bool selected) {
  const ControlDefinition& d = box.Definition();
  const QRectF rect = transform.Map(box.Rect());
  // On screen an empty box is filled with its definition colour so it stays visible; on paper an
  // empty box leaves the sheet blank.
  if (target == Target::Screen && !box.HasPicture()) painter.fillRect(rect, ColourOf(d.colour));
  DrawPicture(painter, box, rect);
  // Markers are drawn only when the format turns them on and there is a picture beneath them.
  if (box.HasMarkers() && box.HasPicture()) {
    const QColor colour = MarkerColour(box.MarkerColourIndex());
    for (const QPoint& marker : box.Markers()) {
      // Marker positions are offsets from the box's top-left corner in page units, so they are
      // added before mapping.
      const QPointF at =
          transform.Map(QPointF(box.Rect().left + marker.x(), box.Rect().top + marker.y()));
      if (target == Target::Screen) {
        // On screen each marker is its arrow picture at its own size; on paper it is a filled
        // square seven page units wide, scaled with the page.
        painter.drawImage(at, BuiltInPicture(MarkerResource(box.MarkerColourIndex())));
      } else {
        painter.fillRect(QRectF(at, QSizeF(7 * transform.scaleX, 7 * transform.scaleY)), colour);
      }
    }
  }
  if (target == Target::Screen) {
    // A 2-pixel frame in the focus colour for the selected box and the gray colour for the others,
    // inset by one pixel.
    painter.setPen(QPen(ColourOf(selected ? d.focusColour : d.grayColour), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(1, 1, -1, -1));
  }
}

void DrawButtonFace(QPainter& painter, const CReportItem& item) {
  // Buttons are drawn only on the screen, so the default identity transform is enough.
  const QRectF rect = PageTransform().Map(item.Rect());
  painter.fillRect(rect, QColor(225, 225, 225));
  painter.setPen(QColor(120, 120, 120));
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
  painter.setFont(FontOf(item.Definition().font));
  painter.setPen(Qt::black);
  painter.drawText(rect, Qt::AlignCenter, item.Context());
}

void DrawItem(QPainter& painter, const CReportItem& item, const PageTransform& transform,
              Target target, const PrintOptions& options, bool drawWidgets, int selectedImage) {
  // Each static_cast relies on Kind() matching the item's class. Edit fields and lists are skipped
  // on screen unless drawWidgets is set, and SetValue items never draw.
  switch (item.Kind()) {
    case ItemKind::Line:
    case ItemKind::Rect:
      DrawShape(painter, item, transform);
      break;
    case ItemKind::Static:
      DrawStatic(painter, item, transform);
      break;
    case ItemKind::Edit: {
      if (target == Target::Screen && !drawWidgets) break;
      const auto& edit = static_cast<const CReportEdit&>(item);
      // On paper the text is trimmed before the empty test, so a field of spaces prints the
      // default value; on screen an edit field shows its text untrimmed.
      QString shown = target == Target::Printer ? RightTrimmed(edit.ShownText()) : edit.ShownText();
      if (target == Target::Printer && shown.isEmpty()) shown = options.defaultValue;
      DrawField(painter, item, transform, shown, target);
      break;
    }
    case ItemKind::Combox: {
      if (target == Target::Screen && !drawWidgets) break;
      const auto& list = static_cast<const CReportCombox&>(item);
      // A list's text is trimmed on both targets, unlike an edit field's.
      QString shown = RightTrimmed(list.EditText());
      if (target == Target::Printer && shown.isEmpty()) shown = options.defaultValue;
      DrawField(painter, item, transform, shown, target);
      break;
    }
    case ItemKind::Image:
      DrawImageBox(painter, static_cast<const CReportImage&>(item), transform, target,
                   item.WindowId() == selectedImage);
      break;
    case ItemKind::Button:
      if (target == Target::Screen && drawWidgets) DrawButtonFace(painter, item);
      break;
    case ItemKind::SetValue:
      break;
  }
}

}  // namespace

QRectF PageTransform::Map(const PageRect& rect) const {
  const QPointF topLeft = Map(QPointF(rect.left, rect.top));
  const QPointF bottomRight = Map(QPointF(rect.right, rect.bottom));
  // normalized() swaps reversed corners, so the mapped width and height are never negative.
  return QRectF(topLeft, bottomRight).normalized();
}

QPointF PageTransform::Map(QPointF point) const {
  // With origin 100, scale 2 and offset 50, page x 130 lands on (130 - 100) * 2 + 50 = 110.
  return {(point.x() - originX) * scaleX + offset.x(), (point.y() - originY) * scaleY + offset.y()};
}

std::optional<PrintLayout> ComputePrintLayout(QSize printableArea, const PageRect& printRect,
                                              int printFormat) {
  // Widened to long long so the cross-products below cannot overflow int.
  const long long width = printableArea.width();
  const long long height = printableArea.height();
  const long long rectWidth = printRect.Width();
  const long long rectHeight = printRect.Height();
  if (width <= 0 || height <= 0 || rectWidth <= 0 || rectHeight <= 0) return std::nullopt;
  PrintLayout layout;
  // Compares the two aspect ratios without dividing. For a 1000x2000 area and an 800x400
  // rectangle, 1000 * 400 is not greater than 2000 * 800, so the width limits the copy and one
  // copy is 1000x500.
  if (width * rectHeight > height * rectWidth) {
    layout.usedWidth = static_cast<double>(height) * static_cast<double>(rectWidth) /
                       static_cast<double>(rectHeight);
    layout.usedHeight = static_cast<double>(height);
  } else {
    layout.usedWidth = static_cast<double>(width);
    layout.usedHeight = static_cast<double>(width) * static_cast<double>(rectHeight) /
                        static_cast<double>(rectWidth);
  }
  const long long wanted = std::llabs(static_cast<long long>(printFormat));
  long long copies = 1;
  if (printFormat > 0) {
    // One copy's height at full width: in the example 400 * 1000 / 800 = 500, so 2000 / 500 = 4
    // copies fit before the cap at |printFormat|.
    const long long copyHeight = rectHeight * width / rectWidth;
    copies = copyHeight > 0 ? height / copyHeight : wanted;
  } else if (printFormat < 0) {
    const long long copyWidth = rectWidth * height / rectHeight;
    copies = copyWidth > 0 ? width / copyWidth : wanted;
  }
  copies = std::min(copies, wanted);
  // A count below 2, including 0 when not even one copy fits, becomes a single copy.
  if (copies < 2) copies = 1;
  // Copies are spaced by integer division of the sheet: height 2000 and 3 copies start at 0, 666
  // and 1332.
  for (long long i = 0; i < copies; ++i) {
    if (printFormat > 0) {
      layout.offsets.emplace_back(0, static_cast<int>(i * (height / copies)));
    } else {
      layout.offsets.emplace_back(static_cast<int>(i * (width / copies)), 0);
    }
  }
  return layout;
}

std::vector<QString> BreakIntoLines(const QString& text, const QFontMetricsF& metrics,
                                    double maxWidth) {
  std::vector<QString> lines;
  // Each line feed starts a paragraph, and a trailing carriage return is dropped so CRLF text
  // breaks like LF text; an empty paragraph still yields one empty line.
  for (QString paragraph : text.split(u'\n')) {
    if (paragraph.endsWith(u'\r')) paragraph.chop(1);
    QString line;
    for (qsizetype i = 0; i < paragraph.size();) {
      // A surrogate pair is one character and never split.
      const qsizetype length = paragraph[i].isHighSurrogate() && i + 1 < paragraph.size() ? 2 : 1;
      const QString next = line + paragraph.mid(i, length);
      // Only a non-empty line is broken, so a character wider than maxWidth still gets a line of
      // its own; continue retries the same character on the fresh line.
      if (!line.isEmpty() && metrics.horizontalAdvance(next) >= maxWidth) {
        lines.push_back(line);
        line.clear();
        continue;
      }
      line = next;
      i += length;
    }
    lines.push_back(line);
  }
  return lines;
}

void PaintPage(QPainter& painter, const CReportPage& page, const ScreenPaint& options) {
  const PageRect& pageRect = page.PageRectangle();
  // The grey area covers at least the page plus 10 units and grows to the view size when the view
  // is larger.
  const QSize area =
      options.viewSize.isValid()
          ? options.viewSize.expandedTo(QSize(pageRect.right + 10, pageRect.bottom + 10))
          : QSize(pageRect.right + 10, pageRect.bottom + 10);
  painter.save();
  painter.fillRect(QRect(QPoint(0, 0), area), QColor(128, 128, 128));
  painter.setPen(Qt::black);
  painter.drawLine(0, 0, area.width(), 0);
  painter.drawLine(0, 0, 0, area.height());
  if (!pageRect.IsEmpty()) {
    const QImage tile = options.background.isNull() ? DefaultBackground() : options.background;
    const QRect paper(pageRect.left, pageRect.top, pageRect.Width(), pageRect.Height());
    painter.save();
    painter.setClipRect(paper);
    painter.drawTiledPixmap(paper, QPixmap::fromImage(tile), QPoint(0, 0));
    painter.restore();
    // Two black 2-unit bars along the right and bottom edges, shifted by 2, form the page's
    // shadow.
    painter.fillRect(QRect(pageRect.right, pageRect.top + 2, 2, pageRect.Height() + 1), Qt::black);
    painter.fillRect(QRect(pageRect.left + 2, pageRect.bottom, pageRect.Width() + 1, 2), Qt::black);
  }
  const CReportImage* selected = page.SelectedImage();
  const int selectedId = selected ? selected->WindowId() : 0;
  for (const auto& item : page.Items()) {
    // Items hidden on screen are skipped; the transform is the identity and no print options
    // apply.
    if (!item->Definition().ShownOnScreen()) continue;
    DrawItem(painter, *item, PageTransform(), Target::Screen, {}, options.drawWidgets, selectedId);
  }
  // Bit 0x1000 selects the audited stamp and 0x2000 the rejected one; when both are set, the
  // audited stamp wins.
  const int stamp = (options.reportFlags & 0x1000) != 0   ? BuiltInResource::kAuditedStamp
                    : (options.reportFlags & 0x2000) != 0 ? BuiltInResource::kRejectedStamp
                                                          : 0;
  if (stamp != 0)
    painter.drawImage(QPoint(pageRect.left + 25, pageRect.top + 10), BuiltInPicture(stamp));
  painter.restore();
}

void PrintItem(QPainter& painter, const CReportItem& item, const PageTransform& transform,
               const PrintOptions& options) {
  // drawWidgets is false and no image is selected, so screen-only frames and faces are not drawn.
  DrawItem(painter, item, transform, Target::Printer, options, false, 0);
}

bool PrintPage(QPainter& painter, QSize printableArea, const CReportPage& page,
               const PrintOptions& options) {
  const PageRect printRect = page.PrintRectangle();
  const std::optional<PrintLayout> layout =
      ComputePrintLayout(printableArea, printRect, page.PrintFormat());
  // An empty printable area or print rectangle draws nothing and gives false.
  if (!layout) return false;
  PageTransform transform;
  transform.originX = printRect.left;
  transform.originY = printRect.top;
  // Both scales fit the print rectangle onto one copy's used size; because the layout keeps the
  // shape, they come out equal.
  transform.scaleX = layout->usedWidth / printRect.Width();
  transform.scaleY = layout->usedHeight / printRect.Height();
  painter.save();
  // Lines and shapes are drawn without antialiasing on paper, while text keeps it.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing);
  for (const QPoint& offset : layout->offsets) {
    transform.offset = offset;
    for (const auto& item : page.Items()) {
      const PageRect& r = item->Rect();
      if (!item->Definition().Printed()) continue;
      // An item that reaches past the print rectangle's right or bottom edge is left off the
      // sheet.
      if (r.right > printRect.right || r.bottom > printRect.bottom) continue;
      PrintItem(painter, *item, transform, options);
    }
  }
  painter.restore();
  return true;
}

}  // namespace tolmar::reporter
