/*
 * Sound devices in memory for the dictation tests: once started, the input fills a buffer of
 * counting 16-bit samples on each timer tick and hands it to its handler, while the output queues
 * written buffers and plays one per tick, returning its token through the done handler. Both read
 * the shared Behaviour on each call under one mutex, so a test's Set takes effect on the next
 * tick. FakeAudioDevices holds the counters, the played bytes and the stop gate that the tests
 * read, and HangInStop blocks its caller until ReleaseStop.
 */
#include "FakeAudioDevices.h"

#include <QThread>
#include <QTimer>
#include <deque>

namespace tolmar::reporter::test {
namespace {

class FakeInput : public AudioInput {
 public:
  explicit FakeInput(FakeAudioDevices& devices) : m_devices(devices) {}

  // A failing inputOpen result is returned before anything is counted or kept. The timer is
  // created in the calling thread, so Fill runs on that thread's event loop, and only after Start.
  DeviceResult Open(const PcmFormat& /*format*/, int bufferBytes, int /*queuedBuffers*/,
                    BufferHandler onBuffer) override {
    const auto behaviour = m_devices.Get();
    if (!behaviour.inputOpen.Ok()) return behaviour.inputOpen;
    m_devices.NoteInputOpened();
    m_bufferBytes = bufferBytes;
    m_onBuffer = std::move(onBuffer);
    m_timer = std::make_unique<QTimer>();
    m_timer->setInterval(behaviour.bufferMilliseconds);
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { Fill(); });
    return {};
  }
  DeviceResult Start() override {
    m_timer->start();
    return {};
  }
  DeviceResult Stop() override {
    if (m_timer) m_timer->stop();
    // The timer stops first; with stopHangs set, this thread then blocks in HangInStop until a
    // test calls ReleaseStop.
    if (m_devices.Get().stopHangs) m_devices.HangInStop();
    return {};
  }
  void Close() override { m_timer.reset(); }

 private:
  void Fill() {
    const auto behaviour = m_devices.Get();
    // With stallAfterBuffers at 5, every tick after the fifth buffer delivers nothing, so the
    // input goes silent without stopping; a negative value never stalls.
    if (behaviour.stallAfterBuffers >= 0 && m_filled >= behaviour.stallAfterBuffers) return;
    QByteArray buffer(m_bufferBytes, Qt::Uninitialized);
    // Each sample is written low byte first, so CountsUp in the tests reads consecutive values.
    for (int i = 0; i + 1 < m_bufferBytes; i += 2) {
      const uint16_t sample = m_devices.NextSample();
      buffer[i] = static_cast<char>(sample & 0xFF);
      buffer[i + 1] = static_cast<char>(sample >> 8);
    }
    ++m_filled;
    m_devices.NoteRecorded();
    m_onBuffer(buffer);
  }

  FakeAudioDevices& m_devices;
  int m_bufferBytes = 0;
  int m_filled = 0;
  BufferHandler m_onBuffer;
  std::unique_ptr<QTimer> m_timer;
};

class FakeOutput : public AudioOutput {
 public:
  explicit FakeOutput(FakeAudioDevices& devices) : m_devices(devices) {}

  DeviceResult Open(const PcmFormat& /*format*/, DoneHandler onDone) override {
    const auto behaviour = m_devices.Get();
    if (!behaviour.outputOpen.Ok()) return behaviour.outputOpen;
    m_onDone = std::move(onDone);
    m_timer = std::make_unique<QTimer>();
    m_timer->setInterval(behaviour.playMilliseconds);
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { PlayOne(); });
    m_timer->start();
    return {};
  }
  void Write(uint64_t token, QByteArray buffer) override {
    m_devices.NoteWritten();
    m_queue.push_back({token, std::move(buffer)});
  }
  // Every queued token goes back through the done handler unplayed, so the player regains the
  // slots of dropped buffers.
  void Reset() override {
    std::deque<std::pair<uint64_t, QByteArray>> dropped;
    dropped.swap(m_queue);
    for (const auto& [token, bytes] : dropped) m_onDone(token);
  }
  void Close() override { m_timer.reset(); }

 private:
  void PlayOne() {
    // While outputStalls is set, buffers stay queued and their tokens stay taken, so the writer
    // runs out of slots.
    if (m_queue.empty() || m_devices.Get().outputStalls) return;
    auto [token, bytes] = std::move(m_queue.front());
    m_queue.pop_front();
    m_devices.NotePlayed(bytes);
    m_onDone(token);
  }

  FakeAudioDevices& m_devices;
  DoneHandler m_onDone;
  std::unique_ptr<QTimer> m_timer;
  std::deque<std::pair<uint64_t, QByteArray>> m_queue;
};

}  // namespace

std::unique_ptr<AudioInput> FakeAudioDevices::CreateInput() { return std::make_unique<FakeInput>(*this); }
std::unique_ptr<AudioOutput> FakeAudioDevices::CreateOutput() { return std::make_unique<FakeOutput>(*this); }

void FakeAudioDevices::Set(const Behaviour& behaviour) {
  std::lock_guard lock(m_mutex);
  m_behaviour = behaviour;
}

FakeAudioDevices::Behaviour FakeAudioDevices::Get() const {
  std::lock_guard lock(m_mutex);
  return m_behaviour;
}

int FakeAudioDevices::BuffersRecorded() const {
  std::lock_guard lock(m_mutex);
  return m_recorded;
}

QByteArray FakeAudioDevices::Played() const {
  std::lock_guard lock(m_mutex);
  return m_played;
}

int FakeAudioDevices::BuffersWritten() const {
  std::lock_guard lock(m_mutex);
  return m_written;
}

// Also zeroes the written count, so BuffersWritten counts from the last clear.
void FakeAudioDevices::ClearPlayed() {
  std::lock_guard lock(m_mutex);
  m_played.clear();
  m_written = 0;
}

// The wait releases the mutex while blocked, so StopHanging and the other getters still answer
// from other threads during the hang.
void FakeAudioDevices::HangInStop() {
  std::unique_lock lock(m_mutex);
  m_hanging = true;
  m_stopReleased.wait(lock, [this] { return m_released; });
  m_hanging = false;
}

void FakeAudioDevices::ReleaseStop() {
  {
    std::lock_guard lock(m_mutex);
    m_released = true;
  }
  m_stopReleased.notify_all();
}

bool FakeAudioDevices::StopHanging() const {
  std::lock_guard lock(m_mutex);
  return m_hanging;
}

int FakeAudioDevices::InputsOpened() const {
  std::lock_guard lock(m_mutex);
  return m_inputsOpened;
}

uint16_t FakeAudioDevices::NextSample() {
  std::lock_guard lock(m_mutex);
  return m_nextSample++;
}

void FakeAudioDevices::NoteRecorded() {
  std::lock_guard lock(m_mutex);
  ++m_recorded;
}

void FakeAudioDevices::NotePlayed(const QByteArray& bytes) {
  std::lock_guard lock(m_mutex);
  m_played += bytes;
}

void FakeAudioDevices::NoteWritten() {
  std::lock_guard lock(m_mutex);
  ++m_written;
}

void FakeAudioDevices::NoteInputOpened() {
  std::lock_guard lock(m_mutex);
  ++m_inputsOpened;
}

}  // namespace tolmar::reporter::test
