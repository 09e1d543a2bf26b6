// The film program's side of the hand-over: the job reader against bytes
// built here by hand, damaged jobs, and the grids it lays sheets out in.
#include <gtest/gtest.h>

#include "dicom/ByteWriter.h"
#include "FilmJobReader.h"
#include "FilmSheet.h"

namespace pellicor {
namespace {

// A job of the given cells, each cell (rows, columns, paths), state records "S1", "S2", ...
std::vector<uint8_t> Job(const std::vector<std::tuple<int, int, std::vector<std::string>>>& cells) {
  tolmar::ByteWriter list;
  list.U32(static_cast<uint32_t>(cells.size()));
  int n = 0;
  for (const auto& [rows, columns, paths] : cells) {
    list.U32(1);
    list.U32(12);
    list.I32(rows);
    list.I32(columns);
    list.U32(static_cast<uint32_t>(paths.size()));
    for (const std::string& path : paths) {
      list.U32(static_cast<uint32_t>(path.size()));
      list.Bytes(path);
      const std::string state = "S" + std::to_string(++n);
      list.U32(static_cast<uint32_t>(state.size()));
      list.Bytes(state);
    }
  }
  tolmar::ByteWriter w;
  w.U32(1);
  w.U32(0x05050004);
  w.U32(3);
  w.Bytes(std::string_view("F:\\"));
  w.U32(0x05050002);
  w.U32(1412);
  w.Bytes(std::string(1412, '\x07'));
  w.U32(0x05050006);
  w.U32(static_cast<uint32_t>(list.Data().size()));
  w.Bytes(list.Data());
  w.U32(0);
  w.U32(0);
  return w.Take();
}

TEST(FilmJobReader, ReadsEveryRecordOfAJob) {
  const auto bytes = Job({{2, 3, {"/a/1.dcm", "/a/2.dcm"}}, {1, 1, {"/b/3.dcm"}}});
  FilmJobRecord job;
  QString reason;
  ASSERT_TRUE(ReadFilmJob(bytes, job, reason)) << reason.toStdString();
  EXPECT_EQ(job.folderText, QByteArray("F:\\"));
  ASSERT_EQ(job.studyBlock.size(), 1412u);
  EXPECT_EQ(job.studyBlock[100], 7);
  ASSERT_EQ(job.cells.size(), 2u);
  EXPECT_EQ(job.cells[0].rows, 2);
  EXPECT_EQ(job.cells[0].columns, 3);
  ASSERT_EQ(job.cells[0].images.size(), 2u);
  EXPECT_EQ(job.cells[0].images[1].path, "/a/2.dcm");
  EXPECT_EQ(job.cells[1].images[0].state, (std::vector<uint8_t>{'S', '3'}));
}

TEST(FilmJobReader, AnEmptyImageListIsAJobOfNoCells) {
  FilmJobRecord job;
  QString reason;
  ASSERT_TRUE(ReadFilmJob(Job({}), job, reason)) << reason.toStdString();
  EXPECT_TRUE(job.cells.empty());
}

TEST(FilmJobReader, EveryTruncationAndAWrongListLengthAreRefused) {
  const auto bytes = Job({{1, 2, {"/a/1.dcm", "/a/2.dcm"}}});
  for (size_t length = 0; length < bytes.size(); ++length) {
    FilmJobRecord job;
    QString reason;
    EXPECT_FALSE(ReadFilmJob(std::span(bytes.data(), length), job, reason)) << length;
    EXPECT_FALSE(reason.isEmpty());
  }
  auto wrong = bytes;
  wrong[22 + 1412 + 4] += 4;  // the image list claims 4 bytes more than its cells hold
  FilmJobRecord job;
  QString reason;
  EXPECT_FALSE(ReadFilmJob(wrong, job, reason));
}

TEST(FilmJobReader, HostileCountsAndLengthsAreRefusedBeforeAllocating) {
  auto bytes = Job({{1, 1, {"/a/1.dcm"}}});
  const size_t list = 22 + 1412;
  struct Patch {
    const char* label;
    size_t offset;
    uint32_t value;
  };
  for (const Patch p :
       {Patch{"cells", list + 8, 0x7FFFFFFF}, Patch{"images", list + 28, 0xFFFFFFFF},
        Patch{"path", list + 32, 0xFFFFFFF0}, Patch{"folder", 8, 0xFFFFFFFF}}) {
    auto damaged = bytes;
    for (int i = 0; i < 4; ++i) damaged[p.offset + i] = static_cast<uint8_t>(p.value >> (8 * i));
    FilmJobRecord job;
    QString reason;
    EXPECT_FALSE(ReadFilmJob(damaged, job, reason)) << p.label;
  }
}

struct GridCase {
  const char* label;
  int rows, columns, count;
  Grid expected;
};

class SheetGridTest : public ::testing::TestWithParam<GridCase> {};

TEST_P(SheetGridTest, CellGridsAreHeldTo1To100) {
  const GridCase& c = GetParam();
  EXPECT_EQ(ClampedGrid(c.rows, c.columns, c.count), c.expected);
}

// Automatic grid for 6 tiles on a 14 x 17 sheet: sqrt(14*6/17) = 2.2 gives 2
// columns and 3 rows; sqrt(17*6/14) = 2.7 gives 3 rows of 2; both fill 6.
INSTANTIATE_TEST_SUITE_P(Grids, SheetGridTest,
                         ::testing::Values(GridCase{"AsStored", 3, 4, 12, {3, 4}},
                                           GridCase{"TooManyRows", 150, 2, 4, {100, 2}},
                                           GridCase{"TooManyBoth", 101, 1000, 4, {100, 100}},
                                           GridCase{"AutomaticWhenZero", 0, 0, 6, {3, 2}},
                                           GridCase{"AutomaticWhenNegative", -3, 2, 6, {3, 2}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SheetGrid, TheAutomaticGridIsTheViewersShowAllGrid) {
  // Ten cells on 1000 x 600: c = 4, d = 3 against e = 2, f = 5; 10 < 12 gives 2 x 5.
  EXPECT_EQ(AutomaticGrid(1000, 600, 10), (Grid{2, 5}));
  EXPECT_EQ(AutomaticGrid(0, 600, 10), (Grid{1, 1}));
}

}  // namespace
}  // namespace pellicor
