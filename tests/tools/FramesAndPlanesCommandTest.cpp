// `tolmar frames` and `tolmar mpr` as a user scripts them on the demo study,
// with DCMTK and PIL reading what they write.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ToolRunner.h"

namespace tolmar {
namespace {

using test::RunCommand;
using test::RunTolmar;
using test::ScratchFolder;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The value of one element in dcmdump's listing.
std::string DumpValue(const std::string& dump, const std::string& tag) {
  const auto at = dump.find("\n" + tag);
  if (at == std::string::npos) return {};
  std::string line = dump.substr(at + 1, dump.find('\n', at + 1) - at - 1);
  line = line.substr(tag.size() + 4);
  line = line.substr(0, line.find('#'));
  while (!line.empty() && line.back() == ' ') line.pop_back();
  if (!line.empty() && line.front() == '[') line = line.substr(1, line.find(']') - 1);
  return line;
}

bool OracleMissing(const std::string& program) {
  return RunCommand("command -v " + program + " >/dev/null").exitCode != 0;
}

#define REQUIRE_ORACLE(program)                                       \
  do {                                                                \
    if (OracleMissing(program)) {                                     \
      if (std::getenv("CI")) FAIL() << "oracle missing: " << program; \
      GTEST_SKIP() << "oracle missing: " << program;                  \
    }                                                                 \
  } while (0)

class FramesAndPlanes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_folder = new ScratchFolder();
    const auto r = RunTolmar("make-demo " + Quoted(s_folder->File("demo")) + " --slices 6");
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  static void TearDownTestSuite() {
    delete s_folder;
    s_folder = nullptr;
  }
  static std::string Demo(const std::string& part) { return s_folder->File("demo/" + part); }
  static ScratchFolder* s_folder;
};
ScratchFolder* FramesAndPlanes::s_folder = nullptr;

TEST_F(FramesAndPlanes, FramesWritesEveryFrameOfAClipAsAnImageDcmtkReads) {
  REQUIRE_ORACLE("dcmdump");
  ScratchFolder out;
  const auto r =
      RunTolmar("frames " + Quoted(Demo("US/CINE.dcm")) + " " + Quoted(out.File("split")));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("24 files"), std::string::npos) << r.out;
  for (int frame : {1, 24}) {
    char name[32];
    std::snprintf(name, sizeof name, "split/FRAME%04d.dcm", frame);
    const auto dump = RunCommand("dcmdump " + Quoted(out.File(name)));
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_EQ(DumpValue(dump.out, "(0020,0013)"), std::to_string(frame));
    EXPECT_EQ(DumpValue(dump.out, "(0028,0010)"), "240");
    EXPECT_EQ(DumpValue(dump.out, "(0028,0011)"), "320");
    EXPECT_EQ(DumpValue(dump.out, "(0028,0008)"), "");
  }
  EXPECT_FALSE(std::filesystem::exists(out.File("split/FRAME0025.dcm")));
}

struct CommandCase {
  const char* name;
  std::string arguments;  // $DEMO and $OUT are replaced
  int exitCode;
  std::string error;  // part of standard error
};

class FramesCommandErrors : public FramesAndPlanes,
                            public ::testing::WithParamInterface<CommandCase> {};

TEST_P(FramesCommandErrors, AnswerWithTheirExitCodeAndAClearError) {
  ScratchFolder out;
  std::string arguments = GetParam().arguments;
  for (const auto& [key, value] :
       {std::pair<std::string, std::string>{"$DEMO", s_folder->File("demo")},
        std::pair<std::string, std::string>{"$OUT", out.Path()}}) {
    for (auto at = arguments.find(key); at != std::string::npos; at = arguments.find(key))
      arguments.replace(at, key.size(), value);
  }
  const auto r = RunTolmar(arguments);
  EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.err;
  EXPECT_NE(r.err.find(GetParam().error), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Tool, FramesCommandErrors,
    ::testing::Values(CommandCase{"NoOutputFolder", "frames $DEMO/US/CINE.dcm", 2, "usage"},
                      CommandCase{"UnknownOption", "frames --all $DEMO/US/CINE.dcm $OUT", 2,
                                  "unknown option"},
                      CommandCase{"MissingInput", "frames $DEMO/US/NONE.dcm $OUT", 1, "NONE.dcm: "},
                      CommandCase{"SingleFrame", "frames $DEMO/CT/IM0001.dcm $OUT", 1,
                                  "not a multi-frame image"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FramesAndPlanes, FramesNeverWritesOverAFileAlreadyThere) {
  ScratchFolder out;
  {
    std::ofstream existing(out.File("FRAME0003.dcm"));
    existing << "mine";
  }
  const auto r = RunTolmar("frames " + Quoted(Demo("US/CINE.dcm")) + " " + Quoted(out.Path()));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("FRAME0003.dcm"), std::string::npos) << r.err;
  std::ifstream kept(out.File("FRAME0003.dcm"));
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "mine");
  EXPECT_TRUE(std::filesystem::exists(out.File("FRAME0024.dcm"))) << "the other frames are written";
}

}  // namespace
}  // namespace tolmar
