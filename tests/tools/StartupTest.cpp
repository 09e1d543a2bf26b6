// What a one-file run of `tolmar` loads. Scripts run `tolmar convert` and `tolmar pixels`
// once per file, so these commands must not start Qt, ODBC or D-Bus, and must load DCMTK
// (through the codec library's companion) only for 12-bit lossy JPEG frames. The loaded
// objects are taken from the dynamic loader's own report (LD_DEBUG=files), not from the
// program.
#include <gtest/gtest.h>

#include <filesystem>

#include "MissingOracle.h"
#include "ToolRunner.h"

namespace tolmar {
namespace {

using test::RunCommand;
using test::RunTolmar;
using test::ScratchFolder;

bool CodecInstalled() {
  return std::filesystem::exists(std::string(TOLMAR_PROGRAM_DIR) + "/libPixcodec.so");
}

// Standard error of the command run with the loader's report of every object it opens.
std::string LoaderReport(const std::string& arguments, int& exitCode) {
  const auto r = RunCommand(std::string("LD_DEBUG=files '") + TOLMAR_EXE + "' " + arguments);
  exitCode = r.exitCode;
  return r.err;
}

bool Opened(const std::string& report, const std::string& library) {
  return report.find("file=" + library) != std::string::npos ||
         report.find("/" + library) != std::string::npos;
}

class OneFileRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_folder = new ScratchFolder();
    const auto r = RunTolmar("make-demo '" + s_folder->File("demo") + "' --slices 2");
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  static void TearDownTestSuite() {
    delete s_folder;
    s_folder = nullptr;
  }
  static std::string File(const std::string& relative) { return s_folder->File(relative); }
  static ScratchFolder* s_folder;
};
ScratchFolder* OneFileRun::s_folder = nullptr;

struct RunCase {
  const char* name;
  const char* arguments;  // {IN} is a demo CT slice (16 bits allocated, 12 stored), {OUT} a new file
  bool loadsDcmtk;        // the codec library's DCMTK companion is opened
};

class OneFileRunLoads : public OneFileRun, public ::testing::WithParamInterface<RunCase> {};

TEST_P(OneFileRunLoads, NeitherQtNorDcmtkUnlessTheFrameNeedsIt) {
  const RunCase& c = GetParam();
  const bool jpeg = std::string(c.arguments).find("JPEG") != std::string::npos;
  if (jpeg && !CodecInstalled()) TOLMAR_ORACLE_MISSING() << "libPixcodec.so is not in the program folder";
  std::string arguments = c.arguments;
  arguments.replace(arguments.find("{IN}"), 4, "'" + File("demo/CT/IM0001.dcm") + "'");
  if (const size_t at = arguments.find("{OUT}"); at != std::string::npos)
    arguments.replace(at, 5, "'" + File(std::string(c.name) + ".out") + "'");
  int exitCode = -1;
  const std::string report = LoaderReport(arguments, exitCode);
  ASSERT_EQ(exitCode, 0) << report.substr(0, 2000);
  ASSERT_TRUE(Opened(report, "libc.so.6")) << "LD_DEBUG gave no report: " << report.substr(0, 500);
  for (const char* heavy : {"libQt6Core.so", "libQt6Gui.so", "libodbc.so", "libdbus-1.so",
                            "libicuuc.so", "libxml2.so", "libdcmdata.so"}) {
    if (c.loadsDcmtk && (std::string(heavy) == "libdcmdata.so" || std::string(heavy) == "libicuuc.so" ||
                         std::string(heavy) == "libxml2.so"))
      continue;
    EXPECT_FALSE(Opened(report, heavy)) << heavy;
  }
  EXPECT_EQ(Opened(report, "libPixcodecDcmtk.so"), c.loadsDcmtk);
  if (jpeg) {
    EXPECT_TRUE(Opened(report, "libPixcodec.so"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, OneFileRunLoads,
    ::testing::Values(
        RunCase{"ConvertLossless", "convert {IN} {OUT} --layout explicit --compress JPEGLOSSLESS", false},
        RunCase{"ConvertZip", "convert {IN} {OUT} --layout explicit --compress ZIP", false},
        RunCase{"ConvertPlain", "convert {IN} {OUT} --layout implicit", false},
        RunCase{"ConvertLossy12Bit", "convert {IN} {OUT} --layout explicit --compress JPEGLOSSY", true},
        RunCase{"Pixels", "pixels {IN} {OUT}", false},
        RunCase{"Dump", "dump {IN}", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Decoding loads DCMTK only for the frames it is needed for: a lossless file does not, a
// 12-bit lossy one does.
TEST_F(OneFileRun, PixelsOfJpegFilesLoadDcmtkOnlyForTwelveBitLossy) {
  if (!CodecInstalled()) TOLMAR_ORACLE_MISSING() << "libPixcodec.so is not in the program folder";
  const std::string slice = File("demo/CT/IM0002.dcm");
  const struct {
    const char* kind;
    bool loadsDcmtk;
  } kinds[] = {{"JPEGLOSSLESS", false}, {"JPEGLOSSY", true}};
  for (const auto& k : kinds) {
    const std::string jpeg = File(std::string("p-") + k.kind + ".dcm");
    const auto r = RunTolmar("convert '" + slice + "' '" + jpeg + "' --layout explicit --compress " +
                             k.kind);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int exitCode = -1;
    const std::string report = LoaderReport("pixels '" + jpeg + "' '" + jpeg + ".raw'", exitCode);
    ASSERT_EQ(exitCode, 0) << k.kind;
    EXPECT_TRUE(Opened(report, "libPixcodec.so")) << k.kind;
    EXPECT_EQ(Opened(report, "libPixcodecDcmtk.so"), k.loadsDcmtk) << k.kind;
    EXPECT_FALSE(Opened(report, "libQt6Core.so")) << k.kind;
  }
}

// The other commands live in tolmar-full beside `tolmar`; without it they fail with a
// reason, and the one-file commands go on working.
TEST(ToolWithoutFullProgram, OtherCommandsFailWithTheReasonFileCommandsWork) {
  ScratchFolder folder;
  const std::string tool = folder.File("tolmar");
  std::filesystem::copy_file(TOLMAR_EXE, tool);
  std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
  const auto help = RunCommand("'" + tool + "' help");
  EXPECT_EQ(help.exitCode, 1);
  EXPECT_NE(help.err.find("tolmar-full"), std::string::npos) << help.err;
  EXPECT_NE(help.err.find("cannot be started"), std::string::npos) << help.err;
  const auto demo = RunCommand("'" + tool + "' make-demo '" + folder.File("demo") + "'");
  EXPECT_EQ(demo.exitCode, 1);
  EXPECT_NE(demo.err.find("tolmar: make-demo: "), std::string::npos) << demo.err;
  EXPECT_FALSE(std::filesystem::exists(folder.File("demo")));

  // A file made by the whole tool converts and dumps with `tolmar` alone.
  const auto made = RunTolmar("make-demo '" + folder.File("made") + "' --slices 2");
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const std::string slice = folder.File("made/CT/IM0001.dcm");
  const auto zip = RunCommand("'" + tool + "' convert '" + slice + "' '" + folder.File("z.dcm") +
                              "' --layout explicit --compress ZIP");
  EXPECT_EQ(zip.exitCode, 0) << zip.err;
  const auto dump = RunCommand("'" + tool + "' dump '" + folder.File("z.dcm") + "'");
  EXPECT_EQ(dump.exitCode, 0) << dump.err;
  EXPECT_NE(dump.out.find("ZIP"), std::string::npos);
  const auto version = RunCommand("'" + tool + "' --version");
  EXPECT_EQ(version.exitCode, 0) << version.err;
  EXPECT_NE(version.out.find("program folder: " + folder.Path() + "/"), std::string::npos)
      << version.out;
}

}  // namespace
}  // namespace tolmar
