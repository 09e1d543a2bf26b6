/*
 * Runs dictation through four worker threads made together on the first Record or Play. The
 * recorder feeds the live player and the file writer, and the file player feeds the live player.
 * Worker reports are wrapped to post lambdas through DictationEvents, so state changes and
 * callbacks happen on the user-interface thread. Written recordings also pass through a
 * mutex-guarded mailbox so FinishRecording can block for one. Shutdown posts quit messages feeder
 * first and either destroys the threads or keeps them for the life of the process.
 */
#include "reporter/dictation/Dictation.h"

#include <QFile>
#include <QObject>
#include <QStandardPaths>
#include <chrono>
#include <vector>

#include "reporter/dictation/FilePlayer.h"
#include "reporter/dictation/FileWriter.h"
#include "reporter/dictation/LivePlayer.h"
#include "reporter/dictation/Recorder.h"
#include "suite/TempFiles.h"

namespace tolmar::reporter {

// The four workers are owned as one unit so that a set whose threads did not all end can be moved
// into GivenUp whole.
struct DictationThreads {
  std::unique_ptr<Recorder> recorder;
  std::unique_ptr<LivePlayer> livePlayer;
  std::unique_ptr<FileWriter> fileWriter;
  std::unique_ptr<FilePlayer> filePlayer;
};

namespace {

// Threads that did not end when asked stay here with everything they use, for
// as long as the process lives.
std::vector<std::unique_ptr<DictationThreads>>& GivenUp() {
  // Allocated and never deleted, so kept threads are not destroyed even when static objects are
  // torn down at exit.
  static auto* threads = new std::vector<std::unique_ptr<DictationThreads>>;
  return *threads;
}

}  // namespace

QString DefaultDictationFolder() {
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return base.isEmpty() ? suite::UsableTempFolder() + QStringLiteral("/tolmar-report-sounds")
                        : base + QStringLiteral("/tolmar/report-sounds");
}

// m_events and m_mailbox are shared pointers, so the report lambdas given to the workers hold
// their own references to them.
Dictation::Dictation(std::shared_ptr<AudioDevices> devices, DictationOptions options,
                     Callbacks callbacks)
    : m_devices(std::move(devices)),
      m_options(std::move(options)),
      m_callbacks(std::move(callbacks)),
      m_receiver(new QObject),
      m_events(std::make_shared<DictationEvents>(m_receiver)),
      m_mailbox(std::make_shared<Mailbox>()) {
  if (m_options.folder.isEmpty()) m_options.folder = DefaultDictationFolder();
}

// The events are detached before the receiver they were built on is deleted.
Dictation::~Dictation() {
  // Whoever the callbacks speak to may be going too.
  m_callbacks = {};
  Shutdown();
  m_events->Detach();
  delete m_receiver;
}

// Callbacks fire only on a real change, so the repeated SetState(Idle) calls from OnWritten and
// Shutdown stay silent when already idle.
void Dictation::SetState(State state) {
  if (m_state == state) return;
  m_state = state;
  if (m_callbacks.stateChanged) m_callbacks.stateChanged();
}

// The written report fills the mailbox on the worker thread before posting Deliver.
// FinishRecording, which blocks the user-interface thread, can still see it; a later posted
// Deliver then finds the mailbox empty.
void Dictation::MakeThreads() {
  if (m_threads) return;
  // Reports reach this object through the events, on the user-interface
  // thread, and only while it lives.
  WorkerReports reports;
  const std::shared_ptr<DictationEvents> events = m_events;
  reports.message = [events, this](const QString& text) {
    events->Post([this, text] {
      if (m_callbacks.message) m_callbacks.message(text);
    });
  };
  reports.recordingFailed = [events, this] {
    events->Post([this] {
      // Only a recording state returns to Idle; a playing started meanwhile is left alone.
      if (m_state == State::Recording || m_state == State::Finishing) SetState(State::Idle);
    });
  };
  reports.written = [events, mailbox = m_mailbox, this](const WrittenRecording& written) {
    {
      std::lock_guard lock(mailbox->mutex);
      mailbox->written.push_back(written);
    }
    mailbox->arrived.notify_all();
    events->Post([this] { Deliver(); });
  };
  reports.playbackEnded = [events, this](uint64_t serial) {
    events->Post([this, serial] {
      // A late end of an earlier playing is ignored: after Play A (serial 1) and Play B (serial
      // 2), an end report with serial 1 changes nothing.
      if (m_state == State::Playing && serial == m_playSerial) SetState(State::Idle);
    });
  };
  // Not posted: this one runs on the recorder thread.
  reports.bufferRecorded = m_options.bufferRecorded;

  auto threads = std::make_unique<DictationThreads>();
  Recorder::Settings settings;
  settings.folder = m_options.folder;
  settings.settleMilliseconds = m_options.settleMilliseconds;
  threads->recorder = std::make_unique<Recorder>(m_devices, reports, settings);
  threads->livePlayer = std::make_unique<LivePlayer>(m_devices, reports, m_options.settleMilliseconds);
  threads->fileWriter = std::make_unique<FileWriter>(reports);
  threads->filePlayer = std::make_unique<FilePlayer>(reports);
  // The threads are started before the links are posted, so both targets are posted to the
  // recorder ahead of any start command.
  threads->recorder->Start();
  threads->livePlayer->Start();
  threads->fileWriter->Start();
  threads->filePlayer->Start();
  ThreadMessage live{DictationMessage::kRecorderSetLivePlayer};
  live.target = threads->livePlayer.get();
  threads->recorder->Post(std::move(live));
  ThreadMessage writer{DictationMessage::kRecorderSetFileWriter};
  writer.target = threads->fileWriter.get();
  threads->recorder->Post(std::move(writer));
  // Set last, so ThreadsMade stays false until all four threads are started.
  m_threads = std::move(threads);
}

bool Dictation::Record() {
  if (!CanRecord()) return false;
  MakeThreads();
  SetState(State::Recording);
  // The state is Recording before the recorder is told; a failure comes back later through
  // recordingFailed.
  m_threads->recorder->Post({DictationMessage::kRecorderStart});
  return true;
}

bool Dictation::Stop() {
  // Recording moves to Finishing, which lasts until the written or failed report arrives. Playing
  // keeps its state until the end report for its serial comes back. Finishing and Idle do nothing
  // and return false.
  if (m_state == State::Recording) {
    SetState(State::Finishing);
    m_threads->recorder->Post({DictationMessage::kRecorderStop});
    return true;
  }
  if (m_state == State::Playing) {
    ThreadMessage stop{DictationMessage::kPlayerStop};
    stop.serial = m_playSerial;
    stop.byUser = true;
    m_threads->filePlayer->Post(std::move(stop));
    return true;
  }
  return false;
}

bool Dictation::Play(const QString& file) {
  if (!CanPlay(file)) return false;
  MakeThreads();
  SetState(State::Playing);
  ThreadMessage live{DictationMessage::kPlayerSetLivePlayer};
  live.target = m_threads->livePlayer.get();
  m_threads->filePlayer->Post(std::move(live));
  ThreadMessage play{DictationMessage::kPlayerPlay};
  play.path = file;
  // The serial is raised before posting, so the stop and end reports of this playing carry the
  // same number.
  play.serial = ++m_playSerial;
  m_threads->filePlayer->Post(std::move(play));
  return true;
}

// The whole mailbox is swapped out under the lock and handled unlocked. A posted Deliver may find
// nothing when an earlier one or FinishRecording took it.
void Dictation::Deliver() {
  std::deque<WrittenRecording> written;
  {
    std::lock_guard lock(m_mailbox->mutex);
    written.swap(m_mailbox->written);
  }
  for (const WrittenRecording& recording : written) OnWritten(recording);
}

void Dictation::OnWritten(const WrittenRecording& written) {
  if (written.ok) {
    if (m_callbacks.recorded) m_callbacks.recorded(written.path);
  } else {
    // A file that could not be completed is nobody's: the recording before stays.
    QFile::remove(written.path);
  }
  // Either outcome ends the recording state.
  if (m_state == State::Finishing || m_state == State::Recording) SetState(State::Idle);
}

void Dictation::FinishRecording() {
  if (!m_threads) return;
  if (m_state == State::Recording) Stop();
  // Playing or Idle has no recording to complete.
  if (m_state != State::Finishing) return;
  {
    std::unique_lock lock(m_mailbox->mutex);
    // Returns at once if a recording is already waiting. If the recorder failed instead, its
    // report is a posted event that cannot run during this wait, so the wait runs out and the
    // state stays Finishing.
    m_mailbox->arrived.wait_for(lock, std::chrono::milliseconds(m_options.quitWaitMilliseconds),
                                [this] { return !m_mailbox->written.empty(); });
  }
  Deliver();
}

void Dictation::Shutdown() {
  if (!m_threads) return;
  // Whoever feeds a thread ends before it: the file player and the recorder
  // feed the live player, the recorder feeds the file writer.
  const int wait = m_options.quitWaitMilliseconds;
  // Each wait is bounded separately: with the default 5000 ms, shutting down can take up to 20
  // seconds.
  m_threads->filePlayer->Post({DictationMessage::kPlayerQuit});
  const bool playerEnded = m_threads->filePlayer->Wait(wait);
  m_threads->recorder->Post({DictationMessage::kRecorderQuit});
  const bool recorderEnded = m_threads->recorder->Wait(wait);
  m_threads->livePlayer->Post({DictationMessage::kLiveQuit});
  const bool liveEnded = m_threads->livePlayer->Wait(wait);
  m_threads->fileWriter->Post({DictationMessage::kWriterQuit});
  const bool writerEnded = m_threads->fileWriter->Wait(wait);
  // If any thread did not end, all four are kept, since the others still hold pointers to them as
  // targets.
  if (playerEnded && recorderEnded && liveEnded && writerEnded) {
    m_threads.reset();
  } else {
    GivenUp().push_back(std::move(m_threads));
  }
  // A recording completed only as the threads ended was never the report's.
  std::deque<WrittenRecording> unclaimed;
  {
    std::lock_guard lock(m_mailbox->mutex);
    unclaimed.swap(m_mailbox->written);
  }
  // These files are deleted, never handed to the recorded callback.
  for (const WrittenRecording& recording : unclaimed) QFile::remove(recording.path);
  // Forced to Idle whatever the state was, including a Finishing that never got its file.
  SetState(State::Idle);
}

}  // namespace tolmar::reporter
