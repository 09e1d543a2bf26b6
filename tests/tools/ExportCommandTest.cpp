// `tolmar export` as a script uses it: its command line, the files it prints
// and its exit codes; the pixels are read back with PIL.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "ToolRunner.h"
#include "MissingOracle.h"

namespace tolmar::test {
namespace {

// Splits the tool's standard output into lines and drops empty ones, so a trailing newline or
// blank line never counts as a printed file.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Only checks that /usr/bin/python3 exists; if PIL itself cannot be imported, the pixel command
// below exits non-zero and its assertion fails.
bool PilMissing() { return !std::filesystem::exists("/usr/bin/python3"); }

class ExportCommandTest : public ::testing::Test {
 protected:
  // Builds one demo folder with three CT slices, shared by every ExportCommandTest test; tests
  // only read from it and write into their own folders.
  static void SetUpTestSuite() {
    s_demo = new ScratchFolder;
    const ToolResult made = RunTolmar("make-demo '" + s_demo->File("demo") + "' --slices 3");
    ASSERT_EQ(made.exitCode, 0) << made.err;
  }
  static void TearDownTestSuite() {
    delete s_demo;
    s_demo = nullptr;
  }
  // Returns the CT folder already wrapped in single quotes, ready to paste into a shell command
  // line.
  static std::string Ct() { return "'" + s_demo->File("demo/CT") + "'"; }

  static ScratchFolder* s_demo;
  // A fresh folder per test, so output folders from different tests never collide.
  ScratchFolder m_out;
};
ScratchFolder* ExportCommandTest::s_demo = nullptr;

// The label names the generated test, the arguments follow "export ", and the message is a
// substring that standard error must contain.
struct UsageCase {
  const char* label;
  const char* arguments;
  const char* message;
};

class ExportUsageTest : public ::testing::TestWithParam<UsageCase> {};

// A rejected command line exits with 2 and prints nothing on standard output, unlike a failed
// input, which exits with 1.
TEST_P(ExportUsageTest, AWrongCommandLineExitsWithTwo) {
  const ToolResult result = RunTolmar(std::string("export ") + GetParam().arguments);
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
  EXPECT_TRUE(result.out.empty());
}

// in.dcm and out need not exist: each command line is expected to be rejected with its message. A
// width of 0 is refused with the same message as a missing centre.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ExportUsageTest,
    ::testing::Values(
        UsageCase{"NoFormat", "in.dcm out", "--format is required"},
        UsageCase{"UnknownFormat", "in.dcm --format png out", "unknown format 'png'"},
        UsageCase{"NoOutputFolder", "--format bmp in.dcm", "need input files and an output folder"},
        UsageCase{"WindowWithoutCentre", "in.dcm --format jpeg out --window 400",
                  "--window must be WIDTH,CENTRE"},
        UsageCase{"ZeroWidth", "in.dcm --format jpeg out --window 0,40",
                  "--window must be WIDTH,CENTRE"},
        UsageCase{"UnknownOption", "in.dcm --format jpeg out --quality 9", "unknown option"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ExportCommandTest, PrintsEveryFileWrittenAndAppliesTheWindow) {
  // With CI set, a missing python3 fails the test instead of reporting the oracle as missing.
  if (PilMissing()) {
    if (std::getenv("CI")) FAIL() << "oracle missing: /usr/bin/python3";
    TOLMAR_ORACLE_MISSING() << "oracle missing: /usr/bin/python3";
  }
  // The corner of the demo slices is air at -996 HU: black in the file's own
  // 400/40 window, and (-996 + 2000) / 4000 x 255 = 64 in a 4000/0 window.
  struct Window {
    const char* option;
    int lowest, highest;
  };
  // With no option, the corner must be exactly 0. For 4000/0 the window spans -2000..2000: (-996 +
  // 2000) / 4000 x 255 = 63.99, so 63..65 allows for rounding.
  for (const Window& window : {Window{"", 0, 0}, Window{"--window 4000,0", 63, 65}}) {
    ScratchFolder out;
    const ToolResult result =
        RunTolmar("export " + Ct() + " --format bmp '" + out.File("bmp") + "' " + window.option);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto files = Lines(result.out);
    ASSERT_EQ(files.size(), 3u) << result.out;
    EXPECT_EQ(files[0], out.File("bmp") + "/ZHANG^WEI(TM000123)_IM0001.BMP");
    // PIL prints the corner pixel; for a grey image that is one integer, which std::stoi parses.
    const ToolResult pixel = RunCommand(
        "/usr/bin/python3 -c 'import sys; from PIL import Image; "
        "print(Image.open(sys.argv[1]).getpixel((0, 0)))' '" +
        files[0] + "'");
    ASSERT_EQ(pixel.exitCode, 0) << pixel.err;
    const int value = std::stoi(pixel.out);
    EXPECT_GE(value, window.lowest) << window.option;
    EXPECT_LE(value, window.highest) << window.option;
  }
}

TEST_F(ExportCommandTest, AFailedInputExitsWithOneAndTheOthersAreStillWritten) {
  const std::string missing = m_out.File("missing.dcm");
  // The missing input comes first; the three CT slices after it must still be written, one printed
  // line each.
  const ToolResult result =
      RunTolmar("export '" + missing + "' " + Ct() + " --format jpeg '" + m_out.File("jpeg") + "'");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("tolmar: " + missing + ": no such file or folder"), std::string::npos)
      << result.err;
  EXPECT_EQ(Lines(result.out).size(), 3u) << result.out;
}

TEST_F(ExportCommandTest, TheSlicesOfASeriesBecomeOneClipAndASingleImageNone) {
  // The three slices become a single AVI, named after the first slice; a lone slice exits with 1
  // and prints no file.
  const ToolResult series =
      RunTolmar("export " + Ct() + " --format avi '" + m_out.File("avi") + "'");
  EXPECT_EQ(series.exitCode, 0) << series.err;
  EXPECT_EQ(Lines(series.out),
            std::vector<std::string>{m_out.File("avi") + "/ZHANG^WEI(TM000123)_IM0001.AVI"});

  const std::string single = s_demo->File("demo/CT/IM0002.dcm");
  const ToolResult alone =
      RunTolmar("export '" + single + "' --format avi '" + m_out.File("one") + "'");
  EXPECT_EQ(alone.exitCode, 1);
  EXPECT_NE(alone.err.find("a single-frame image makes no clip"), std::string::npos) << alone.err;
  EXPECT_TRUE(alone.out.empty());
}

TEST_F(ExportCommandTest, DicomFilesLeaveInTheStandardFormThatDcmtkReads) {
  if (!std::filesystem::exists("/usr/bin/dcmdump")) {
    if (std::getenv("CI")) FAIL() << "oracle missing: dcmdump";
    TOLMAR_ORACLE_MISSING() << "oracle missing: dcmdump";
  }
  // ZIP, ELPEG and the suite's JPEG syntaxes (four files with three slices).
  const ToolResult result = RunTolmar("export '" + s_demo->File("demo/COMPRESSED") +
                                      "' --format dicom '" + m_out.File("dcm") + "'");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const auto files = Lines(result.out);
  ASSERT_EQ(files.size(), 4u) << result.out;
  for (const std::string& file : files) {
    EXPECT_EQ(file.substr(file.size() - 4), ".IMG");
    const ToolResult dump = RunCommand("dcmdump '" + file + "'");
    EXPECT_EQ(dump.exitCode, 0) << file << ": " << dump.err;
    EXPECT_EQ(dump.out.find("(0500,0001)"), std::string::npos) << file;
    EXPECT_EQ(dump.out.find("1.2.840.780701"), std::string::npos) << file;
    EXPECT_NE(dump.out.find("(7fe0,0010)"), std::string::npos) << file;
  }
}

}  // namespace
}  // namespace tolmar::test
