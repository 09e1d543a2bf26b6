/*
 * Binds the four dictation command numbers to a Dictation engine and the open report. A command is
 * enabled by the engine's state together with the document's lock, and Run checks enablement again
 * before acting. A recording the engine reports written is stored as image item 0 and as the
 * page's dictation file. The changed callback runs on each state change and after a clear or take.
 */
#include "reporter/dictation/DictationCommands.h"

#include "reporter/document/CReporterDoc.h"
#include "reporter/page/CReportPage.h"
#include "reporter/page/PictureFiles.h"

namespace tolmar::reporter {

DictationCommands::DictationCommands(CReporterDoc& document, CReportPage& page, PictureFiles* files,
                                     std::shared_ptr<AudioDevices> devices, DictationOptions options,
                                     std::function<void(const QString&)> message,
                                     std::function<void()> changed)
    : m_document(document), m_page(page), m_files(files), m_changed(std::move(changed)) {
  Dictation::Callbacks callbacks;
  callbacks.message = std::move(message);
  callbacks.recorded = [this](const QString& path) { TakeRecording(path); };
  callbacks.stateChanged = [this] {
    if (m_changed) m_changed();
  };
  m_dictation = std::make_unique<Dictation>(std::move(devices), std::move(options), std::move(callbacks));
}

bool DictationCommands::Handles(int command) {
  return command == Command::kRecord || command == Command::kStopRecording ||
         command == Command::kPlayRecording || command == Command::kClearRecording;
}

QString DictationCommands::SoundFile() const { return m_page.DictationFile(); }

bool DictationCommands::IsEnabled(int command) const {
  switch (command) {
    // Record and Clear need an unlocked document; Stop and Play do not.
    case Command::kRecord: return m_dictation->CanRecord() && !m_document.IsLocked();
    case Command::kStopRecording: return m_dictation->CanStop();
    case Command::kPlayRecording: return m_dictation->CanPlay(SoundFile());
    case Command::kClearRecording:
      return m_dictation->CanClear() && !m_document.IsLocked() && !SoundFile().isEmpty();
    default: return false;
  }
}

bool DictationCommands::Run(int command) {
  // A command that is no longer enabled does nothing and returns false.
  if (!IsEnabled(command)) return false;
  switch (command) {
    case Command::kRecord: return m_dictation->Record();
    case Command::kStopRecording: return m_dictation->Stop();
    case Command::kPlayRecording: return m_dictation->Play(SoundFile());
    case Command::kClearRecording:
      // The file goes once no stored report names it.
      m_page.SetDictationFile(QString());
      m_document.SetImageItem(0, QString());
      if (m_changed) m_changed();
      return true;
    default: return false;
  }
}

void DictationCommands::TakeRecording(const QString& path) {
  // The file goes to PictureFiles before the document is asked, so it is handed over even if the
  // report refuses it.
  if (m_files) m_files->Adopt(path);
  // The take goes on when SetImageItem succeeds or item 0 already holds this path; only otherwise
  // does the page keep its old file.
  if (!m_document.SetImageItem(0, path) && m_document.ImageItem(0) != path) {
    // The report can no longer take it (it was locked meanwhile): the file
    // goes with the report's other unnamed files.
    if (m_changed) m_changed();
    return;
  }
  m_page.SetDictationFile(path);
  if (m_changed) m_changed();
}

}  // namespace tolmar::reporter
