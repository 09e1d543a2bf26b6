#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "reporter/dictation/PcmFormat.h"

namespace tolmar::reporter {

// What a sound device answered: 0, or an error number with its text (shown
// as "WAVEIN:%x:%s" or "WAVEOUT:%x:%s").
struct DeviceResult {
  uint32_t code = 0;
  QString text;
  bool Ok() const { return code == 0; }
  static DeviceResult Success() { return {}; }
};

// The default sound input. It is made, used and destroyed on one worker
// thread, and calls its handler on that thread with each filled buffer of
// exactly the size asked for.
class AudioInput {
 public:
  using BufferHandler = std::function<void(QByteArray buffer)>;
  virtual ~AudioInput() = default;
  virtual DeviceResult Open(const PcmFormat& format, int bufferBytes, int queuedBuffers,
                            BufferHandler onBuffer) = 0;
  virtual DeviceResult Start() = 0;
  // Stops and resets: what the device still holds is dropped, and no buffer
  // is delivered afterwards.
  virtual DeviceResult Stop() = 0;
  virtual void Close() = 0;
};

// The default sound output, made, used and destroyed on one worker thread.
// Each buffer written is reported done (by its token, on that thread) once
// the device has played it or a reset dropped it.
class AudioOutput {
 public:
  using DoneHandler = std::function<void(uint64_t token)>;
  virtual ~AudioOutput() = default;
  virtual DeviceResult Open(const PcmFormat& format, DoneHandler onDone) = 0;
  virtual void Write(uint64_t token, QByteArray buffer) = 0;
  // Drops every buffer not yet played (each is reported done).
  virtual void Reset() = 0;
  virtual void Close() = 0;
};

// Makes the devices; called from the worker threads.
class AudioDevices {
 public:
  virtual ~AudioDevices() = default;
  virtual std::unique_ptr<AudioInput> CreateInput() = 0;
  virtual std::unique_ptr<AudioOutput> CreateOutput() = 0;
};

}  // namespace tolmar::reporter
