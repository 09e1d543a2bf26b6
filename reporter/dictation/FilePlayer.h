#pragma once

#include <memory>
#include <thread>

#include "reporter/dictation/BufferSlots.h"
#include "reporter/dictation/DictationWorkers.h"
#include "reporter/dictation/WaveFile.h"
#include "reporter/dictation/WorkerThread.h"

namespace tolmar::reporter {

class LivePlayer;

// The file player thread: owns the wave file being played and its reading
// thread, which hands the file block by block to the live player, waiting for
// one of the live player's slots before each block. Stopping wakes the reading
// thread, waits for it to end, and only then closes the file.
class FilePlayer : public WorkerThread {
 public:
  explicit FilePlayer(WorkerReports reports);
  ~FilePlayer() override;

 protected:
  void Handle(ThreadMessage& message) override;

 private:
  void Play(const QString& path, uint64_t serial);
  void StopPlaying(bool byUser);
  void ReadBlocks(std::stop_token stop, int blockBytes, PcmFormat format, uint64_t serial);

  WorkerReports m_reports;
  WorkerThread* m_livePlayer = nullptr;
  std::shared_ptr<BufferSlots> m_slots;
  WaveReader m_reader;
  std::jthread m_reading;
  uint64_t m_serial = 0;
};

}  // namespace tolmar::reporter
