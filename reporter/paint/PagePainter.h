#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

#include "reporter/format/ControlDefinition.h"

namespace tolmar::reporter {

class CReportItem;
class CReportPage;

// How a page fits a sheet: the print rectangle is scaled into the printable
// area keeping its shape, and `printformat` asks for copies one below the
// other (n > 0) or side by side (n < 0), as many as fit, at most |n|.
struct PrintLayout {
  double usedWidth = 0;  // device pixels of one copy
  double usedHeight = 0;
  std::vector<QPoint> offsets;  // where each copy starts
};
// Nothing for an empty print rectangle (there is nothing to scale).
std::optional<PrintLayout> ComputePrintLayout(QSize printableArea, const PageRect& printRect,
                                              int printFormat);

// The page in device pixels: page units scaled, then moved.
struct PageTransform {
  double originX = 0;  // page unit that lands on `offset`
  double originY = 0;
  double scaleX = 1;
  double scaleY = 1;
  QPointF offset;

  QRectF Map(const PageRect& rect) const;
  QPointF Map(QPointF point) const;
};

// One drawing path for the screen and the printer. On the screen the page is
// drawn in page units (the view has scrolled the painter); the edit fields,
// lists and buttons are live widgets there unless `drawWidgets` asks for all
// of them (a picture of the whole screen page).
struct ScreenPaint {
  QImage background;  // tiled over the page rectangle; empty: the built-in paper
  bool drawWidgets = false;
  uint32_t reportFlags = 0;
  QSize viewSize;  // the client area filled grey around the page
};
void PaintPage(QPainter& painter, const CReportPage& page, const ScreenPaint& options);

struct PrintOptions {
  QString defaultValue;  // printed for an empty edit field (Settings/DefaultValue)
};
// Draws every copy of the page on the painter's current sheet. False (nothing
// drawn) when the print rectangle is empty.
bool PrintPage(QPainter& painter, QSize printableArea, const CReportPage& page,
               const PrintOptions& options);

// Draws one control the way the printer does, into its mapped rectangle.
void PrintItem(QPainter& painter, const CReportItem& item, const PageTransform& transform,
               const PrintOptions& options);

// The lines a multi-line field prints with extra line spacing: broken at line
// feeds and where a line reaches `maxWidth`, never inside a character.
std::vector<QString> BreakIntoLines(const QString& text, const QFontMetricsF& metrics,
                                    double maxWidth);

}  // namespace tolmar::reporter
