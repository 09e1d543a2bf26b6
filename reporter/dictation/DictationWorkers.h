#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace tolmar::reporter {

// A finished recording as the file writer leaves it.
struct WrittenRecording {
  QString path;
  uint32_t dataBytes = 0;
  bool ok = false;
  QString error;
};

// What the worker threads report. Each is called on the worker's own thread;
// the dictation passes them on to the user-interface thread.
struct WorkerReports {
  std::function<void(const QString& message)> message;  // a message box text
  std::function<void(const QString& path)> recordingStarted;
  std::function<void()> recordingFailed;  // the device did not start; nothing was recorded
  std::function<void(const WrittenRecording&)> written;
  std::function<void(uint64_t serial)> playbackEnded;
  // Each recorded buffer as it arrives (the benchmark measures the gaps).
  std::function<void()> bufferRecorded;
};

}  // namespace tolmar::reporter
