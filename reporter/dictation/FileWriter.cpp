/*
 * Turns a create, a run of appends and a finish into one wave file and one written report, all on
 * the file writer thread. m_path marks a recording in progress even when its file could not be
 * made, so Finish still reports it, with ok false. m_error keeps the first failure, and every
 * later append is skipped while it is set.
 */
#include "reporter/dictation/FileWriter.h"

namespace tolmar::reporter {

FileWriter::FileWriter(WorkerReports reports)
    : WorkerThread("Dictation file writer"), m_reports(std::move(reports)) {}

void FileWriter::Handle(ThreadMessage& message) {
  switch (message.number) {
    case DictationMessage::kWriterCreate:
      // A file still open belongs to the recording before: it is finished first.
      Finish();
      m_path = message.path;
      m_error.clear();
      if (!m_writer.Create(message.path, message.format)) {
        m_error = m_writer.Error();
        if (m_reports.message)
          m_reports.message(QStringLiteral("%1: %2").arg(m_path, m_error));
      }
      break;
    case DictationMessage::kWriterAppend:
      // Once a write has failed, later buffers are dropped: only the first error is shown, and the
      // file keeps what was written before it.
      if (m_writer.IsOpen() && m_error.isEmpty() && !m_writer.Append(message.buffer)) {
        m_error = m_writer.Error();
        if (m_reports.message)
          m_reports.message(QStringLiteral("%1: %2").arg(m_path, m_error));
      }
      break;
    case DictationMessage::kWriterFinish:
      Finish();
      break;
    case DictationMessage::kWriterQuit:
      Finish();
      EndThread();
      break;
    default:
      break;
  }
}

void FileWriter::Finish() {
  // With no recording in progress, a finish or quit sends no report.
  if (m_path.isEmpty()) return;
  WrittenRecording written;
  written.path = m_path;
  written.dataBytes = m_writer.DataBytes();
  if (m_writer.IsOpen()) {
    const bool finished = m_writer.Finish();
    if (!finished && m_error.isEmpty()) m_error = m_writer.Error();
  }
  written.ok = m_error.isEmpty();
  written.error = m_error;
  m_path.clear();
  m_error.clear();
  if (m_reports.written) m_reports.written(written);
}

}  // namespace tolmar::reporter
