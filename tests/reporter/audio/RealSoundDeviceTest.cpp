// Recording through QtMultimedia on a private PulseAudio server: the default
// source mirrors the monitor of a null sink into which paplay plays a 1000 Hz
// tone that sox made; the recording must hold that tone. The server runs in a
// folder of the test's own and is stopped by its process id.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cmath>
#include <numbers>

#include "ReporterTestSupport.h"
#include "reporter/audio/QtAudioDevices.h"
#include "reporter/dictation/Dictation.h"
#include "reporter/dictation/WaveFile.h"

namespace tolmar::reporter {
namespace {

// Polls condition until it holds or the deadline passes, handling events for up to 10 ms and
// sleeping 2 ms between tries; one last round of events and a last check let a condition that is
// met at the deadline still count.
template <class Condition>
bool WaitFor(Condition condition, int milliseconds = 20000) {
  QDeadlineTimer deadline(milliseconds);
  while (!condition() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  QCoreApplication::processEvents();
  return condition();
}

// Power of one frequency in a window of samples (Goertzel).
double Power(const std::vector<double>& samples, size_t first, size_t count, double hertz, double rate) {
  // Goertzel recurrence with coefficient 2cos(2πf/rate), about 1.414 for 1000 Hz at 8000 Hz; the
  // result is the squared magnitude at that frequency over samples[first, first + count), and the
  // caller keeps that range inside the vector. In a window of 800 samples the bins are 10 Hz
  // apart, so 600, 1000 and 1500 Hz each fall exactly on a bin.
  const double coefficient = 2 * std::cos(2 * std::numbers::pi * hertz / rate);
  double previous = 0;
  double before = 0;
  for (size_t i = first; i < first + count; ++i) {
    const double current = samples[i] + coefficient * previous - before;
    before = previous;
    previous = current;
  }
  return previous * previous + before * before - coefficient * previous * before;
}

// Owns one pulseaudio process; Start must succeed before any client uses it, and Stop may run more
// than once because it returns at once when the process has already ended.
class PulseServer {
 public:
  // Starts pulseaudio in the folder; false with the reason in Error().
  bool Start(const QString& folder) {
    const QString socket = folder + QStringLiteral("/native");
    QFile script(folder + QStringLiteral("/server.pa"));
    if (!script.open(QIODevice::WriteOnly)) return Fail(QStringLiteral("cannot write server.pa"));
    // Both null sinks run at 8000 Hz, mono, 16-bit; paplay plays into "tone", the default source
    // "microphone" that the recording reads carries that sink's monitor, and "speaker" is only the
    // default sink.
    script.write(QStringLiteral("load-module module-native-protocol-unix socket=%1 auth-anonymous=1\n"
                                "load-module module-null-sink sink_name=tone rate=8000 channels=1 format=s16le\n"
                                "load-module module-null-sink sink_name=speaker rate=8000 channels=1 format=s16le\n"
                                // Qt lists no monitor sources: the microphone mirrors the tone sink's.
                                "load-module module-remap-source master=tone.monitor source_name=microphone channels=1\n"
                                "set-default-sink speaker\n"
                                "set-default-source microphone\n")
                     .arg(socket)
                     .toUtf8());
    script.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // HOME and XDG_RUNTIME_DIR point into the test's folder, so the server's files stay there, and
    // PULSE_SERVER is taken out of the server's own environment.
    environment.insert(QStringLiteral("HOME"), folder);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    environment.remove(QStringLiteral("PULSE_SERVER"));
    m_process.setProcessEnvironment(environment);
    // Merged channels put the stderr log into readAll, which the not-ready failure quotes.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // -n skips the default script, so only server.pa loads; an idle time of -1 keeps the server up
    // between clients; and --daemonize=no keeps the started process as the server, so Stop's
    // signal reaches it.
    m_process.start(QStringLiteral("pulseaudio"),
                    {QStringLiteral("-n"), QStringLiteral("-F"), script.fileName(), QStringLiteral("--exit-idle-time=-1"),
                     QStringLiteral("--daemonize=no"), QStringLiteral("--use-pid-file=no"),
                     QStringLiteral("--disable-shm=yes"), QStringLiteral("--log-target=stderr")});
    if (!m_process.waitForStarted(10000)) return Fail(QStringLiteral("pulseaudio did not start"));
    // Every later client of this process and its children talks to this server.
    qputenv("PULSE_SERVER", QFile::encodeName(QStringLiteral("unix:") + socket));
    // Each try runs pactl info for up to 5 s and counts as ready on exit code 0; a server that has
    // exited also ends the wait, and the check below tells the two cases apart.
    const bool ready = WaitFor(
        [&] {
          if (m_process.state() != QProcess::Running) return true;
          QProcess info;
          info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
          return info.waitForFinished(5000) && info.exitCode() == 0;
        },
        20000);
    if (!ready || m_process.state() != QProcess::Running)
      return Fail(QStringLiteral("pulseaudio is not ready: ") + QString::fromUtf8(m_process.readAll()));
    return true;
  }

  void Stop() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.terminate();  // SIGTERM to this process id only
    // A server still running after 10 s is killed.
    if (!m_process.waitForFinished(10000)) {
      m_process.kill();
      m_process.waitForFinished(5000);
    }
  }

  ~PulseServer() { Stop(); }
  const QString& Error() const { return m_error; }

 private:
  // Stores the reason and returns false, so Start can fail in one statement.
  bool Fail(const QString& reason) {
    m_error = reason;
    return false;
  }
  QProcess m_process;
  QString m_error;
};

TEST(RealSoundDevice, ARecordedToneIsInTheFile) {
  for (const char* program : {"pulseaudio", "pactl", "paplay", "sox"}) TOLMAR_REQUIRE_ORACLE(program);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  PulseServer server;
  ASSERT_TRUE(server.Start(folder.path())) << server.Error().toStdString();

  const QString tone = folder.filePath(QStringLiteral("tone.wav"));
  QString error;
  // Makes a one-second 1000 Hz sine at 8000 Hz, mono, 16-bit; only the file's existence is
  // checked, and sox's error text is shown when it is missing.
  test::RunProgram(QStringLiteral("sox"),
                   {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("8000"), QStringLiteral("-c"),
                    QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"), tone, QStringLiteral("synth"),
                    QStringLiteral("1.0"), QStringLiteral("sine"), QStringLiteral("1000")},
                   &error);
  ASSERT_TRUE(QFile::exists(tone)) << error.toStdString();

  // Counts each bufferRecorded call; the waits below use the count as a clock of recorded buffers.
  std::atomic<int> buffers{0};
  QString recorded;
  QStringList messages;
  DictationOptions options;
  options.folder = folder.filePath(QStringLiteral("sounds"));
  options.settleMilliseconds = 50;
  options.bufferRecorded = [&buffers] { ++buffers; };
  Dictation::Callbacks callbacks;
  callbacks.message = [&](const QString& text) { messages << text; };
  callbacks.recorded = [&](const QString& path) { recorded = path; };
  Dictation dictation(std::make_shared<QtAudioDevices>(), options, callbacks);

  ASSERT_TRUE(dictation.Record());
  // Two buffers mean recording is under way; a message ends the wait early and makes the next
  // assertion fail.
  ASSERT_TRUE(WaitFor([&] { return buffers >= 2 || !messages.isEmpty(); })) << "no buffer recorded";
  ASSERT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
  QProcess player;
  // Playing into "tone" is what the default source hears.
  player.start(QStringLiteral("paplay"), {QStringLiteral("--device=tone"), tone});
  ASSERT_TRUE(player.waitForFinished(20000));
  ASSERT_EQ(player.exitCode(), 0) << player.readAllStandardError().toStdString();
  // A little silence after the tone, then the recording stops.
  const int after = buffers;
  ASSERT_TRUE(WaitFor([&] { return buffers >= after + 3; }));
  ASSERT_TRUE(dictation.Stop());
  // The file's path arrives through the recorded callback, so the test waits for the state to
  // return to Idle before using it.
  ASSERT_TRUE(WaitFor([&] { return dictation.GetState() == Dictation::State::Idle; }));
  ASSERT_FALSE(recorded.isEmpty()) << messages.join(u'\n').toStdString();
  dictation.Shutdown();

  WaveReader reader;
  ASSERT_EQ(reader.Open(recorded), WaveReader::Failure::None);
  EXPECT_EQ(reader.Format(), kDictationFormat);
  // The file holds a whole number of 2000-byte buffers.
  EXPECT_EQ(reader.DataBytes() % 2000, 0U);
  QByteArray data;
  ASSERT_TRUE(reader.Read(reader.DataBytes(), data));
  std::vector<double> samples;
  // Each pair of bytes is a little-endian signed sample; an odd last byte is dropped.
  for (qsizetype i = 0; i + 1 < data.size(); i += 2) {
    samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(data[i]) | (static_cast<uint8_t>(data[i + 1]) << 8)));
  }
  // Windows of 100 ms where 1000 Hz stands far above 1500 Hz and 600 Hz.
  constexpr size_t kWindow = 800;
  int toneWindows = 0;
  // The windows do not overlap, and a partial last window is left out.
  for (size_t first = 0; first + kWindow <= samples.size(); first += kWindow) {
    const double tonePower = Power(samples, first, kWindow, 1000, 8000);
    const double other = Power(samples, first, kWindow, 1500, 8000) + Power(samples, first, kWindow, 600, 8000);
    // A window counts only when its power is above 1e9 and also more than 100 times the summed
    // power at the two neighbouring frequencies.
    if (tonePower > 1e9 && tonePower > 100 * other) ++toneWindows;
  }
  // The tone lasts one second: 10 windows, less the two it may straddle.
  EXPECT_GE(toneWindows, 8) << samples.size() << " samples recorded";
  // A one-second tone is 8000 samples, which can touch at most 11 windows of 800.
  EXPECT_LE(toneWindows, 11);

  const QString sox = test::RunProgram(QStringLiteral("sox"), {QStringLiteral("--i"), recorded}, &error);
  EXPECT_TRUE(sox.contains(QStringLiteral("Sample Rate    : 8000"))) << sox.toStdString() << error.toStdString();
  server.Stop();
}

}  // namespace
}  // namespace tolmar::reporter

// WaitFor drives the event loop, so a QCoreApplication must exist before any test runs.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
