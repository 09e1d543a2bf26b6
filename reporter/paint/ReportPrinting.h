#pragma once

#include <QString>

#include "reporter/paint/PagePainter.h"

class QPagedPaintDevice;

namespace tolmar::reporter {

class CReportPage;

// Prints the page on the device's current sheet through PrintPage (the path
// the screen shares). False when the print rectangle is empty or the device
// cannot be painted on; `error` says which.
bool PrintReport(QPagedPaintDevice& device, const CReportPage& page, const PrintOptions& options,
                 QString* error = nullptr);

// The report as a PDF file: an A4 sheet at 300 dots per inch without margins,
// written under a unique name and renamed into place.
bool WriteReportPdf(const QString& path, const CReportPage& page, const PrintOptions& options,
                    QString* error = nullptr);

inline constexpr int kPdfResolution = 300;

}  // namespace tolmar::reporter
