// `tolmar pixels`, `render` and `convert` with RLE, JPEG-LS and JPEG 2000 files (pydicom's
// test files): what the tool shows and writes equals what it does with the same image decoded
// by a peer (DCMTK's dcmdrle and dcmdjpls, GDCM's gdcmconv --raw for JPEG 2000) into an
// uncompressed file, which the tool reads without the decoder plug-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "MissingOracle.h"
#include "ToolRunner.h"

namespace tolmar {
namespace {

using test::RunCommand;
using test::RunTolmar;
using test::ScratchFolder;

std::string Quote(const std::string& path) { return "'" + path + "'"; }

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string TestFile(const std::string& name) {
  const char* dir = std::getenv("TOLMAR_PYDICOM_TEST_FILES");
  return std::string(dir ? dir : "/usr/lib/python3/dist-packages/pydicom/data/test_files") + "/" +
         name;
}

struct SyntaxCase {
  const char* name;
  const char* file;
  const char* decoder;  // the peer's command: IN OUT
  const char* syntax;
};

const SyntaxCase kCases[] = {
    {"Rle", "MR_small_RLE.dcm", "dcmdrle", "1.2.840.10008.1.2.5"},
    {"RleRgbTwoFrames", "SC_rgb_rle_2frame.dcm", "dcmdrle", "1.2.840.10008.1.2.5"},
    {"JpegLs", "MR_small_jpeg_ls_lossless.dcm", "dcmdjpls", "1.2.840.10008.1.2.4.80"},
    {"Jpeg2000", "MR_small_jp2klossless.dcm", "gdcmconv --raw", "1.2.840.10008.1.2.4.90"},
    {"Jpeg2000Colour", "GDCMJ2K_TextGBR.dcm", "gdcmconv --raw", "1.2.840.10008.1.2.4.90"},
};

class StandardSyntaxTool : public testing::TestWithParam<SyntaxCase> {
 protected:
  void SetUp() override {
    const std::string tool = std::string(GetParam().decoder).substr(0, std::string(GetParam().decoder).find(' '));
    if (RunCommand("command -v " + tool + " >/dev/null").exitCode != 0 ||
        !std::filesystem::exists(TestFile(GetParam().file))) {
      TOLMAR_ORACLE_MISSING() << tool << " or " << GetParam().file << " is missing";
    }
    in = TestFile(GetParam().file);
    decoded = folder.File("peer.dcm");
    const auto r = RunCommand(std::string(GetParam().decoder) + " " + Quote(in) + " " + Quote(decoded));
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
  }
  ScratchFolder folder;
  std::string in, decoded;
};

TEST_P(StandardSyntaxTool, PixelsAndRenderShowWhatThePeerDecodes) {
  if (IsSkipped()) return;
  const std::string ours = folder.File("ours.raw"), peer = folder.File("peer.raw");
  auto r = RunTolmar("pixels " + Quote(in) + " " + Quote(ours));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = RunTolmar("pixels " + Quote(decoded) + " " + Quote(peer));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(ReadBytes(ours) == ReadBytes(peer)) << "pixels differ from the peer's";

  const std::string ourPicture = folder.File("ours.bmp"), peerPicture = folder.File("peer.bmp");
  r = RunTolmar("render " + Quote(in) + " " + Quote(ourPicture));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = RunTolmar("render " + Quote(decoded) + " " + Quote(peerPicture));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(ReadBytes(ourPicture) == ReadBytes(peerPicture)) << "rendered pictures differ";
}

TEST_P(StandardSyntaxTool, ConvertDecodesOrKeepsTheEncapsulatedData) {
  if (IsSkipped()) return;
  // --compress NONE decodes: an uncompressed file, in the syntax of its layout.
  const std::string native = folder.File("native.dcm");
  auto r = RunTolmar("convert " + Quote(in) + " " + Quote(native) + " --layout explicit --compress NONE");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = RunCommand("dcmdump -q +P 0002,0010 " + Quote(native));
  EXPECT_NE(r.out.find("=LittleEndianExplicit"), std::string::npos) << r.out;
  const std::string nativePixels = folder.File("native.raw"), peerPixels = folder.File("peer.raw");
  ASSERT_EQ(RunTolmar("pixels " + Quote(native) + " " + Quote(nativePixels)).exitCode, 0);
  ASSERT_EQ(RunTolmar("pixels " + Quote(decoded) + " " + Quote(peerPixels)).exitCode, 0);
  EXPECT_TRUE(ReadBytes(nativePixels) == ReadBytes(peerPixels));

  // A layout alone keeps the syntax and the encapsulated bytes: the peer decodes the copy.
  const std::string kept = folder.File("kept.dcm");
  r = RunTolmar("convert " + Quote(in) + " " + Quote(kept) + " --layout explicit");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = RunCommand("dcmdump -q -Un +P 0002,0010 " + Quote(kept));
  EXPECT_NE(r.out.find(GetParam().syntax), std::string::npos) << r.out;
  const std::string keptDecoded = folder.File("kept-peer.dcm"), keptPixels = folder.File("kept.raw");
  r = RunCommand(std::string(GetParam().decoder) + " " + Quote(kept) + " " + Quote(keptDecoded));
  ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
  ASSERT_EQ(RunTolmar("pixels " + Quote(keptDecoded) + " " + Quote(keptPixels)).exitCode, 0);
  EXPECT_TRUE(ReadBytes(keptPixels) == ReadBytes(peerPixels));

  // A raw data set has no meta header to name the syntax: refused, nothing written.
  const std::string raw = folder.File("raw.dcm");
  r = RunTolmar("convert " + Quote(in) + " " + Quote(raw) + " --layout raw");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("compressed pixel data cannot be written as a raw data set"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(raw));
}

INSTANTIATE_TEST_SUITE_P(Tool, StandardSyntaxTool, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SyntaxCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tolmar
