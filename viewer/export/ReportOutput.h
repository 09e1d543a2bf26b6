#pragma once

#include <QString>
#include <functional>

namespace tolmar {
class DicomImage;
}

namespace tolmar::viewer {

class OutputWindows;

// The command the report writer takes the clipboard's image into its report with.
inline constexpr int kReporterPasteCommand = 32788;

// Command 32861 is offered when cells exist, a current image exists and the
// report writer's window (General "ReporterName") is found.
bool CanOutputToReport(bool hasCells, const DicomImage* current, const OutputWindows& windows,
                       const QString& reporterTitle);

// Command 32861: the current image goes to the clipboard first (`copy`), then
// the report writer is sent command 32788, so that it finds the image there
// when it handles the command. False (nothing sent) without a current image,
// without the window, or when the copy failed.
bool OutputToReport(const DicomImage* current, const OutputWindows& windows,
                    const QString& reporterTitle, const std::function<bool()>& copy);

}  // namespace tolmar::viewer
