#pragma once

#include <QRect>
#include <QRectF>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>

class QPainter;

namespace tolmar::suite {
class StringTable;
}

namespace tolmar::viewer {

class PictoriumViewModel;
struct SimpleReport;

// The texts of the printed report form: from the study information block
// (zero-terminated texts at fixed offsets, in the suite's code page), the
// hospital name and the simple report.
struct ReportPageTexts {
  QString hospital;
  QString modality;    // offset 1030
  QString examNumber;  // 106
  QString name;        // 73
  QString sex;         // 139
  QString age;         // 386
  QString date;        // 391
  QString bodyPart;    // 402
  QString findings;
  QString impression;

  static ReportPageTexts From(const uint8_t* studyBlock, size_t size, const QString& hospital,
                              const SimpleReport& report);
};

// Where the parts of the form go on a page: a frame of the proportions of
// portrait A4 (210 : 297), as large as fits the printable area at the
// device's resolution in both directions, ruled into title, header, images,
// findings and impression.
struct ReportPageLayout {
  QRectF frame;
  QRectF title;
  QRectF header;
  QRect images;
  QRectF findings;
  QRectF impression;
  double fontPixels = 0;  // the text height; the title twice that
};
ReportPageLayout LayoutReportPage(const QRect& printable, double dpiX, double dpiY);

// Paints the form; `paintImages` fills the image area.
void PaintReportPage(QPainter& painter, const ReportPageLayout& layout,
                     const ReportPageTexts& texts, const suite::StringTable& strings,
                     const std::function<void(QPainter&, const QRect& area)>& paintImages);

// The cells of the view's current screen laid out in its current grid over
// `area`, each drawn as on screen: zoom and pan scale with the cell, overlay
// texts are printed in white. `printerRatio`: device pixels per screen pixel.
void PaintScreenCells(QPainter& painter, const QRect& area, PictoriumViewModel& model,
                      double printerRatio);

// The whole form with the view's current screen in its image area, on a
// device of `dpiX` x `dpiY` whose screen counterpart has `screenDpi`.
void PaintReportForm(QPainter& painter, const QRect& printable, double dpiX, double dpiY,
                     double screenDpi, PictoriumViewModel& model, const ReportPageTexts& texts,
                     const suite::StringTable& strings);

}  // namespace tolmar::viewer
