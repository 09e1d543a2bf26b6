#pragma once

#include "reporter/dictation/AudioDevice.h"

namespace tolmar::reporter {

// The sound devices of the system through QtMultimedia: QAudioSource for the
// default input, QAudioSink for the default output. Errors carry Qt's error
// number (1 open, 2 input/output, 3 underrun, 4 fatal) and a short text.
class QtAudioDevices : public AudioDevices {
 public:
  // Made on the user-interface thread, which also starts the multimedia back
  // end, so that it never belongs to a worker thread that ends.
  QtAudioDevices();
  std::unique_ptr<AudioInput> CreateInput() override;
  std::unique_ptr<AudioOutput> CreateOutput() override;
};

}  // namespace tolmar::reporter
