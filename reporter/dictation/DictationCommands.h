#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "reporter/dictation/Dictation.h"

namespace tolmar::reporter {

class CReporterDoc;
class CReportPage;
class PictureFiles;

namespace Command {
inline constexpr int kRecord = 32822;
inline constexpr int kStopRecording = 32823;
inline constexpr int kPlayRecording = 32824;
inline constexpr int kClearRecording = 32826;
}  // namespace Command

// The dictation commands on the open report. A recording written whole
// becomes item 0 of the report's image list (and the report is modified); the
// file of a recording it replaces, or one cleared, is deleted only once no
// stored report names it and only when this process made it (the report's
// picture files follow the same rule). A locked report takes no recording.
class DictationCommands {
 public:
  DictationCommands(CReporterDoc& document, CReportPage& page, PictureFiles* files,
                    std::shared_ptr<AudioDevices> devices, DictationOptions options,
                    std::function<void(const QString& text)> message,
                    std::function<void()> changed = {});

  static bool Handles(int command);
  bool IsEnabled(int command) const;
  bool Run(int command);

  // The report's sound as the page holds it (item 0).
  QString SoundFile() const;
  Dictation& Engine() { return *m_dictation; }

  // The report is about to close: a recording is completed and taken first.
  void PrepareClose() { m_dictation->FinishRecording(); }
  void Shutdown() { m_dictation->Shutdown(); }

 private:
  void TakeRecording(const QString& path);

  CReporterDoc& m_document;
  CReportPage& m_page;
  PictureFiles* m_files;
  std::function<void()> m_changed;
  std::unique_ptr<Dictation> m_dictation;
};

}  // namespace tolmar::reporter
