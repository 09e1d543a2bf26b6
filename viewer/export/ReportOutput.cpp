/*
 * Checks whether an image can go to the report writer, and sends it there: the window is found by
 * its title, the copy callback runs, and the paste command is sent only after the copy succeeded.
 */
#include "viewer/export/ReportOutput.h"

#include "viewer/export/OutputWindows.h"

namespace tolmar::viewer {

bool CanOutputToReport(bool hasCells, const DicomImage* current, const OutputWindows& windows,
                       const QString& reporterTitle) {
  return hasCells && current && windows.Find(reporterTitle);
}

bool OutputToReport(const DicomImage* current, const OutputWindows& windows,
                    const QString& reporterTitle, const std::function<bool()>& copy) {
  if (!current || !windows.Find(reporterTitle)) return false;
  if (!copy()) return false;
  return windows.SendCommand(reporterTitle, kReporterPasteCommand);
}

}  // namespace tolmar::viewer
