/*
 * Runs the recorder thread. It starts the sound input, makes a new file name for it, and sends
 * each filled buffer to the file writer and the live player until stopped. m_recording guards the
 * start and stop pair and filters out buffers the device returns after the stop. The live player
 * and file writer must be set before a start for the recording to be heard and saved. A start that
 * fails at the device or at the file name reports a message and recordingFailed and leaves no
 * input open.
 */
#include "reporter/dictation/Recorder.h"

#include <QDir>

#include "reporter/format/AtomicFileWrite.h"
#include "suite/TempFiles.h"

namespace tolmar::reporter {

QString DeviceMessage(const char* device, const DeviceResult& result) {
  // The code is written in hexadecimal: a result code of 32 with text "busy" gives
  // "WAVEIN:20:busy".
  return QStringLiteral("%1:%2:%3")
      .arg(QLatin1String(device), QString::number(result.code, 16), result.text);
}

Recorder::Recorder(std::shared_ptr<AudioDevices> devices, WorkerReports reports, Settings settings)
    : WorkerThread("Dictation recorder"),
      m_devices(std::move(devices)),
      m_reports(std::move(reports)),
      m_settings(std::move(settings)) {}

void Recorder::Handle(ThreadMessage& message) {
  switch (message.number) {
    case DictationMessage::kRecorderStart:
      StartRecording();
      break;
    case DictationMessage::kRecorderStop:
      StopRecording();
      break;
    case DictationMessage::kRecorderSetLivePlayer:
      m_livePlayer = message.target;
      break;
    case DictationMessage::kRecorderSetFileWriter:
      m_fileWriter = message.target;
      break;
    case DictationMessage::kRecorderQuit:
      // A recording in progress is stopped, so its file is finished whole.
      StopRecording();
      m_input.reset();
      EndThread();
      break;
    default:
      break;
  }
}

QString Recorder::NewFileName() const {
  // The name is taken by making the (empty) file, so no other recording gets it.
  QString path = WriteUniqueFile(m_settings.folder, QStringLiteral("HL"), QStringLiteral(".wav"), {});
  // When the settings folder cannot take a file, a name with another prefix is tried in the
  // fallback temporary folder; the result is empty when both fail.
  if (path.isEmpty()) {
    const QString fallback = suite::FallbackTempFolder();
    if (!fallback.isEmpty())
      path = WriteUniqueFile(fallback, QStringLiteral("Wave"), QStringLiteral(".wav"), {});
  }
  return path;
}

void Recorder::StartRecording() {
  if (m_recording) return;
  m_input = m_devices->CreateInput();
  DeviceResult result =
      m_input ? m_input->Open(m_settings.format, DictationBuffers::kRecordBytes,
                              DictationBuffers::kQueuedRecordBuffers,
                              [this](QByteArray buffer) { OnBuffer(std::move(buffer)); })
              : DeviceResult{1, QStringLiteral("no sound input device")};
  if (result.Ok()) {
    result = m_input->Start();
    // A device that opened but did not start is closed here; the reset below frees it.
    if (!result.Ok()) m_input->Close();
  }
  if (!result.Ok()) {
    m_input.reset();
    if (m_reports.message) m_reports.message(DeviceMessage("WAVEIN", result));
    if (m_reports.recordingFailed) m_reports.recordingFailed();
    return;
  }
  // The file is named only after the device has started, so a failed start leaves no empty file
  // behind.
  m_file = NewFileName();
  if (m_file.isEmpty()) {
    m_input->Stop();
    m_input->Close();
    m_input.reset();
    if (m_reports.message)
      m_reports.message(QStringLiteral("no folder can take the recording (%1)").arg(m_settings.folder));
    if (m_reports.recordingFailed) m_reports.recordingFailed();
    return;
  }
  m_recording = true;
  if (m_livePlayer) {
    ThreadMessage open{DictationMessage::kLiveOpen};
    open.format = m_settings.format;
    m_livePlayer->Post(std::move(open));
  }
  if (m_fileWriter) {
    ThreadMessage create{DictationMessage::kWriterCreate};
    create.path = m_file;
    create.format = m_settings.format;
    m_fileWriter->Post(std::move(create));
  }
  if (m_reports.recordingStarted) m_reports.recordingStarted(m_file);
}

void Recorder::StopRecording() {
  if (!m_recording) return;
  const DeviceResult result = m_input->Stop();
  // Whatever the device says, no more buffers go to the file: it is finished now.
  m_recording = false;
  if (!result.Ok() && m_reports.message) m_reports.message(DeviceMessage("WAVEIN", result));
  // Buffers the device returns during this pause find m_recording false and are dropped by
  // OnBuffer.
  if (m_settings.settleMilliseconds > 0) QThread::msleep(static_cast<unsigned long>(m_settings.settleMilliseconds));
  m_input->Close();
  m_input.reset();
  if (m_livePlayer) m_livePlayer->Post({DictationMessage::kLiveClose});
  if (m_fileWriter) m_fileWriter->Post({DictationMessage::kWriterFinish});
}

void Recorder::OnBuffer(QByteArray buffer) {
  // Buffers that come back after the stop are not part of the recording.
  if (!m_recording) return;
  if (m_reports.bufferRecorded) m_reports.bufferRecorded();
  if (m_fileWriter) {
    ThreadMessage append{DictationMessage::kWriterAppend};
    // Copied, not moved, because the same bytes go on to the live player below.
    append.buffer = buffer;
    m_fileWriter->Post(std::move(append));
  }
  if (m_livePlayer) {
    ThreadMessage play{DictationMessage::kLivePlay};
    play.buffer = std::move(buffer);
    m_livePlayer->Post(std::move(play));
  }
}

}  // namespace tolmar::reporter
