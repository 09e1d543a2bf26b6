// The film hand-over inside one process: the buffer's layout read byte by
// byte, the swap area's claim and the messages of every way the output ends.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <cstring>

#include "dicom/ByteWriter.h"
#include "ViewerFixtures.h"
#include "dicom/DicomDataSet.h"
#include "image/ImageFactory.h"
#include "suite/SharedMemory.h"
#include "viewer/CPictoriumDoc.h"
#include "viewer/PictoriumViewModel.h"
#include "viewer/export/OutputWindows.h"
#include "viewer/film/FilmHandOver.h"
#include "viewer/film/FilmOutput.h"

namespace tolmar::viewer {
namespace {

// Reads in host byte order; the caller must keep offset + 4 within the vector.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

// A document of `count` single-image cells, each image with a path of `pathLength` bytes.
void Fill(CPictoriumDoc& doc, int count, size_t pathLength = 8) {
  // Each path repeats one letter ('a' for cell 0, 'b' for cell 1, wrapping after 26), so a test
  // can tell which cell was written by its path, as with "cccccccc" for the third.
  for (int i = 0; i < count; ++i) {
    test::ImageSpec spec;
    spec.instance = i + 1;
    auto dataSet = test::MakeImageDataSet(spec);
    std::string reason;
    auto image = BuildImage(std::string(pathLength, static_cast<char>('a' + i % 26)), *dataSet, 255,
                            ImageSettings{}, reason);
    // An ASSERT failure here returns only from Fill; the calling test carries on with fewer cells.
    ASSERT_TRUE(image) << reason;
    doc.AppendCell(std::make_unique<DisplayCell>(std::move(image)));
  }
}

TEST(FilmHandOver, TheBufferFollowsTheRecordLayout) {
  CPictoriumDoc doc(QString(), nullptr);
  doc.SetFolderText(QStringLiteral("AB"));
  doc.StudyBlock()[0] = 0x5A;
  Fill(doc, 3);
  doc.Cell(0).SetSelected(0, true);
  doc.Cell(2).SetSelected(0, true);
  // Cells 0 and 2 are selected, so two are wanted and written, and the second record holds the
  // third cell.
  const FilmJob job = BuildFilmJob(doc);
  const auto& b = job.bytes;
  EXPECT_EQ(job.cellsWanted, 2);
  EXPECT_EQ(job.cellsWritten, 2);
  ASSERT_GT(b.size(), 1460u);
  EXPECT_EQ(U32At(b, 0), 1u) << "busy flag";
  EXPECT_EQ(U32At(b, 4), 0x05050004u);
  EXPECT_EQ(U32At(b, 8), 2u);
  EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 14), "AB");
  EXPECT_EQ(U32At(b, 14), 0x05050002u);
  EXPECT_EQ(U32At(b, 18), 1412u);
  EXPECT_EQ(b[22], 0x5A);
  // 22 bytes come before the study block (word 0, the first record's tag, its length and "AB",
  // then the second record's tag and length), so the list starts at 22 + 1412 = 1434.
  const size_t list = 22 + 1412;
  EXPECT_EQ(U32At(b, list), 0x05050006u);
  EXPECT_EQ(U32At(b, list + 4), b.size() - list - 8 - 8)
      << "length after its first 8 bytes, end record apart";
  EXPECT_EQ(U32At(b, list + 8), 2u);
  // The first cell: state record 1, 12, 1 x 1, one image with its 8-byte path "aaaaaaaa".
  const size_t cell = list + 12;
  EXPECT_EQ(U32At(b, cell), 1u);
  EXPECT_EQ(U32At(b, cell + 4), 12u);
  EXPECT_EQ(U32At(b, cell + 8), 1u);
  EXPECT_EQ(U32At(b, cell + 12), 1u);
  EXPECT_EQ(U32At(b, cell + 16), 1u);
  EXPECT_EQ(U32At(b, cell + 20), 8u);
  EXPECT_EQ(std::string(b.begin() + static_cast<long>(cell) + 24,
                        b.begin() + static_cast<long>(cell) + 32),
            "aaaaaaaa");
  ByteWriter state;
  doc.Cell(0).Image(0).WriteStateRecord(state);
  // The state record's size is taken from the same image written afresh, so the test does not
  // hard-code it.
  EXPECT_EQ(U32At(b, cell + 32), state.Size());
  // The second cell written is the third of the document.
  const size_t second = cell + 36 + state.Size();
  EXPECT_EQ(std::string(b.begin() + static_cast<long>(second) + 24,
                        b.begin() + static_cast<long>(second) + 32),
            "cccccccc");
  // The last 8 bytes are the all-zero end record.
  EXPECT_EQ(U32At(b, b.size() - 8), 0u);
  EXPECT_EQ(U32At(b, b.size() - 4), 0u);
}

TEST(FilmHandOver, NoSelectedCellGivesAnEmptyImageList) {
  CPictoriumDoc doc(QString(), nullptr);
  Fill(doc, 2);
  const FilmJob job = BuildFilmJob(doc);
  // With no folder text the first part is 12 bytes (word 0, tag, length 0), then 8 header bytes
  // and the 1412-byte study block; the list adds 12 bytes and the end record 8.
  const size_t list = 12 + 8 + 1412;
  ASSERT_EQ(job.bytes.size(), list + 12 + 8);
  // A length of 4 covers only the count word, here 0.
  EXPECT_EQ(U32At(job.bytes, list + 4), 4u);
  EXPECT_EQ(U32At(job.bytes, list + 8), 0u);
}

TEST(FilmHandOver, ACellThatDoesNotFitEndsTheListAndTheJobIsCut) {
  CPictoriumDoc doc(QString(), nullptr);
  // Three cells of about 60 KB of path each: two fit in 163840 bytes.
  Fill(doc, 3, 60000);
  for (auto& cell : doc.Cells()) cell->SetSelected(0, true);
  const FilmJob job = BuildFilmJob(doc);
  EXPECT_EQ(job.cellsWanted, 3);
  EXPECT_EQ(job.cellsWritten, 2);
  EXPECT_TRUE(job.Cut());
  EXPECT_LE(job.bytes.size(), film::kBufferSize);
  // A smaller swap area holds fewer.
  EXPECT_EQ(BuildFilmJob(doc, 100000).cellsWritten, 1);
  // 1000 bytes are fewer than the 1434 that come before the list, so the job is empty rather than
  // partial.
  EXPECT_TRUE(BuildFilmJob(doc, 1000).bytes.empty()) << "not even the study record fits";
}

// Find succeeds only for a listed title, and only once the lookup count exceeds appearsAfter; each
// call counts, which is why the counter is mutable in a const method.
class FakeWindows : public OutputWindows {
 public:
  bool Find(const QString& title) const override {
    ++lookups;
    return running.contains(title) && lookups > appearsAfter;
  }
  bool SendCommand(const QString& title, int command) const override {
    events << QStringLiteral("send %1 %2").arg(title).arg(command);
    return true;
  }
  bool PlaceBehind(const QString& title, const QString& caller) const override {
    events << QStringLiteral("behind %1 %2").arg(title, caller);
    return true;
  }
  QStringList running;
  int appearsAfter = 0;  // lookups before the window is there
  mutable int lookups = 0;
  mutable QStringList events;
};

// Writes into the same list as FakeWindows, so a test can check the order of host and window calls
// together.
class FakeHost : public FilmOutputHost {
 public:
  explicit FakeHost(QStringList& events) : m_events(events) {}
  void ShowMessage(int id, const QStringList& arguments) override {
    m_events << QStringLiteral("message %1 %2").arg(id).arg(arguments.join(QLatin1Char(',')));
  }
  void SetWaitCursor(bool on) override { m_events << (on ? "wait" : "unwait"); }
  bool StartProgram(const QString& path) override {
    m_events << QStringLiteral("start ") + path;
    return startWorks;
  }
  void Pause(int milliseconds) override {
    // Records the length and returns at once, so the start tests run instantly and can count the
    // pauses.
    m_events << QStringLiteral("pause %1").arg(milliseconds);
  }
  bool startWorks = true;

 private:
  QStringList& m_events;
};

class FilmOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid keeps parallel test processes apart. The variable names the area SendToFilm opens,
    // so the area made by MakeArea is the one Send finds.
    m_name = QStringLiteral("tolmar-film-test-%1").arg(QCoreApplication::applicationPid());
    qputenv("TOLMAR_FILM_SWAP_NAME", m_name.toUtf8());
    Fill(m_doc, 2);
    for (auto& cell : m_doc.Cells()) cell->SetSelected(0, true);
    // With appearsAfter 0, the first lookup already finds the window.
    m_windows.running << "Pellicor";
  }
  void TearDown() override {
    // The handle is closed before the area is removed.
    m_area.reset();
    suite::SharedMemory::Remove(m_name);
    qunsetenv("TOLMAR_FILM_SWAP_NAME");
  }
  void MakeArea(size_t size, uint32_t firstWord) {
    m_area = suite::SharedMemory::Create(m_name, size);
    ASSERT_TRUE(m_area);
    // The whole area is zeroed before word 0 is set, so a test can tell whether anything past word
    // 0 was written.
    std::memset(m_area->Data(), 0, size);
    std::memcpy(m_area->Data(), &firstWord, 4);
  }
  FilmOutcome Send(FakeHost& host) {
    // "/nowhere/" becomes the folder of the start path, so a start shows up as "start
    // /nowhere/Pellicor.EXE".
    return SendToFilm(m_doc, FilmProgram{}, QStringLiteral("/nowhere/"),
                      QStringLiteral("Pictorium"), m_windows, host);
  }
  uint32_t FirstWord() const {
    // Read through atomic_ref because word 0 is the claim word that the film program and other
    // viewers change.
    return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(m_area->Data())).load();
  }

  QString m_name;
  CPictoriumDoc m_doc{QString(), nullptr};
  FakeWindows m_windows;
  std::unique_ptr<suite::SharedMemory> m_area;
};

TEST_F(FilmOutputTest, AFreeAreaTakesTheJobAndTheFilmProgramIsToldAfterwards) {
  MakeArea(film::kBufferSize, 0);
  FakeHost host(m_windows.events);
  EXPECT_EQ(Send(host), FilmOutcome::Sent);
  const FilmJob job = BuildFilmJob(m_doc);
  EXPECT_EQ(FirstWord(), 1u);
  EXPECT_EQ(std::memcmp(m_area->Data(), job.bytes.data(), job.bytes.size()), 0);
  // The command goes out only after the window is placed behind, and the wait cursor is on for the
  // whole hand-over.
  EXPECT_EQ(m_windows.events,
            (QStringList{"wait", "behind Pellicor Pictorium", "send Pellicor 32854", "unwait"}));
}

TEST_F(FilmOutputTest, ABusyFilmProgramGetsNothingWrittenButTheCommandStill) {
  // Ready (a job not taken yet), taken (being printed), another viewer writing.
  for (const uint32_t busy : {1u, 2u, kFilmAreaWriting}) {
    MakeArea(film::kBufferSize, busy);
    m_windows.events.clear();
    FakeHost host(m_windows.events);
    EXPECT_EQ(Send(host), FilmOutcome::Busy);
    EXPECT_EQ(FirstWord(), busy);
    const std::vector<uint8_t> rest(m_area->Data() + 4, m_area->Data() + m_area->Size());
    EXPECT_EQ(std::count(rest.begin(), rest.end(), 0), static_cast<long>(rest.size()))
        << "nothing overwritten";
    EXPECT_TRUE(m_windows.events.contains("message 192 "));
    EXPECT_TRUE(m_windows.events.contains("send Pellicor 32854"));
  }
}

TEST_F(FilmOutputTest, AnAreaMissingOrTooSmallIsReportedAndNothingIsSent) {
  FakeHost host(m_windows.events);
  // No area has been created yet, so opening fails with message 196.
  EXPECT_EQ(Send(host), FilmOutcome::OpenFailed);
  EXPECT_TRUE(m_windows.events.contains("message 196 "));
  // A 64-byte area exists but is too small for the buffer: message 194, word 0 untouched, no
  // command.
  MakeArea(64, 0);
  m_windows.events.clear();
  EXPECT_EQ(Send(host), FilmOutcome::MapFailed);
  EXPECT_TRUE(m_windows.events.contains("message 194 "));
  EXPECT_EQ(FirstWord(), 0u) << "not claimed";
  EXPECT_FALSE(m_windows.events.contains("send Pellicor 32854"));
}

TEST_F(FilmOutputTest, AJobCutShortTellsHowManyCellsWentAfterTheCommand) {
  CPictoriumDoc big(QString(), nullptr);
  Fill(big, 3, 60000);
  for (auto& cell : big.Cells()) cell->SetSelected(0, true);
  MakeArea(film::kBufferSize, 0);
  FakeHost host(m_windows.events);
  EXPECT_EQ(SendToFilm(big, FilmProgram{}, QString(), QString(), m_windows, host),
            FilmOutcome::Sent);
  const auto send = m_windows.events.indexOf("send Pellicor 32854");
  // "3,2" are the cells wanted and written; the message must come after the command, so the
  // shortened job is already on its way.
  const auto cut = m_windows.events.indexOf("message 421 3,2");
  ASSERT_GE(send, 0);
  ASSERT_GE(cut, 0) << m_windows.events.join("; ").toStdString();
  EXPECT_LT(send, cut);
}

struct StartCase {
  const char* label;
  bool startWorks;
  int appearsAfter;
  FilmOutcome outcome;
  int pauses;
  const char* message;  // empty: none
};

class FilmStartTest : public FilmOutputTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(FilmStartTest, AFilmProgramNotRunningIsStartedAndWaitedFor) {
  const StartCase& c = GetParam();
  MakeArea(film::kBufferSize, 0);
  m_windows.appearsAfter = c.appearsAfter;
  FakeHost host(m_windows.events);
  host.startWorks = c.startWorks;
  EXPECT_EQ(Send(host), c.outcome);
  EXPECT_TRUE(m_windows.events.contains("start /nowhere/Pellicor.EXE"));
  EXPECT_EQ(m_windows.events.count("pause 1000"), c.pauses);
  if (*c.message)
    EXPECT_TRUE(m_windows.events.contains(c.message)) << m_windows.events.join("; ").toStdString();
  // A program the viewer has just started is not moved behind it.
  EXPECT_FALSE(m_windows.events.join(";").contains("behind"));
}

// CannotBeStarted fails at the start, with no pause and message 190. With appearsAfter 3, the
// fourth lookup is the first to see the window, after three pauses of 1000 ms. A window that never
// appears gives seven pauses, then Starting and message 199.
INSTANTIATE_TEST_SUITE_P(Starts, FilmStartTest,
                         ::testing::Values(StartCase{"CannotBeStarted", false, 1000,
                                                     FilmOutcome::NotStarted, 0, "message 190 "},
                                           StartCase{"WindowOnTheThirdLook", true, 3,
                                                     FilmOutcome::Sent, 3, ""},
                                           StartCase{"WindowNeverAppears", true, 1000,
                                                     FilmOutcome::Starting, 7, "message 199 "}),
                         [](const auto& info) { return std::string(info.param.label); });

// ".EXE" is dropped only where the program exists under the bare name in the folder; otherwise the
// name is kept as given, and a name without the extension is unchanged.
TEST(FilmProgramPath, AWindowsFileNameFindsTheProgramWithoutItsExtension) {
  const QString folder = QStringLiteral(TOLMAR_PROGRAM_DIR) + "/";
  EXPECT_EQ(FilmProgramPath(folder, "tolmar.EXE"), folder + "tolmar");
  EXPECT_EQ(FilmProgramPath(folder, "missing.EXE"), folder + "missing.EXE");
  EXPECT_EQ(FilmProgramPath(folder, "tolmar"), folder + "tolmar");
}

}  // namespace
}  // namespace tolmar::viewer

namespace tolmar::viewer {
namespace {

struct DoubleClickCase {
  const char* label;
  int function;
  int command;  // 0: none
  bool layoutToggles;
};

class DoubleClickFunctionTest : public ::testing::TestWithParam<DoubleClickCase> {};

// Double-clicks the centre of cell 0 in a 400 by 400 client area. Functions 1 and 2 run commands
// 32854 and 32861; function 3 runs none and turns the layout into one row by one column.
TEST_P(DoubleClickFunctionTest, RunsItsOutputOrTogglesTheLayout) {
  CPictoriumDoc doc(QString(), nullptr);
  Fill(doc, 4);
  ViewSettings settings;
  settings.doubleClickFunction = GetParam().function;
  PictoriumViewModel model(doc, settings);
  model.SetClientRect(QRect(0, 0, 400, 400));
  model.Reinitialise();
  int ran = 0;
  model.SetDoubleClickCommand([&](int command) { ran = command; });
  model.DoubleClick(model.CellRectangle(0).center());
  EXPECT_EQ(ran, GetParam().command);
  EXPECT_EQ(model.Rows() == 1 && model.Columns() == 1, GetParam().layoutToggles);
}

INSTANTIATE_TEST_SUITE_P(Functions, DoubleClickFunctionTest,
                         ::testing::Values(DoubleClickCase{"Film", 1, 32854, false},
                                           DoubleClickCase{"Report", 2, 32861, false},
                                           DoubleClickCase{"SingleCell", 3, 0, true}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tolmar::viewer
