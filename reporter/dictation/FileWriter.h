#pragma once

#include "reporter/dictation/DictationWorkers.h"
#include "reporter/dictation/WaveFile.h"
#include "reporter/dictation/WorkerThread.h"

namespace tolmar::reporter {

// The file writer thread: owns the open wave file. Only this thread writes
// it, and it finishes the file (fixing its sizes) before it ends, so a file
// is never left without its sizes, even when the report closes while
// recording.
class FileWriter : public WorkerThread {
 public:
  explicit FileWriter(WorkerReports reports);

 protected:
  void Handle(ThreadMessage& message) override;

 private:
  void Finish();

  WorkerReports m_reports;
  WaveWriter m_writer;
  QString m_path;  // the recording being written (also when its file failed)
  QString m_error;
};

}  // namespace tolmar::reporter
