/*
 * Adapts QtMultimedia to the AudioInput and AudioOutput interfaces, using the default input and
 * output devices. The input cuts whatever the source delivers on readyRead into buffers of the
 * size asked for, keeping leftover bytes in a pending array between reads. The output keeps a
 * queue of tokened buffers and writes as much as the sink has room for. It reports a token done
 * when its last byte has gone to the sink or when a reset drops it. While bytes remain, a 10 ms
 * timer retries. Open comes before Start or Write, and Close stops and releases the Qt objects.
 */
#include "reporter/audio/QtAudioDevices.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>
#include <deque>

namespace tolmar::reporter {
namespace {

// Every QAudio::Error enumerator returns from the switch (NoError with empty text); the last
// return is reached only by a value outside the enumeration.
QString ErrorText(QAudio::Error error) {
  switch (error) {
    case QAudio::NoError: return {};
    case QAudio::OpenError: return QStringLiteral("The sound device cannot be opened.");
    case QAudio::IOError: return QStringLiteral("Reading or writing the sound device failed.");
    case QAudio::UnderrunError: return QStringLiteral("The sound device ran out of data.");
    case QAudio::FatalError: return QStringLiteral("The sound device failed and cannot be used.");
  }
  return QStringLiteral("Unknown sound device error.");
}

// The code is Qt's enumerator value itself, so an OpenError gives code 1.
DeviceResult ResultOf(QAudio::Error error) {
  if (error == QAudio::NoError) return DeviceResult::Success();
  return {static_cast<uint32_t>(error), ErrorText(error)};
}

QAudioFormat QtFormat(const PcmFormat& format) {
  QAudioFormat qt;
  qt.setSampleRate(static_cast<int>(format.samplesPerSecond));
  qt.setChannelCount(format.channels);
  // Any bit depth other than 8 becomes signed 16-bit; rate and channel count pass through
  // unchanged.
  qt.setSampleFormat(format.bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
  return qt;
}

class QtAudioInput : public AudioInput {
 public:
  // The queued-buffer count is not used. A missing device or an unsupported format is reported
  // with code 1, the same number as OpenError, but with its own text.
  DeviceResult Open(const PcmFormat& format, int bufferBytes, int /*queuedBuffers*/,
                    BufferHandler onBuffer) override {
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) return {1, QStringLiteral("There is no sound input device.")};
    const QAudioFormat qtFormat = QtFormat(format);
    if (!device.isFormatSupported(qtFormat))
      return {1, QStringLiteral("The sound input device cannot record this format.")};
    m_source = std::make_unique<QAudioSource>(device, qtFormat);
    // The device hands over one buffer at a time (its fragment), every 125 ms;
    // the sound server keeps what the recorder has not taken yet, far more
    // than the buffers the recorder would queue.
    m_source->setBufferSize(bufferBytes);
    m_bufferBytes = bufferBytes;
    m_onBuffer = std::move(onBuffer);
    return DeviceResult::Success();
  }

  DeviceResult Start() override {
    if (!m_source) return {1, ErrorText(QAudio::OpenError)};
    // Bytes left over from an earlier run are dropped, so a new recording never begins with old
    // samples.
    m_pending.clear();
    m_io = m_source->start();
    // A null device from start() is reported as an open error, otherwise the source's own error.
    // Stopping and clearing m_io leaves Pull and Stop seeing no running input.
    if (!m_io || m_source->error() != QAudio::NoError) {
      const DeviceResult result = ResultOf(m_io ? m_source->error() : QAudio::OpenError);
      m_source->stop();
      m_io = nullptr;
      return result;
    }
    // With m_io as the context object, the connection ends when that device is destroyed.
    QObject::connect(m_io, &QIODevice::readyRead, m_io, [this] { Pull(); });
    return DeviceResult::Success();
  }

  DeviceResult Stop() override {
    if (!m_source) return DeviceResult::Success();
    // The device is disconnected first so no Pull runs once stopping has begun; Pull also returns
    // at once on a null m_io.
    if (m_io) QObject::disconnect(m_io, nullptr, nullptr, nullptr);
    m_io = nullptr;
    // The error is read before stop(), so it is the one the run ended with; an underrun is not
    // reported as a failure.
    const QAudio::Error error = m_source->error();
    m_source->stop();
    m_pending.clear();
    return error == QAudio::UnderrunError ? DeviceResult::Success() : ResultOf(error);
  }

  // Safe to call without Open: Stop returns early when there is no source.
  void Close() override {
    Stop();
    m_source.reset();
  }

 private:
  // Hands on the samples in buffers of exactly the size asked for.
  void Pull() {
    if (!m_io) return;
    m_pending += m_io->readAll();
    // Example: with 4000-byte buffers and 9000 bytes pending, two buffers are delivered and 1000
    // bytes wait for the next read. The m_io test ends delivery at once if the handler stops the
    // input.
    while (m_pending.size() >= m_bufferBytes && m_io) {
      QByteArray buffer = m_pending.left(m_bufferBytes);
      m_pending.remove(0, m_bufferBytes);
      m_onBuffer(std::move(buffer));
    }
  }

  std::unique_ptr<QAudioSource> m_source;
  QIODevice* m_io = nullptr;
  QByteArray m_pending;
  int m_bufferBytes = 0;
  BufferHandler m_onBuffer;
};

class QtAudioOutput : public AudioOutput {
 public:
  // Closing here also reports every still-queued token done before the sink goes.
  ~QtAudioOutput() override { Close(); }

  DeviceResult Open(const PcmFormat& format, DoneHandler onDone) override {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return {1, QStringLiteral("There is no sound output device.")};
    // No format check is made here. For 16-bit mono at 8000 samples per second (16000 bytes per
    // second), the sink's buffer is asked to be 6400 bytes. Unlike the input, the device is
    // started at Open.
    m_sink = std::make_unique<QAudioSink>(device, QtFormat(format));
    // A little under half a second waits in the device: a reset is heard at once.
    m_sink->setBufferSize(static_cast<qsizetype>(format.bytesPerSecond * 2 / 5));
    m_io = m_sink->start();
    if (!m_io || m_sink->error() != QAudio::NoError) {
      const DeviceResult result = ResultOf(m_io ? m_sink->error() : QAudio::OpenError);
      m_sink.reset();
      m_io = nullptr;
      return result;
    }
    m_onDone = std::move(onDone);
    // The timer is made but not started; Feed starts it only while bytes remain queued and stops
    // it when the queue empties.
    m_timer = std::make_unique<QTimer>();
    m_timer->setInterval(10);
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { Feed(); });
    return DeviceResult::Success();
  }

  void Write(uint64_t token, QByteArray buffer) override {
    // An offset of 0 means nothing of the buffer has been written yet; Feed writes what fits at
    // once.
    m_queue.push_back({token, std::move(buffer), 0});
    Feed();
  }

  // The queue is swapped out before its tokens are reported, so a handler that writes again queues
  // into a fresh queue rather than the one being walked.
  void Reset() override {
    if (m_sink) m_sink->reset();
    // After a reset the sink takes data again through a new start.
    if (m_sink) m_io = m_sink->start();
    std::deque<Queued> dropped;
    dropped.swap(m_queue);
    for (const Queued& queued : dropped) m_onDone(queued.token);
    if (m_timer) m_timer->stop();
  }

  void Close() override {
    if (!m_sink) return;
    // Reset comes first so every queued token is reported done while the handler is still set.
    Reset();
    m_timer.reset();
    m_sink->stop();
    m_sink.reset();
    m_io = nullptr;
  }

 private:
  struct Queued {
    uint64_t token;
    QByteArray bytes;
    qsizetype offset;
  };

  // A buffer may go out in pieces: for an 8000-byte buffer with 6400 bytes free, 6400 are written
  // and the offset recorded. On a later tick with 3000 free, the last 1600 go and the token is
  // reported. Writing stops when there is no room or a write returns nothing.
  void Feed() {
    while (m_io && !m_queue.empty()) {
      Queued& front = m_queue.front();
      const qsizetype room = m_sink->bytesFree();
      if (room <= 0) break;
      const qint64 written =
          m_io->write(front.bytes.constData() + front.offset, std::min(room, front.bytes.size() - front.offset));
      if (written <= 0) break;
      front.offset += written;
      if (front.offset >= front.bytes.size()) {
        const uint64_t token = front.token;
        // The token is copied and the entry popped before the handler runs, since `front` is
        // invalid after the pop and the handler may queue more.
        m_queue.pop_front();
        m_onDone(token);
      }
    }
    // Without a timer (Open failed or Close ran), nothing is retried.
    if (!m_timer) return;
    if (m_queue.empty()) {
      m_timer->stop();
    } else if (!m_timer->isActive()) {
      m_timer->start();
    }
  }

  std::unique_ptr<QAudioSink> m_sink;
  QIODevice* m_io = nullptr;
  std::unique_ptr<QTimer> m_timer;
  std::deque<Queued> m_queue;
  DoneHandler m_onDone;
};

}  // namespace

QtAudioDevices::QtAudioDevices() {
  // The back end starts here, on the user-interface thread.
  QMediaDevices::audioInputs();
}

// Each device is returned unopened; it must be opened before use.
std::unique_ptr<AudioInput> QtAudioDevices::CreateInput() { return std::make_unique<QtAudioInput>(); }

std::unique_ptr<AudioOutput> QtAudioDevices::CreateOutput() {
  return std::make_unique<QtAudioOutput>();
}

}  // namespace tolmar::reporter
