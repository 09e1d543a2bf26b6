/*
 * Plays buffers on the output device for both the recorder and the file player, and tracks each
 * buffer it writes by a token until the device reports it done. m_queued maps each token to
 * whether its buffer holds one of the shared slots. Each slot taken by the file player's reading
 * thread is given back once: in OnDone, in Close, or at once when no output is open. A close asked
 * for at the end of a file waits until m_queued is empty.
 */
#include "reporter/dictation/LivePlayer.h"

#include <QMetaObject>

#include "reporter/dictation/Recorder.h"

namespace tolmar::reporter {

LivePlayer::LivePlayer(std::shared_ptr<AudioDevices> devices, WorkerReports reports,
                       int settleMilliseconds)
    : WorkerThread("Dictation live player"),
      m_devices(std::move(devices)),
      m_reports(std::move(reports)),
      m_settleMilliseconds(settleMilliseconds),
      m_slots(std::make_shared<BufferSlots>(DictationBuffers::kLiveSlots)) {}

void LivePlayer::Handle(ThreadMessage& message) {
  switch (message.number) {
    case DictationMessage::kLiveOpen:
      Open(message.format);
      break;
    case DictationMessage::kLiveClose:
      Close();
      break;
    case DictationMessage::kLivePlay: {
      if (!m_output) {
        // Nothing to play it on: the buffer goes, and so does its hold on a slot.
        if (message.holdsSlot) m_slots->Give();
        break;
      }
      // Tokens start at 1 and never repeat, so a late done report from a device already closed
      // finds no entry and is ignored.
      const uint64_t token = ++m_nextToken;
      m_queued[token] = message.holdsSlot;
      m_output->Write(token, std::move(message.buffer));
      break;
    }
    case DictationMessage::kLiveCloseWhenPlayed:
      if (m_queued.empty()) {
        Close();
      } else {
        m_closeWhenPlayed = true;
      }
      break;
    case DictationMessage::kLiveQuit:
      Close();
      EndThread();
      break;
    default:
      break;
  }
}

void LivePlayer::Open(const PcmFormat& format) {
  m_closeWhenPlayed = false;
  // A device already open in the same format is kept, with its queued buffers; another format
  // closes it first.
  if (m_output && format == m_format) return;
  if (m_output) Close();
  m_output = m_devices->CreateOutput();
  const DeviceResult result =
      m_output ? m_output->Open(format, [this](uint64_t token) { OnDone(token); })
               : DeviceResult{1, QStringLiteral("no sound output device")};
  if (!result.Ok()) {
    m_output.reset();
    if (m_reports.message) m_reports.message(DeviceMessage("WAVEOUT", result));
    return;
  }
  m_format = format;
}

void LivePlayer::Close() {
  m_closeWhenPlayed = false;
  if (m_output) {
    m_output->Reset();
    // The pause comes after Reset and before Close, the same order the recorder uses for its
    // input.
    if (m_settleMilliseconds > 0) QThread::msleep(static_cast<unsigned long>(m_settleMilliseconds));
    m_output->Close();
    m_output.reset();
  }
  // A device that did not report every buffer done still gives the slots back.
  for (const auto& [token, holdsSlot] : m_queued) {
    if (holdsSlot) m_slots->Give();
  }
  m_queued.clear();
}

void LivePlayer::OnDone(uint64_t token) {
  const auto it = m_queued.find(token);
  if (it == m_queued.end()) return;
  if (it->second) m_slots->Give();
  m_queued.erase(it);
  if (m_closeWhenPlayed && m_queued.empty()) {
    // Not from inside the device's own report: the device is closed afterwards.
    QMetaObject::invokeMethod(
        Context(),
        [this] {
          // Checked again on this thread, because an open or close handled in between has already
          // cleared the flag.
          if (m_closeWhenPlayed && m_queued.empty()) Close();
        },
        Qt::QueuedConnection);
  }
}

}  // namespace tolmar::reporter
