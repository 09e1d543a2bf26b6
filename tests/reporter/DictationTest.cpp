// Dictation on sound devices in memory, driving the real worker threads:
// record while listening, stop, play back, replace a recording, close while
// recording, devices that fail to open and devices that stall. The files are
// checked by Python's wave module and by sox.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include "FakeAudioDevices.h"
#include "ReporterTestSupport.h"
#include "reporter/dictation/DictationCommands.h"
#include "reporter/dictation/WaveFile.h"
#include "reporter/document/CReporterDoc.h"
#include "reporter/page/CReportPage.h"
#include "reporter/page/PictureFiles.h"

namespace tolmar::reporter {
namespace {

template <class Condition>
bool WaitFor(Condition condition, int milliseconds = 10000) {
  QDeadlineTimer deadline(milliseconds);
  while (!condition() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  QCoreApplication::processEvents();
  return condition();
}

// The samples of a wave file as Python's wave module reads them, with its
// channel count, sample width and rate.
struct PythonView {
  QString parameters;
  QByteArray frames;
};

PythonView ReadWithPython(const QString& path) {
  QString error;
  const QString out = test::RunProgram(
      QStringLiteral("python3"),
      {QStringLiteral("-c"),
       QStringLiteral("import wave,sys\n"
                      "w = wave.open(sys.argv[1], 'rb')\n"
                      "print(w.getnchannels(), w.getsampwidth(), w.getframerate())\n"
                      "print(w.readframes(w.getnframes()).hex())"),
       path},
      &error);
  const QStringList lines = out.split(u'\n');
  EXPECT_GE(lines.size(), 2) << error.toStdString();
  if (lines.size() < 2) return {};
  return {lines[0].trimmed(), QByteArray::fromHex(lines[1].trimmed().toLatin1())};
}

// Samples of the generator count up: every one follows the one before.
bool CountsUp(const QByteArray& bytes) {
  for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
    const auto previous = static_cast<uint16_t>(static_cast<uint8_t>(bytes[i - 2]) | (static_cast<uint8_t>(bytes[i - 1]) << 8));
    const auto sample = static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
    if (sample != static_cast<uint16_t>(previous + 1)) return false;
  }
  return true;
}

class DictationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_devices = std::make_shared<test::FakeAudioDevices>();
    db::STUDY_RECORD study;
    study.SetColumn(20, "42");
    db::REPORT_RECORD report;
    report.F_RPT_WRITER = "wang";
    ASSERT_TRUE(m_doc.SetUpData(QStringLiteral("MODIFY REPORT"), {}, study, report));
    ASSERT_TRUE(m_page.Build(QStringLiteral("pagesize(400,300)edit(itemsize(0,0,300,40)columnid(108))"), &m_doc));
    m_files = std::make_unique<PictureFiles>(m_dir.filePath(QStringLiteral("pictures")));
    MakeCommands(2000);
  }

  void MakeCommands(int quitWait) {
    m_commands.reset();
    DictationOptions options;
    options.folder = SoundFolder();
    options.settleMilliseconds = 5;
    options.quitWaitMilliseconds = quitWait;
    m_commands = std::make_unique<DictationCommands>(
        m_doc, m_page, m_files.get(), m_devices, options, [this](const QString& text) { m_messages << text; });
  }

  QString SoundFolder() const { return m_dir.filePath(QStringLiteral("sounds")); }
  Dictation::State State() { return m_commands->Engine().GetState(); }
  bool Idle() {
    return WaitFor([this] { return State() == Dictation::State::Idle; });
  }

  // Records `buffers` buffers (at least) and stops; the file the report took.
  QString Record(int buffers) {
    EXPECT_TRUE(m_commands->Run(Command::kRecord));
    const int before = m_devices->BuffersRecorded();
    EXPECT_TRUE(WaitFor([&] { return m_devices->BuffersRecorded() >= before + buffers; }));
    EXPECT_TRUE(m_commands->Run(Command::kStopRecording));
    EXPECT_TRUE(Idle());
    return m_page.DictationFile();
  }

  QByteArray Data(const QString& path) {
    WaveReader reader;
    EXPECT_EQ(reader.Open(path), WaveReader::Failure::None) << path.toStdString();
    QByteArray data;
    EXPECT_TRUE(reader.Read(reader.DataBytes(), data));
    return data;
  }

  QStringList SoundFiles() {
    return QDir(SoundFolder()).entryList({QStringLiteral("*.wav")}, QDir::Files);
  }

  QTemporaryDir m_dir;
  std::shared_ptr<test::FakeAudioDevices> m_devices;
  CReporterDoc m_doc{ReportUser{QStringLiteral("wang"), 1, 0x40, 0, 0}};
  CReportPage m_page;
  std::unique_ptr<PictureFiles> m_files;
  std::unique_ptr<DictationCommands> m_commands;
  QStringList m_messages;
};

TEST_F(DictationTest, ARecordingIsHeardWhileMadeWrittenWholeAndPlayedBack) {
  TOLMAR_REQUIRE_ORACLE("python3");
  TOLMAR_REQUIRE_ORACLE("sox");
  EXPECT_FALSE(m_commands->IsEnabled(Command::kPlayRecording));  // nothing to play yet
  const QString path = Record(12);
  ASSERT_FALSE(path.isEmpty());
  EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
  EXPECT_EQ(m_doc.ImageItem(0), path);  // item 0 of the image list
  EXPECT_TRUE(m_doc.IsModified());

  // Every buffer the device filled before the stop is in the file, in order.
  const PythonView python = ReadWithPython(path);
  EXPECT_EQ(python.parameters, QStringLiteral("1 2 8000"));
  EXPECT_EQ(python.frames.size(), m_devices->BuffersRecorded() * 2000);
  EXPECT_EQ(python.frames.size() % 2000, 0);
  EXPECT_TRUE(CountsUp(python.frames));
  QString error;
  const QString sox = test::RunProgram(QStringLiteral("sox"), {QStringLiteral("--i"), path}, &error);
  EXPECT_TRUE(sox.contains(QStringLiteral("= %1 samples").arg(python.frames.size() / 2))) << sox.toStdString();
  // Listening: what was heard is the recording's beginning (the stop drops
  // what the output still held).
  const QByteArray heard = m_devices->Played();
  EXPECT_FALSE(heard.isEmpty());
  EXPECT_TRUE(python.frames.startsWith(heard));

  m_devices->ClearPlayed();
  ASSERT_TRUE(m_commands->Run(Command::kPlayRecording));
  EXPECT_EQ(State(), Dictation::State::Playing);
  EXPECT_FALSE(m_commands->IsEnabled(Command::kRecord));  // playing excludes recording
  ASSERT_TRUE(Idle());
  ASSERT_TRUE(WaitFor([&] { return m_devices->Played().size() == python.frames.size(); }));
  EXPECT_EQ(m_devices->Played(), python.frames);
}

TEST_F(DictationTest, ANewRecordingReplacesTheOldOnlyOnceItIsWritten) {
  const QString first = Record(4);
  ASSERT_TRUE(m_commands->Run(Command::kRecord));
  ASSERT_TRUE(WaitFor([&] { return m_devices->BuffersRecorded() >= 8; }));
  EXPECT_EQ(m_doc.ImageItem(0), first);  // still the report's while the new one is made
  EXPECT_EQ(m_page.DictationFile(), first);
  EXPECT_TRUE(QFile::exists(first));
  ASSERT_TRUE(m_commands->Run(Command::kStopRecording));
  ASSERT_TRUE(Idle());
  const QString second = m_page.DictationFile();
  EXPECT_NE(second, first);
  EXPECT_EQ(m_doc.ImageItem(0), second);

  // A start that fails keeps the recording there is.
  auto behaviour = m_devices->Get();
  behaviour.inputOpen = {0x20, QStringLiteral("The device is in use.")};
  m_devices->Set(behaviour);
  ASSERT_TRUE(m_commands->Run(Command::kRecord));
  ASSERT_TRUE(Idle());
  ASSERT_TRUE(WaitFor([&] { return !m_messages.isEmpty(); }));
  EXPECT_EQ(m_messages, QStringList{QStringLiteral("WAVEIN:20:The device is in use.")});
  EXPECT_EQ(m_doc.ImageItem(0), second);
  EXPECT_TRUE(QFile::exists(second));

  // The replaced file goes once the stored report no longer names it.
  EXPECT_TRUE(QFile::exists(first));
  m_files->ReportStored({second});
  EXPECT_FALSE(QFile::exists(first));
  EXPECT_TRUE(QFile::exists(second));
}

TEST_F(DictationTest, ClosingWhileRecordingCompletesTheFileAndTheReportTakesIt) {
  TOLMAR_REQUIRE_ORACLE("python3");
  ASSERT_TRUE(m_commands->Run(Command::kRecord));
  ASSERT_TRUE(WaitFor([&] { return m_devices->BuffersRecorded() >= 6; }));
  m_commands->PrepareClose();
  EXPECT_EQ(State(), Dictation::State::Idle);
  const QString path = m_page.DictationFile();
  ASSERT_FALSE(path.isEmpty());
  m_commands->Shutdown();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // RIFF size = file size - 8; data size = what follows the data header.
  const auto u32 = [&](int at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
                                 static_cast<uint8_t>(bytes[at + 2]) << 16 | static_cast<uint8_t>(bytes[at + 3]) << 24);
  };
  EXPECT_EQ(u32(4), static_cast<uint32_t>(bytes.size() - 8));
  EXPECT_EQ(u32(42), static_cast<uint32_t>(bytes.size() - 46));
  EXPECT_EQ(ReadWithPython(path).frames.size(), m_devices->BuffersRecorded() * 2000);
}

TEST_F(DictationTest, AReportClosedWithoutTakingTheRecordingLeavesNoFileBehind) {
  ASSERT_TRUE(m_commands->Run(Command::kRecord));
  ASSERT_TRUE(WaitFor([&] { return m_devices->BuffersRecorded() >= 3; }));
  m_commands.reset();  // no PrepareClose: nobody takes the recording
  EXPECT_TRUE(SoundFiles().isEmpty()) << SoundFiles().join(u' ').toStdString();
  EXPECT_TRUE(m_doc.ImageItem(0).isEmpty());
}

TEST_F(DictationTest, AnInputThatGoesSilentStillGivesACompleteFile) {
  auto behaviour = m_devices->Get();
  behaviour.stallAfterBuffers = 5;
  m_devices->Set(behaviour);
  ASSERT_TRUE(m_commands->Run(Command::kRecord));
  ASSERT_TRUE(WaitFor([&] { return m_devices->BuffersRecorded() == 5; }));
  ASSERT_TRUE(m_commands->Run(Command::kStopRecording));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Data(m_page.DictationFile()).size(), 5 * 2000);
}

TEST_F(DictationTest, AnInputThatHangsInStopDoesNotHoldTheReportsClose) {
  MakeCommands(300);
  auto behaviour = m_devices->Get();
  behaviour.stopHangs = true;
  m_devices->Set(behaviour);
  ASSERT_TRUE(m_commands->Run(Command::kRecord));
  ASSERT_TRUE(WaitFor([&] { return m_devices->BuffersRecorded() >= 3; }));
  m_commands->PrepareClose();
  m_commands->Shutdown();
  // Back while the device still hangs: the user interface never waited for it.
  EXPECT_TRUE(m_devices->StopHanging());
  EXPECT_EQ(State(), Dictation::State::Idle);
  EXPECT_TRUE(m_doc.ImageItem(0).isEmpty());
  m_commands.reset();
  m_devices->ReleaseStop();
  ASSERT_TRUE(WaitFor([&] { return !m_devices->StopHanging(); }));
  // Whatever was left is a whole wave file.
  for (const QString& name : SoundFiles()) {
    WaveReader reader;
    const QString path = QDir(SoundFolder()).filePath(name);
    ASSERT_EQ(reader.Open(path), WaveReader::Failure::None) << name.toStdString();
    EXPECT_EQ(static_cast<qint64>(reader.DataBytes()) + 46, QFile(path).size());
  }
}

TEST_F(DictationTest, ThePlayerTakesAtMostThreeSlotsAndGivesBackOnlyThoseItTook) {
  // Listening during the recording played 10 buffers without taking slots.
  const QString path = Record(10);
  ASSERT_TRUE(WaitFor([&] { return m_devices->BuffersWritten() >= 1; }));
  auto behaviour = m_devices->Get();
  behaviour.outputStalls = true;
  m_devices->Set(behaviour);
  m_devices->ClearPlayed();
  ASSERT_TRUE(m_commands->Run(Command::kPlayRecording));
  ASSERT_TRUE(WaitFor([&] { return m_devices->BuffersWritten() == 3; }));
  // The reading thread now waits for a slot; more slots would have let more through.
  QThread::msleep(100);
  EXPECT_EQ(m_devices->BuffersWritten(), 3);
  EXPECT_EQ(State(), Dictation::State::Playing);
  EXPECT_TRUE(m_commands->IsEnabled(Command::kStopRecording));
  EXPECT_FALSE(m_commands->Run(Command::kRecord));  // nothing starts while playing
  ASSERT_TRUE(m_commands->Run(Command::kStopRecording));  // wakes the waiting reader
  ASSERT_TRUE(Idle());

  // The slots came back: the whole file plays again.
  behaviour.outputStalls = false;
  m_devices->Set(behaviour);
  m_devices->ClearPlayed();
  ASSERT_TRUE(m_commands->Run(Command::kPlayRecording));
  ASSERT_TRUE(Idle());
  const QByteArray data = Data(path);
  ASSERT_TRUE(WaitFor([&] { return m_devices->Played().size() == data.size(); }));
  EXPECT_EQ(m_devices->Played(), data);
}

TEST_F(DictationTest, AnOutputThatFailsToOpenIsReportedAndTheRecordingGoesOn) {
  auto behaviour = m_devices->Get();
  behaviour.outputOpen = {1, QStringLiteral("There is no sound output device.")};
  m_devices->Set(behaviour);
  const QString path = Record(6);
  ASSERT_TRUE(WaitFor([&] { return !m_messages.isEmpty(); }));
  EXPECT_EQ(m_messages, QStringList{QStringLiteral("WAVEOUT:1:There is no sound output device.")});
  EXPECT_EQ(Data(path).size(), m_devices->BuffersRecorded() * 2000);
  m_messages.clear();
  // Playing cannot be heard, and ends: the blocks that could not be played gave their slots back.
  ASSERT_TRUE(m_commands->Run(Command::kPlayRecording));
  ASSERT_TRUE(Idle());
  ASSERT_TRUE(WaitFor([&] { return !m_messages.isEmpty(); }));
  EXPECT_EQ(m_messages, QStringList{QStringLiteral("WAVEOUT:1:There is no sound output device.")});
}

TEST_F(DictationTest, PlayingAStoredFileWithoutAFormatChunkSaysSo) {
  const QString path = m_dir.filePath(QStringLiteral("stored.wav"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray("RIFF\x10\0\0\0WAVEdata\x04\0\0\0\1\2\3\4", 24));
  file.close();
  m_page.SetDictationFile(path);
  ASSERT_TRUE(m_commands->Run(Command::kPlayRecording));
  ASSERT_TRUE(Idle());
  ASSERT_TRUE(WaitFor([&] { return !m_messages.isEmpty(); }));
  EXPECT_EQ(m_messages, QStringList{QStringLiteral("Error descending in file")});
}

TEST_F(DictationTest, NothingPlaysWithoutAFileAndClearingForgetsTheSound) {
  EXPECT_FALSE(m_commands->Run(Command::kPlayRecording));
  EXPECT_FALSE(m_commands->Engine().ThreadsMade());
  const QString path = Record(2);
  m_doc.SetModified(false);
  ASSERT_TRUE(m_commands->Run(Command::kClearRecording));
  EXPECT_TRUE(m_page.DictationFile().isEmpty());
  EXPECT_TRUE(m_doc.ImageItem(0).isEmpty());
  EXPECT_TRUE(m_doc.IsModified());
  EXPECT_FALSE(m_commands->IsEnabled(Command::kPlayRecording));
  m_files->ReportClosed();
  EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
}  // namespace tolmar::reporter
