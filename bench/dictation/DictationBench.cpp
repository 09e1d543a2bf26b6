// Dictation under a busy user-interface thread: records through QtMultimedia
// for a given time while the main thread computes (giving the event loop a
// moment only every 100 ms), and reports every gap between the buffers the
// recorder received, how many buffers came against the time recorded, and
// whether the samples in the file run on without a break (the sound played
// into the recorded source is a 16-bit counter made by --make-ramp).
//
//   dictation-bench --make-ramp FILE SECONDS
//   dictation-bench --check-raw FILE      (a raw recording of the counter)
//   dictation-bench SECONDS busy|idle FOLDER
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "reporter/audio/QtAudioDevices.h"
#include "reporter/dictation/Dictation.h"
#include "reporter/dictation/WaveFile.h"

using namespace tolmar::reporter;
using Clock = std::chrono::steady_clock;

namespace {

int MakeRamp(const QString& path, int seconds) {
  WaveWriter writer;
  if (!writer.Create(path, kDictationFormat)) return 1;
  QByteArray samples;
  uint16_t value = 1;  // 0 is what silence looks like
  for (int i = 0; i < seconds * 8000; ++i) {
    samples.append(static_cast<char>(value & 0xFF));
    samples.append(static_cast<char>(value >> 8));
    value = static_cast<uint16_t>(value == 0xFFFF ? 1 : value + 1);
  }
  return writer.Append(samples) && writer.Finish() ? 0 : 1;
}

volatile double g_sink = 0;

// Keeps the thread computing for the given time.
void Busy(std::chrono::milliseconds span) {
  const auto end = Clock::now() + span;
  while (Clock::now() < end) {
    for (int i = 1; i < 20000; ++i) g_sink = g_sink + std::sqrt(static_cast<double>(i));
  }
}

// Where a counter of 16-bit samples runs, and how often it breaks in there.
struct CounterRun {
  size_t samples = 0;
  size_t breaks = 0;
};

CounterRun CheckCounter(const QByteArray& data) {
  std::vector<uint16_t> samples;
  for (qsizetype i = 0; i + 1 < data.size(); i += 2)
    samples.push_back(static_cast<uint16_t>(static_cast<uint8_t>(data[i]) | (static_cast<uint8_t>(data[i + 1]) << 8)));
  size_t first = 0;
  while (first < samples.size() && samples[first] == 0) ++first;
  size_t last = samples.size();
  while (last > first && samples[last - 1] == 0) --last;
  CounterRun run;
  run.samples = last > first ? last - first : 0;
  for (size_t i = first + 1; i < last; ++i) {
    const uint16_t expected = static_cast<uint16_t>(samples[i - 1] == 0xFFFF ? 1 : samples[i - 1] + 1);
    if (samples[i] != expected) ++run.breaks;
  }
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc == 4 && QByteArray(argv[1]) == "--make-ramp") return MakeRamp(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
  if (argc == 3 && QByteArray(argv[1]) == "--check-raw") {
    QFile raw(QString::fromLocal8Bit(argv[2]));
    if (!raw.open(QIODevice::ReadOnly)) return 1;
    const CounterRun run = CheckCounter(raw.readAll());
    std::printf("counter-samples %zu\ncounter-breaks %zu\n", run.samples, run.breaks);
    return 0;
  }
  if (argc != 4) {
    std::fprintf(stderr, "usage: dictation-bench SECONDS busy|idle FOLDER | --make-ramp FILE SECONDS\n");
    return 2;
  }
  const int seconds = std::atoi(argv[1]);
  const bool busy = QByteArray(argv[2]) == "busy";

  std::vector<Clock::time_point> arrivals(static_cast<size_t>(seconds) * 8 + 4000);
  std::atomic<size_t> count{0};
  QString recorded;
  QStringList messages;
  DictationOptions options;
  options.folder = QString::fromLocal8Bit(argv[3]);
  options.bufferRecorded = [&] {
    const size_t index = count.fetch_add(1);
    if (index < arrivals.size()) arrivals[index] = Clock::now();
  };
  Dictation::Callbacks callbacks;
  callbacks.message = [&](const QString& text) { messages << text; };
  callbacks.recorded = [&](const QString& path) { recorded = path; };
  Dictation dictation(std::make_shared<QtAudioDevices>(), options, callbacks);

  dictation.Record();
  const auto start = Clock::now();
  while (Clock::now() - start < std::chrono::seconds(seconds)) {
    if (busy) Busy(std::chrono::milliseconds(100));
    QCoreApplication::processEvents(QEventLoop::AllEvents, busy ? 1 : 50);
    if (!busy) QThread::msleep(20);
  }
  dictation.Stop();
  QDeadlineTimer deadline(20000);
  while (dictation.GetState() != Dictation::State::Idle && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  if (recorded.isEmpty()) {
    std::fprintf(stderr, "no recording: %s\n", qPrintable(messages.join(u'\n')));
    return 1;
  }

  const size_t buffers = std::min(count.load(), arrivals.size());
  double longest = 0;
  double total = 0;
  for (size_t i = 1; i < buffers; ++i) {
    const double gap = std::chrono::duration<double, std::milli>(arrivals[i] - arrivals[i - 1]).count();
    longest = std::max(longest, gap);
    total += gap;
  }
  const double span = buffers > 1 ? std::chrono::duration<double>(arrivals[buffers - 1] - arrivals[0]).count() : 0;

  WaveReader reader;
  QByteArray data;
  if (reader.Open(recorded) != WaveReader::Failure::None || !reader.Read(reader.DataBytes(), data)) {
    std::fprintf(stderr, "cannot read %s\n", qPrintable(recorded));
    return 1;
  }
  const CounterRun counter = CheckCounter(data);
  std::printf("mode %s\n", busy ? "busy" : "idle");
  std::printf("buffers %zu\n", buffers);
  std::printf("file-bytes %u\n", reader.DataBytes());
  std::printf("buffers-expected %.1f\n", span * 8 + 1);
  std::printf("longest-gap-ms %.1f\n", longest);
  std::printf("mean-gap-ms %.1f\n", buffers > 1 ? total / static_cast<double>(buffers - 1) : 0.0);
  std::printf("counter-samples %zu\n", counter.samples);
  std::printf("counter-breaks %zu\n", counter.breaks);
  std::printf("file %s\n", qPrintable(recorded));
  return 0;
}
