#pragma once

#include <memory>

#include "reporter/dictation/AudioDevice.h"
#include "reporter/dictation/DictationWorkers.h"
#include "reporter/dictation/WorkerThread.h"

namespace tolmar::reporter {

// The recorder thread: owns the sound input and the current recording file's
// name, and feeds every filled buffer to the file writer and to the live
// player (so the user hears what is recorded).
class Recorder : public WorkerThread {
 public:
  struct Settings {
    PcmFormat format = kDictationFormat;
    QString folder;       // where recording files are made
    int settleMilliseconds = 500;  // between stopping the input and closing it
  };

  Recorder(std::shared_ptr<AudioDevices> devices, WorkerReports reports, Settings settings);

 protected:
  void Handle(ThreadMessage& message) override;

 private:
  void StartRecording();
  void StopRecording();
  void OnBuffer(QByteArray buffer);
  QString NewFileName() const;

  std::shared_ptr<AudioDevices> m_devices;
  WorkerReports m_reports;
  Settings m_settings;
  std::unique_ptr<AudioInput> m_input;
  WorkerThread* m_livePlayer = nullptr;
  WorkerThread* m_fileWriter = nullptr;
  bool m_recording = false;
  QString m_file;
};

// "WAVEIN:%x:%s" / "WAVEOUT:%x:%s".
QString DeviceMessage(const char* device, const DeviceResult& result);

}  // namespace tolmar::reporter
