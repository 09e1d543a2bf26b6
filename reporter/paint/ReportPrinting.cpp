/*
 * Sends a report page to a paged device, or into a PDF file, through PrintPage. WriteReportPdf
 * renders into memory first and writes the file only after painting succeeds, so a failed render
 * leaves any existing file at the path untouched.
 */
#include "reporter/paint/ReportPrinting.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "reporter/format/AtomicFileWrite.h"
#include "reporter/page/CReportPage.h"

namespace tolmar::reporter {

bool PrintReport(QPagedPaintDevice& device, const CReportPage& page, const PrintOptions& options,
                 QString* error) {
  // Checked before begin(), so an empty page never opens a sheet on the device.
  if (page.PrintRectangle().IsEmpty()) {
    if (error) *error = QStringLiteral("the page has no print size");
    return false;
  }
  QPainter painter;
  if (!painter.begin(&device)) {
    if (error) *error = QStringLiteral("the printer cannot be painted on");
    return false;
  }
  // The device's full width and height, in device pixels, are the area the layout fits into.
  const bool printed = PrintPage(painter, QSize(device.width(), device.height()), page, options);
  painter.end();
  if (!printed && error) *error = QStringLiteral("the page has no print size");
  return printed;
}

bool WriteReportPdf(const QString& path, const CReportPage& page, const PrintOptions& options,
                    QString* error) {
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kPdfResolution);
    // With zero margins, the whole A4 sheet is the printable area.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    writer.setTitle(page.Title());
    writer.setCreator(QStringLiteral("Tolmar PACS Reporter"));
    if (!PrintReport(writer, page, options, error)) return false;
  }
  return WriteFileReplacing(
      path,
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()),
                               static_cast<size_t>(bytes.size())),
      error);
}

}  // namespace tolmar::reporter
