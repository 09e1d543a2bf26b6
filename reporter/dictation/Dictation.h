#pragma once

#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "reporter/dictation/AudioDevice.h"
#include "reporter/dictation/DictationWorkers.h"

class QObject;

namespace tolmar::reporter {

class DictationEvents;
struct DictationThreads;

struct DictationOptions {
  QString folder;  // where recordings are made (lasting: a stored report names them)
  int settleMilliseconds = 500;
  int quitWaitMilliseconds = 5000;
  // Called on the recorder thread with every buffer recorded.
  std::function<void()> bufferRecorded;
};

// The report's dictation: the four worker threads (recorder, live player,
// file writer, file player), made on first use, and the state the commands
// follow. The user-interface thread only posts messages; what the workers
// report comes back to it as events. A new recording becomes the report's
// sound only once its file is completely written; until then the one before
// stays.
class Dictation {
 public:
  enum class State {
    Idle,
    Recording,
    Finishing,  // stopped; the file is being completed
    Playing,
  };

  struct Callbacks {
    std::function<void(const QString& text)> message;
    // A recording was written whole: it is now the report's sound.
    std::function<void(const QString& path)> recorded;
    std::function<void()> stateChanged;
  };

  Dictation(std::shared_ptr<AudioDevices> devices, DictationOptions options, Callbacks callbacks);
  ~Dictation();
  Dictation(const Dictation&) = delete;
  Dictation& operator=(const Dictation&) = delete;

  State GetState() const { return m_state; }
  bool CanRecord() const { return m_state == State::Idle; }
  bool CanStop() const { return m_state == State::Recording || m_state == State::Playing; }
  bool CanPlay(const QString& file) const { return m_state == State::Idle && !file.isEmpty(); }
  bool CanClear() const { return m_state == State::Idle; }

  // 录音: starts recording (the previous recording stays the report's until
  // this one is written).
  bool Record();
  // 停止: stops recording, or the playing.
  bool Stop();
  // 播放: plays the file (the report's sound: the newest recording, else the
  // stored one).
  bool Play(const QString& file);

  // Before the report closes: a recording is stopped and its file completed
  // (waiting at most the quit wait), so the report can still take it.
  void FinishRecording();
  // Ends the threads: file player, recorder, live player, file writer, each
  // waited for at most the quit wait. A thread that does not end in time is
  // left to end on its own, with everything it uses kept alive.
  void Shutdown();
  bool ThreadsMade() const { return m_threads != nullptr; }

 private:
  void MakeThreads();
  void SetState(State state);
  void Deliver();  // written recordings, on the user-interface thread
  void OnWritten(const WrittenRecording& written);

  std::shared_ptr<AudioDevices> m_devices;
  DictationOptions m_options;
  Callbacks m_callbacks;
  QObject* m_receiver;
  std::shared_ptr<DictationEvents> m_events;
  std::unique_ptr<DictationThreads> m_threads;
  State m_state = State::Idle;
  uint64_t m_playSerial = 0;

  // Written recordings wait here for the user-interface thread, which may also
  // wait for one while the report closes.
  struct Mailbox {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<WrittenRecording> written;
  };
  std::shared_ptr<Mailbox> m_mailbox;
};

// Where recordings are kept: beside the report's pictures, in the user's data
// folder ("report-sounds").
QString DefaultDictationFolder();

}  // namespace tolmar::reporter
