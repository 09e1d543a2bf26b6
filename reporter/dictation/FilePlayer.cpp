#include "reporter/dictation/FilePlayer.h"

#include "reporter/dictation/LivePlayer.h"

namespace tolmar::reporter {

FilePlayer::FilePlayer(WorkerReports reports)
    : WorkerThread("Dictation file player"), m_reports(std::move(reports)) {}

FilePlayer::~FilePlayer() {
  // Only reached once the thread has ended, and it stops its reading first; a
  // worker given up on still owns its reading thread, which must end before
  // the file it reads is closed.
  if (m_reading.joinable()) {
    m_reading.request_stop();
    m_reading.join();
  }
}

void FilePlayer::Handle(ThreadMessage& message) {
  switch (message.number) {
    case DictationMessage::kPlayerSetLivePlayer:
      m_livePlayer = message.target;
      if (auto* live = dynamic_cast<LivePlayer*>(message.target)) m_slots = live->Slots();
      break;
    case DictationMessage::kPlayerPlay:
      Play(message.path, message.serial);
      break;
    case DictationMessage::kPlayerStop:
      // The end of an earlier playing must not stop the one after it.
      if (message.serial == 0 || message.serial == m_serial) StopPlaying(message.byUser);
      break;
    case DictationMessage::kPlayerQuit:
      StopPlaying(true);
      EndThread();
      break;
    default:
      break;
  }
}

void FilePlayer::Play(const QString& path, uint64_t serial) {
  StopPlaying(true);
  m_serial = serial;
  const WaveReader::Failure failure = m_reader.Open(path);
  if (failure != WaveReader::Failure::None) {
    if (m_reports.message) m_reports.message(WaveReader::Message(failure));
    if (m_reports.playbackEnded) m_reports.playbackEnded(serial);
    return;
  }
  if (!m_livePlayer || !m_slots) {
    m_reader.Close();
    if (m_reports.playbackEnded) m_reports.playbackEnded(serial);
    return;
  }
  const int blockBytes = static_cast<int>(
      std::min<qint64>(PlaybackBlockBytes(m_reader.Format()), m_reader.DataBytes()));
  m_reading = std::jthread([this, blockBytes, format = m_reader.Format(), serial](std::stop_token stop) {
    ReadBlocks(stop, blockBytes, format, serial);
  });
}

void FilePlayer::ReadBlocks(std::stop_token stop, int blockBytes, PcmFormat format, uint64_t serial) {
  ThreadMessage open{DictationMessage::kLiveOpen};
  open.format = format;
  m_livePlayer->Post(std::move(open));
  while (blockBytes > 0 && !stop.stop_requested()) {
    QByteArray block;
    if (!m_reader.Read(blockBytes, block)) {
      if (m_reports.message) m_reports.message(QStringLiteral("Error reading WAVE file\n"));
      break;
    }
    if (block.isEmpty()) break;
    if (!m_slots->Take(stop)) return;  // stopped while waiting: the stopper cleans up
    ThreadMessage play{DictationMessage::kLivePlay};
    play.buffer = std::move(block);
    play.holdsSlot = true;
    m_livePlayer->Post(std::move(play));
  }
  if (stop.stop_requested()) return;
  // The end of the file: the device closes once it has played what it holds,
  // and the file player stops this playing.
  m_livePlayer->Post({DictationMessage::kLiveCloseWhenPlayed});
  ThreadMessage end{DictationMessage::kPlayerStop};
  end.serial = serial;
  Post(std::move(end));
}

void FilePlayer::StopPlaying(bool byUser) {
  if (!m_reading.joinable()) return;
  m_reading.request_stop();
  m_reading.join();
  m_reader.Close();
  if (byUser && m_livePlayer) m_livePlayer->Post({DictationMessage::kLiveClose});
  if (m_reports.playbackEnded) m_reports.playbackEnded(m_serial);
}

}  // namespace tolmar::reporter
