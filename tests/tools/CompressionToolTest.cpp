// `tolmar convert --compress`, `tolmar pixels` and the compressed demo images, on the demo
// CT series: every lossless kind gives back the slice's pixels bit for bit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ToolRunner.h"
#include "dicom/DicomCodec.h"
#include "dicom/PixelCompression.h"
#include "MissingOracle.h"

namespace tolmar {
namespace {

using test::RunCommand;
using test::RunTolmar;
using test::ScratchFolder;

// Returns the file's bytes; a file that cannot be opened yields an empty vector.
std::vector<char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// JPEGLOSSLESS needs this library in the program folder, so JPEG checks are skipped or relaxed
// without it.
bool CodecInstalled() {
  return std::filesystem::exists(std::string(TOLMAR_PROGRAM_DIR) + "/libPixcodec.so");
}

class CompressedDemo : public ::testing::Test {
 protected:
  // The five-slice demo is built once and shared by every test in the suite until
  // TearDownTestSuite deletes the folder.
  static void SetUpTestSuite() {
    s_folder = new ScratchFolder();
    const auto r = RunTolmar("make-demo '" + s_folder->File("demo") + "' --slices 5");
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  static void TearDownTestSuite() {
    delete s_folder;
    s_folder = nullptr;
  }
  static std::string Demo(const std::string& relative) {
    return s_folder->File("demo/" + relative);
  }
  // Raw decoded pixels of a file through `tolmar pixels`.
  static std::vector<char> Pixels(const std::string& path) {
    // The raw output goes next to the input. EXPECT rather than ASSERT lets the caller go on and
    // compare, and a failed run gives whatever FileBytes reads, usually an empty vector.
    const std::string out = path + ".raw";
    const auto r = RunTolmar("pixels '" + path + "' '" + out + "'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return FileBytes(out);
  }
  static ScratchFolder* s_folder;
};
ScratchFolder* CompressedDemo::s_folder = nullptr;

TEST_F(CompressedDemo, LosslessKindsGiveBackTheSliceExactly) {
  const std::string slice = Demo("CT/IM0003.dcm");
  const auto original = Pixels(slice);
  // 512 × 512 pixels at 2 bytes each makes 524288 bytes.
  ASSERT_EQ(original.size(), 512u * 512u * 2u);
  // Each kind is passed quoted, so "ZIP 9" reaches the tool as one value.
  for (const char* kind : {"ZIP", "ZIP 9", "ELPEG", "JPEGLOSSLESS"}) {
    if (std::string(kind) == "JPEGLOSSLESS" && !CodecInstalled()) continue;
    const std::string out = s_folder->File(std::string("c-") + kind + ".dcm");
    const auto r = RunTolmar("convert '" + slice + "' '" + out +
                             "' --layout implicit --compress '" + kind + "'");
    ASSERT_EQ(r.exitCode, 0) << kind << ": " << r.err;
    // Every kind must actually shrink the file, as well as give back identical pixels.
    EXPECT_LT(std::filesystem::file_size(out), std::filesystem::file_size(slice)) << kind;
    EXPECT_EQ(Pixels(out), original) << kind;
  }
}

TEST_F(CompressedDemo, RecompressingACompressedFileStartsFromItsPixels) {
  // The codec is essential to this test, so its absence skips locally and fails in CI.
  if (!CodecInstalled()) TOLMAR_ORACLE_MISSING() << "libPixcodec.so is not in the program folder";
  const std::string slice = Demo("CT/IM0002.dcm");
  const std::string jpeg = s_folder->File("r-jpeg.dcm");
  const std::string zip = s_folder->File("r-zip.dcm");
  ASSERT_EQ(
      RunTolmar("convert '" + slice + "' '" + jpeg + "' --layout explicit --compress JPEGLOSSLESS")
          .exitCode,
      0);
  const auto r = RunTolmar("convert '" + jpeg + "' '" + zip + "' --layout explicit --compress ZIP");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto header = ReadDicomFile(zip, ReadMode::HeaderOnly);
  ASSERT_NE(header, nullptr);
  // The output header must name ZIP, not the input's JPEG kind, along with the transfer syntax UID
  // expected for --layout explicit.
  EXPECT_EQ(header->GetText(0x0500, 0x0001), "ZIP");
  EXPECT_EQ(header->GetText(0x0002, 0x0010), "1.2.840.10008.1.2.1");
  // Equal pixels show that the lossless JPEG was decoded before it was recompressed to ZIP.
  EXPECT_EQ(Pixels(zip), Pixels(slice));
}

TEST_F(CompressedDemo, DemoHasAReadableImageOfEveryKind) {
  const auto reference = Pixels(Demo("CT/IM0001.dcm"));
  const std::pair<const char*, const char*> images[] = {{"COMPRESSED/IM0001.dcm", "ZIP"},
                                                        {"COMPRESSED/IM0002.dcm", "ELPEG"},
                                                        {"COMPRESSED/IM0003.dcm", "JPEGLOSSLESS"},
                                                        {"COMPRESSED/IM0004.dcm", "JPEGLOSSY"},
                                                        {"COMPRESSED/IM0005.dcm", "JPEGLOSSLESS"}};
  for (const auto& [file, kind] : images) {
    auto header = ReadDicomFile(Demo(file), ReadMode::HeaderOnly);
    ASSERT_NE(header, nullptr) << file;
    // rfind with position 0 tests for a "JPEG" prefix, so the JPEG kinds are checked only when the
    // codec is installed.
    if (CodecInstalled() || std::string(kind).rfind("JPEG", 0) != 0) {
      EXPECT_EQ(CompressionKind(*header), kind) << file;
    }
    EXPECT_FALSE(Pixels(Demo(file)).empty()) << file;
  }
  // The first variant is slice 1 itself.
  EXPECT_EQ(Pixels(Demo("COMPRESSED/IM0001.dcm")), reference);
}

TEST_F(CompressedDemo, ZipImageFailsToOpenWithoutZlib) {
  // Setting the zlib library to a name that does not exist makes the ZIP image unreadable.
  const auto r = RunCommand("TOLMAR_ZLIB_LIBRARY=libz-not-installed.so '" +
                            std::string(TOLMAR_EXE) + "' pixels '" + Demo("COMPRESSED/IM0001.dcm") +
                            "' '" + s_folder->File("x.raw") + "'");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("zlib"), std::string::npos) << r.err;
}

TEST_F(CompressedDemo, FailedCompressionExitsWithOneAndWritesNothing) {
  const std::string out = s_folder->File("refused.dcm");
  // ELPEG codes single-frame images only.
  const auto r = RunTolmar("convert '" + Demo("COMPRESSED/IM0005.dcm") + "' '" + out +
                           "' --layout implicit --compress ELPEG");
  EXPECT_EQ(r.exitCode, 1);
  // A refused compression must not leave a partial output file behind.
  EXPECT_FALSE(std::filesystem::exists(out));
}

// These command lines each exit 2, which keeps usage errors apart from the 1 given for unreadable
// input.
TEST(ToolPixels, WrongCommandLinesExitWithTwo) {
  EXPECT_EQ(RunTolmar("pixels").exitCode, 2);
  EXPECT_EQ(RunTolmar("pixels a").exitCode, 2);
  EXPECT_EQ(RunTolmar("pixels a b --frame 2").exitCode, 2);
  EXPECT_EQ(RunTolmar("convert a b --layout implicit --compress").exitCode, 2);
}

TEST(ToolPixels, UnreadableInputExitsWithOne) {
  ScratchFolder folder;
  const auto r =
      RunTolmar("pixels '" + folder.File("missing.dcm") + "' '" + folder.File("o") + "'");
  EXPECT_EQ(r.exitCode, 1);
  // The error names the missing file.
  EXPECT_NE(r.err.find("missing.dcm"), std::string::npos);
}

}  // namespace
}  // namespace tolmar
