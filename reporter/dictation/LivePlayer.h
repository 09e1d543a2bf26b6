#pragma once

#include <map>
#include <memory>

#include "reporter/dictation/AudioDevice.h"
#include "reporter/dictation/BufferSlots.h"
#include "reporter/dictation/DictationWorkers.h"
#include "reporter/dictation/WorkerThread.h"

namespace tolmar::reporter {

// The live player thread: owns the sound output and the slots that bound the
// buffers a played file queues for it. Recorded buffers are played without a
// slot (the recording must never wait); a buffer that took a slot gives it
// back when the device is done with it, or when it cannot be played at all.
class LivePlayer : public WorkerThread {
 public:
  LivePlayer(std::shared_ptr<AudioDevices> devices, WorkerReports reports, int settleMilliseconds);

  const std::shared_ptr<BufferSlots>& Slots() const { return m_slots; }

 protected:
  void Handle(ThreadMessage& message) override;

 private:
  void Open(const PcmFormat& format);
  void Close();
  void OnDone(uint64_t token);

  std::shared_ptr<AudioDevices> m_devices;
  WorkerReports m_reports;
  int m_settleMilliseconds;
  std::shared_ptr<BufferSlots> m_slots;
  std::unique_ptr<AudioOutput> m_output;
  PcmFormat m_format;
  std::map<uint64_t, bool> m_queued;  // token -> holds a slot
  uint64_t m_nextToken = 0;
  bool m_closeWhenPlayed = false;
};

}  // namespace tolmar::reporter
