/*
 * Lays out and paints a printed report form. From reads the patient texts out of a study block at
 * fixed offsets. LayoutReportPage fits a frame with portrait A4 proportions into the printable
 * area and cuts it into five horizontal bands. PaintReportPage rules that frame, writes the texts
 * through string-table formats and hands the image band to a callback. PaintReportForm joins these
 * with PaintScreenCells, which draws the view's current page of cells into the image band and
 * gives each image its screen zoom, cell and reference rectangles back afterwards.
 */
#include "viewer/print/ReportPage.h"

#include <QFont>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "image/CellPainter.h"
#include "suite/Gb18030.h"
#include "suite/StringTable.h"
#include "viewer/PictoriumViewModel.h"
#include "viewer/film/SimpleReport.h"

namespace tolmar::viewer {
namespace {

// Shares of the frame's height, top to bottom.
constexpr double kTitleShare = 0.08;
// The image band takes what the four shares leave: 1 - 0.08 - 0.08 - 0.16 - 0.10 = 0.58 of the
// height.
constexpr double kHeaderShare = 0.08;
constexpr double kFindingsShare = 0.16;
constexpr double kImpressionShare = 0.10;
// The text height: a sixtieth of the frame's height.
constexpr double kFontShare = 1.0 / 60.0;

// Reads up to the first zero byte, or up to the block's end if there is none. A null block or an
// offset at or past the end gives an empty string.
QString BlockText(const uint8_t* block, size_t size, size_t offset) {
  if (!block || offset >= size) return {};
  const auto* start = reinterpret_cast<const char*>(block + offset);
  return suite::FromGb18030(
      QByteArray(start, static_cast<qsizetype>(strnlen(start, size - offset))));
}

QFont ReportFont(double pixels) {
  QFont font(QStringLiteral("Arial"));
  font.setWeight(QFont::Normal);
  // Rounded and kept at least one pixel, so 0.4 pixels still gives a one-pixel font.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
  return font;
}

}  // namespace

ReportPageTexts ReportPageTexts::From(const uint8_t* block, size_t size, const QString& hospital,
                                      const SimpleReport& report) {
  ReportPageTexts texts;
  texts.hospital = hospital;
  // A block shorter than an offset leaves that field empty.
  texts.name = BlockText(block, size, 73);
  texts.examNumber = BlockText(block, size, 106);
  texts.sex = BlockText(block, size, 139);
  texts.age = BlockText(block, size, 386);
  texts.date = BlockText(block, size, 391);
  texts.bodyPart = BlockText(block, size, 402);
  texts.modality = BlockText(block, size, 1030);
  texts.findings = report.findings;
  texts.impression = report.impression;
  return texts;
}

ReportPageLayout LayoutReportPage(const QRect& printable, double dpiX, double dpiY) {
  ReportPageLayout layout;
  if (printable.isEmpty() || dpiX <= 0 || dpiY <= 0) return layout;
  // In millimetres the frame is 210 x 297; in device pixels each direction
  // has its own resolution.
  const double widthPerHeight = (210.0 * dpiX) / (297.0 * dpiY);
  double width = printable.width();
  // Width-limited first; if the height then overflows, the height limits instead. Example: a 4800
  // x 7000 area at 0.707 gives a height of about 6789, which fits.
  double height = width / widthPerHeight;
  if (height > printable.height()) {
    height = printable.height();
    width = height * widthPerHeight;
  }
  const double left = printable.left() + (printable.width() - width) / 2;
  const double top = printable.top() + (printable.height() - height) / 2;
  layout.frame = QRectF(left, top, width, height);
  double y = top;
  // Each band starts where the previous one ended, so the five bands tile the frame from top to
  // bottom.
  auto band = [&](double share) {
    const QRectF rect(left, y, width, height * share);
    y += height * share;
    return rect;
  };
  layout.title = band(kTitleShare);
  layout.header = band(kHeaderShare);
  const QRectF images = band(1.0 - kTitleShare - kHeaderShare - kFindingsShare - kImpressionShare);
  // Rounded to whole pixels and shrunk by one on each side so the images stay inside the ruled
  // lines.
  layout.images = images.toAlignedRect().adjusted(1, 1, -1, -1);
  layout.findings = band(kFindingsShare);
  layout.impression = band(kImpressionShare);
  // Example: a frame 6789 pixels high gives text about 113 pixels high and a title about 226.
  layout.fontPixels = height * kFontShare;
  return layout;
}

void PaintReportPage(QPainter& painter, const ReportPageLayout& layout,
                     const ReportPageTexts& texts, const suite::StringTable& strings,
                     const std::function<void(QPainter&, const QRect& area)>& paintImages) {
  if (layout.frame.isEmpty()) return;
  painter.save();
  QPen rule(Qt::black);
  // Rules are a twelfth of the text height and never thinner than one pixel.
  rule.setWidthF(std::max(1.0, layout.fontPixels / 12));
  painter.setPen(rule);
  painter.drawRect(layout.frame);
  // The tops of header, findings and impression give the rules under the title, the header and the
  // findings.
  for (const QRectF* part : {&layout.header, &layout.findings, &layout.impression}) {
    painter.drawLine(QPointF(part->left(), part->top()), QPointF(part->right(), part->top()));
  }
  painter.drawLine(QPointF(layout.frame.left(), layout.images.bottom() + 1),
                   QPointF(layout.frame.right(), layout.images.bottom() + 1));

  const double margin = layout.fontPixels / 2;
  painter.setFont(ReportFont(2 * layout.fontPixels));
  painter.drawText(layout.title, Qt::AlignCenter,
                   strings.Format(156, {texts.hospital, texts.modality}));

  painter.setFont(ReportFont(layout.fontPixels));
  const QRectF header = layout.header.adjusted(margin, 0, -margin, 0);
  // Two rows of four equal columns; the second row has three items, so its last column stays
  // empty.
  const double rowHeight = header.height() / 2;
  const QStringList first{strings.Format(158, {texts.modality, texts.examNumber}),
                          strings.Format(159, {QStringLiteral("     ")}),
                          strings.Format(160, {texts.name}), strings.Format(162, {texts.sex})};
  const QStringList second{strings.Format(164, {texts.age}), strings.Format(166, {texts.date}),
                           strings.Format(167, {texts.bodyPart})};
  for (int row = 0; row < 2; ++row) {
    const QStringList& items = row == 0 ? first : second;
    const double columnWidth = header.width() / 4;
    for (int i = 0; i < items.size(); ++i) {
      const QRectF cell(header.left() + i * columnWidth, header.top() + row * rowHeight,
                        columnWidth, rowHeight);
      painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, items[i]);
    }
  }
  const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
  painter.drawText(layout.findings.adjusted(margin, margin, -margin, -margin), flags,
                   strings.Format(168, {texts.findings}));
  painter.drawText(layout.impression.adjusted(margin, margin, -margin, -margin), flags,
                   strings.Format(170, {texts.impression}));
  painter.restore();

  // Painted after restore, inside its own save and clip, so the callback cannot draw over the
  // texts and its painter changes are undone.
  if (paintImages) {
    painter.save();
    painter.setClipRect(layout.images);
    paintImages(painter, layout.images);
    painter.restore();
  }
}

void PaintScreenCells(QPainter& painter, const QRect& area, PictoriumViewModel& model,
                      double printerRatio) {
  CPictoriumDoc& doc = model.Document();
  const GridSize grid = model.Grid();
  const int first = model.FirstShown();
  // A short last page paints fewer slots than the grid holds; the whole area is blacked first, so
  // empty slots print black.
  const int last = std::min(doc.CellCount(), first + model.PageSize());
  painter.fillRect(area, Qt::black);
  for (int i = first; i < last; ++i) {
    const QRect cellRect = SlotRectangle(area, grid, i - first);
    const QRect screenCell = model.CellRectangle(i);
    DisplayCell& cell = doc.Cell(i);
    for (int j = 0; j < cell.ImageCount(); ++j) {
      DicomImage& image = cell.Image(j);
      const QRect rect = cell.ImageRectangle(j, cellRect);
      // QRect's right and bottom are inclusive, ImageRect's here are one past. Example: QRect(10,
      // 10, 100, 50) becomes {10, 10, 110, 60}.
      const ImageRect printRect{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
      // The image keeps its look relative to its cell: a fitted image fits the
      // printed cell, a fixed zoom grows with the cell. Everything the paint
      // changes is put back for the screen.
      const int zoom = image.Zoom();
      const ImageRect cellBefore = image.CellRect();
      const ImageRect referenceBefore = image.Display().referenceRect;
      // Zoom 0 fits to the reference rectangle, so setting it to the printed rectangle fits the
      // image to the printed cell.
      if (zoom == 0) {
        image.Display().referenceRect = printRect;
      } else {
        const QRect screenRect = cell.ImageRectangle(j, screenCell);
        const double scale =
            screenRect.width() > 0 ? double(rect.width()) / screenRect.width() : printerRatio;
        // Example: a 200-pixel screen cell printed 800 wide turns zoom 150 into 600. A zero screen
        // width falls back to printerRatio, and the result is at least 1.
        image.Zoom() = std::max(1, static_cast<int>(std::lround(zoom * scale)));
        image.CellRect() = printRect;  // so the paint does not scale the zoom again
      }
      PaintCellOptions options;
      options.printing = true;
      options.printerRatio = printerRatio;
      options.offscreen = false;
      PaintCell(image, painter, printRect, options);
      // All three values are put back after every image so the screen view is unchanged by
      // printing.
      image.Zoom() = zoom;
      image.CellRect() = cellBefore;
      image.Display().referenceRect = referenceBefore;
    }
  }
}

void PaintReportForm(QPainter& painter, const QRect& printable, double dpiX, double dpiY,
                     double screenDpi, PictoriumViewModel& model, const ReportPageTexts& texts,
                     const suite::StringTable& strings) {
  const ReportPageLayout layout = LayoutReportPage(printable, dpiX, dpiY);
  // Example: 600 dpi against a 96 dpi screen gives 6.25; a non-positive screenDpi gives 1.
  const double ratio = screenDpi > 0 ? dpiX / screenDpi : 1.0;
  PaintReportPage(painter, layout, texts, strings,
                  [&](QPainter& p, const QRect& area) { PaintScreenCells(p, area, model, ratio); });
}

}  // namespace tolmar::viewer
