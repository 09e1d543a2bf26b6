#pragma once

#include <QByteArray>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "reporter/dictation/AudioDevice.h"

namespace tolmar::reporter::test {

// Sound devices in memory for the dictation tests. The input is a generator
// whose 16-bit samples count up from 0 (so a file shows any buffer lost,
// doubled or out of order); the output is a sink that keeps what it played.
// Both run on the worker threads that make them, driven by timers there.
class FakeAudioDevices : public AudioDevices {
 public:
  struct Behaviour {
    DeviceResult inputOpen;       // what opening the input answers
    DeviceResult outputOpen;      // what opening the output answers
    int bufferMilliseconds = 4;   // the generator fills a buffer this often
    int stallAfterBuffers = -1;   // the input goes silent after this many
    bool stopHangs = false;       // stopping the input hangs until ReleaseStop
    bool outputStalls = false;    // the output never finishes a buffer
    int playMilliseconds = 2;     // the output takes this long per buffer
  };

  std::unique_ptr<AudioInput> CreateInput() override;
  std::unique_ptr<AudioOutput> CreateOutput() override;

  void Set(const Behaviour& behaviour);
  Behaviour Get() const;

  // What happened, for the checks.
  int BuffersRecorded() const;
  QByteArray Played() const;
  int BuffersWritten() const;  // buffers the output was given
  void ClearPlayed();
  void ReleaseStop();
  bool StopHanging() const;
  int InputsOpened() const;

  // Called by the devices.
  void HangInStop();
  uint16_t NextSample();
  void NoteRecorded();
  void NotePlayed(const QByteArray& bytes);
  void NoteWritten();
  void NoteInputOpened();

 private:
  mutable std::mutex m_mutex;
  Behaviour m_behaviour;
  uint16_t m_nextSample = 0;
  int m_recorded = 0;
  int m_written = 0;
  int m_inputsOpened = 0;
  QByteArray m_played;
  std::condition_variable m_stopReleased;
  bool m_released = false;
  bool m_hanging = false;
};

}  // namespace tolmar::reporter::test
