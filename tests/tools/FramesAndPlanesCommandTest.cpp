// `tolmar frames` and `tolmar mpr` as a user scripts them on the demo study,
// with DCMTK and PIL reading what they write.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ToolRunner.h"
#include "MissingOracle.h"

namespace tolmar {
namespace {

using test::RunCommand;
using test::RunTolmar;
using test::ScratchFolder;

// Runs `tolmar frames` and `tolmar mpr` against a six-slice demo study that is built once for the
// whole suite in a shared scratch folder, then has dcmdump, or python with pydicom and PIL, read
// back what was written. `Demo` and the `$DEMO` substitution both resolve paths inside that shared
// folder, and `FramesCommandErrors` inherits the fixture so that its error cases see the same
// study. Each test writes its own output to a fresh scratch folder. `REQUIRE_ORACLE` must run
// before any check that shells out to an external reader.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The value of one element in dcmdump's listing.
std::string DumpValue(const std::string& dump, const std::string& tag) {
  // The tag must begin a line, because the search includes the preceding newline. For example,
  // "(0020,0013) IS [1]   # 2, 1 InstanceNumber" loses the 11-character tag and " IS ", is cut at
  // '#', is trimmed to "[1]" and comes back as "1". A tag that is not present yields an empty
  // string.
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
  // `command -v` exits non-zero when the shell cannot find the program, either on PATH or at the
  // given absolute path.
  return RunCommand("command -v " + program + " >/dev/null").exitCode != 0;
}

// When the CI variable is set, a missing reader fails the test rather than going through the
// missing-oracle path. The do/while(0) wrapper lets the macro stand as a single statement.
#define REQUIRE_ORACLE(program)                                       \
  do {                                                                \
    if (OracleMissing(program)) {                                     \
      if (std::getenv("CI")) FAIL() << "oracle missing: " << program; \
      TOLMAR_ORACLE_MISSING() << "oracle missing: " << program;                  \
    }                                                                 \
  } while (0)

class FramesAndPlanes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_folder = new ScratchFolder();
    // Six slices must match the six renders in the plane test and the plane height of 6 that the
    // script checks.
    const auto r = RunTolmar("make-demo " + Quoted(s_folder->File("demo")) + " --slices 6");
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  static void TearDownTestSuite() {
    delete s_folder;
    s_folder = nullptr;
  }
  // Valid only between SetUpTestSuite and TearDownTestSuite, because s_folder is null outside that
  // span.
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
  // Only the first and last frames are dumped. The count of 24 agrees with "24 files" above and
  // with the check below that no FRAME0025 exists.
  for (int frame : {1, 24}) {
    char name[32];
    std::snprintf(name, sizeof name, "split/FRAME%04d.dcm", frame);
    const auto dump = RunCommand("dcmdump " + Quoted(out.File(name)));
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_EQ(DumpValue(dump.out, "(0020,0013)"), std::to_string(frame));
    EXPECT_EQ(DumpValue(dump.out, "(0028,0010)"), "240");
    EXPECT_EQ(DumpValue(dump.out, "(0028,0011)"), "320");
    // An empty result passes whether NumberOfFrames is absent from the dump or present without a
    // value, since DumpValue returns "" in both cases.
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

// The Tool and Mpr instantiations below both use this fixture, so every case can see the demo
// study.
class FramesCommandErrors : public FramesAndPlanes,
                            public ::testing::WithParamInterface<CommandCase> {};

TEST_P(FramesCommandErrors, AnswerWithTheirExitCodeAndAClearError) {
  ScratchFolder out;
  std::string arguments = GetParam().arguments;
  for (const auto& [key, value] :
       {std::pair<std::string, std::string>{"$DEMO", s_folder->File("demo")},
        std::pair<std::string, std::string>{"$OUT", out.Path()}}) {
    // Each occurrence of the key is replaced, always searching again from the start of the string.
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
  // The clash is reported and makes the run fail, yet the test expects the run to go on writing
  // the remaining frames.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("FRAME0003.dcm"), std::string::npos) << r.err;
  std::ifstream kept(out.File("FRAME0003.dcm"));
  std::string text;
  // `>>` reads only the first word, so any file contents other than exactly "mine" fail the check.
  kept >> text;
  EXPECT_EQ(text, "mine");
  EXPECT_TRUE(std::filesystem::exists(out.File("FRAME0024.dcm"))) << "the other frames are written";
}

// Compares a plane with the slices rendered by `tolmar render` (same window):
// plane row r is the slice e - 1 - r in slice-location order (pydicom reads
// the locations), column i its pixel on the line (counted from the right for
// the mirrored sagittal plane). Prints the plane's size and the mismatches.
constexpr const char* kPlaneScript = R"(
import sys, pydicom
from PIL import Image
plane = Image.open(sys.argv[1]).convert('L')
mode, at = sys.argv[2], int(sys.argv[3])
files, renders = sys.argv[4::2], sys.argv[5::2]
locations = [float(pydicom.dcmread(f, stop_before_pixels=True).SliceLocation) for f in files]
order = sorted(range(len(files)), key=lambda i: locations[i])
width, height = plane.size
bad = 0
for r in range(height):
    slice_ = Image.open(renders[order[len(files) - 1 - r]]).convert('L')
    for i in range(width):
        expected = slice_.getpixel((i, at)) if mode == 'coronal' else slice_.getpixel((at, width - 1 - i))
        bad += plane.getpixel((i, r)) != expected
print(width, height, bad)
)";

TEST_F(FramesAndPlanes, PlanesHoldTheLineOfEverySliceAsTheSlicesAreRendered) {
  REQUIRE_ORACLE("/usr/bin/python3");
  ScratchFolder out;
  std::string pairs;
  // Every slice is rendered with the same window the mpr calls use, so pixel values are directly
  // comparable. `pairs` alternates each DICOM file with its render, which is the order the
  // script's argv[4::2] and argv[5::2] slices expect.
  for (int k = 1; k <= 6; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "CT/IM%04d.dcm", k);
    const std::string render = out.File("slice" + std::to_string(k) + ".png");
    const auto r =
        RunTolmar("render " + Quoted(Demo(name)) + " " + Quoted(render) + " --window 400,40");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    pairs += " " + Quoted(Demo(name)) + " " + Quoted(render);
  }
  struct Case {
    std::string plane;
    std::string at;  // empty: the middle
    int line;
  };
  for (const Case& c :
       {Case{"coronal", "", 256}, Case{"coronal", "0", 0}, Case{"coronal", "511", 511},
        Case{"sagittal", "", 256}, Case{"sagittal", "511", 511}}) {
    // The name combines plane and row, giving for example "coronal.png" for the middle and
    // "coronal511.png" for the last row, so no two cases overwrite each other.
    const std::string png = out.File(c.plane + c.at + ".png");
    // A private profile: the viewer's default "QuickMPR" (one row per slice).
    const auto r = RunCommand("XDG_CONFIG_HOME=" + Quoted(out.Path()) + " '" + TOLMAR_EXE +
                              "' mpr " + Quoted(Demo("CT")) + " " + Quoted(png) + " --plane " +
                              c.plane + (c.at.empty() ? "" : " --at " + c.at) + " --window 400,40");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto check =
        RunCommand("/usr/bin/python3 -c \"$(cat <<'PY'\n" + std::string(kPlaneScript) + "PY\n)\" " +
                   Quoted(png) + " " + c.plane + " " + std::to_string(c.line) + pairs);
    ASSERT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(check.out, "512 6 0\n") << c.plane << " " << c.line;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Mpr, FramesCommandErrors,
    ::testing::Values(
        CommandCase{"NoPlane", "mpr $DEMO/CT $OUT/p.png", 2, "coronal or sagittal"},
        CommandCase{"AxialIsNoPlane", "mpr $DEMO/CT $OUT/p.png --plane axial", 2,
                    "coronal or sagittal"},
        CommandCase{"NotPng", "mpr $DEMO/CT $OUT/p.bmp --plane coronal", 2, ".png"},
        CommandCase{"NegativeRow", "mpr $DEMO/CT $OUT/p.png --plane coronal --at -1", 2, "--at"},
        CommandCase{"ZeroWidthWindow", "mpr $DEMO/CT $OUT/p.png --plane coronal --window 0,40", 2,
                    "--window"},
        CommandCase{"RowBeyondTheSlices", "mpr $DEMO/CT $OUT/p.png --plane coronal --at 512", 1,
                    "outside the slices (0 to 511)"},
        CommandCase{"OneSliceIsNoSeries", "mpr $DEMO/LOCALIZER $OUT/p.png --plane coronal", 1,
                    "fewer than two images"},
        CommandCase{"MixedImages", "mpr $DEMO/COMPRESSED $OUT/p.png --plane sagittal", 1,
                    "cannot be reconstructed"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolmar
