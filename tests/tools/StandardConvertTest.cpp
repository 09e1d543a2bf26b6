// `tolmar convert --standard`: the suite's own compressed files become files DCMTK reads
// without help. dcmdump names the syntax and the VRs, dcmdjpeg decodes the JPEG ones and
// dcmdump +W writes out the pixel bytes, which must be the original pixels (lossless) or
// what our own decoder makes of the same bitstream (lossy).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "../dicom/CompressionFixtures.h"
#include "ToolRunner.h"
#include "MissingOracle.h"

namespace tolmar {
namespace {

using test::RunCommand;
using test::RunTolmar;
using test::ScratchFolder;

// Wraps the check in an unbraced if. In CI (the CI variable set) a missing DCMTK tool is a
// failure, and FAIL() returns from the test body. Elsewhere it is reported through
// TOLMAR_ORACLE_MISSING.
#define REQUIRE_PROGRAM(name)                                       \
  if (!test::ProgramInstalled(name)) {                              \
    if (std::getenv("CI")) FAIL() << (name) << " is not installed"; \
    TOLMAR_ORACLE_MISSING() << (name) << " is not installed";                  \
  }

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty vector, because
// the stream iterator then equals the end iterator at once.
std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The pixel data bytes of a file as DCMTK sees them (dcmdump writes them to a .raw file).
std::vector<uint8_t> DcmtkPixelBytes(const ScratchFolder& folder, const std::string& file) {
  // The output folder is named after the input's file name, so files with different names get
  // separate folders for dcmdump +W to write its .raw files into.
  const std::string out = folder.File("raw-" + std::filesystem::path(file).filename().string());
  std::filesystem::create_directories(out);
  const auto r = RunCommand("dcmdump -q +W '" + out + "' '" + file + "'");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Returns the first .raw file met in directory order. Any other files dcmdump writes are passed
  // over.
  for (const auto& entry : std::filesystem::directory_iterator(out)) {
    if (entry.path().extension() == ".raw") return FileBytes(entry.path().string());
  }
  ADD_FAILURE() << "dcmdump wrote no pixel data for " << file;
  return {};
}

// Compares sample by sample and stops at the shorter input. When wide, each sample is a
// little-endian byte pair, and a trailing odd byte is not read. Example: {0x10,0x01} against
// {0x0F,0x01} gives 0x110 - 0x10F = 1.
int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, bool wide) {
  int worst = 0;
  for (size_t i = 0; i + (wide ? 1 : 0) < std::min(a.size(), b.size()); i += wide ? 2 : 1) {
    const int x = wide ? a[i] | (a[i + 1] << 8) : a[i];
    const int y = wide ? b[i] | (b[i + 1] << 8) : b[i];
    worst = std::max(worst, std::abs(x - y));
  }
  return worst;
}

struct StandardCase {
  const char* name;
  // Passed as the --compress value, so "JPEGLOSSY 90" carries its quality inside the quotes.
  const char* kind;  // how the suite compressed the file
  test::ImageSpec shape;
  const char* syntax;  // as dcmdump names the transfer syntax of the result
  bool lossless;
};

// Sets only these four fields; every other ImageSpec field keeps its default.
test::ImageSpec Shape(int bitsAllocated, int bitsStored, const char* photometric, int frames) {
  test::ImageSpec shape;
  shape.bitsAllocated = bitsAllocated;
  shape.bitsStored = bitsStored;
  shape.photometric = photometric;
  shape.frames = frames;
  return shape;
}

class StandardConvertTest : public testing::TestWithParam<StandardCase> {};

// Native image, then the suite's compression of the given kind, then --standard, then DCMTK's
// checks. The same original pixels end the chain for lossless cases.
TEST_P(StandardConvertTest, DcmtkReadsTheResultAndDecodesTheOriginalPixels) {
  REQUIRE_PROGRAM("dcmdump");
  REQUIRE_PROGRAM("dcmdjpeg");
  const StandardCase& c = GetParam();
  ScratchFolder folder;
  const std::vector<uint8_t> original = test::CtLikePixels(c.shape);
  ASSERT_TRUE(WriteDicomFile(folder.File("native.dcm"), FileLayout::PartTenImplicit,
                             test::MakeImage(c.shape, original)));
  const std::string suite = folder.File("suite.dcm");
  const std::string standard = folder.File("standard.dcm");
  auto r = RunTolmar("convert '" + folder.File("native.dcm") + "' '" + suite +
                     "' --layout implicit --compress '" + c.kind + "'");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = RunTolmar("convert --standard '" + suite + "' '" + standard + "'");
  ASSERT_EQ(r.exitCode, 0) << r.err;

  const auto dump = RunCommand("dcmdump -q '" + standard + "'");
  ASSERT_EQ(dump.exitCode, 0) << dump.err;
  // dcmdump prints the transfer syntax UID's name after "=", which is the form c.syntax holds.
  EXPECT_NE(dump.out.find("(0002,0010) UI =" + std::string(c.syntax)), std::string::npos)
      << dump.out;
  EXPECT_EQ(dump.out.find("(0500,"), std::string::npos) << "the suite's compression markers stay";
  EXPECT_NE(dump.out.find("(0010,0010) PN [TEST^COMPRESSION]"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("(0028,0010) US "), std::string::npos) << dump.out;

  // Only syntaxes whose name contains "JPEG" are decompressed by dcmdjpeg first. The
  // LittleEndianExplicit results of Zip and Elpeg are dumped directly.
  const bool compressed = std::string(c.syntax).find("JPEG") != std::string::npos;
  std::string decodable = standard;
  if (compressed) {
    decodable = folder.File("decoded.dcm");
    r = RunCommand("dcmdjpeg '" + standard + "' '" + decodable + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  const std::vector<uint8_t> pixels = DcmtkPixelBytes(folder, decodable);
  // After decoding, DCMTK's bytes are native pixels, so their count must equal the uncompressed
  // original.
  ASSERT_EQ(pixels.size(), original.size());
  if (c.lossless) {
    EXPECT_TRUE(pixels == original) << "DCMTK decodes other pixels than were compressed";
  } else {
    // Same bitstream, same decoding: what our own decoder makes of the suite's file.
    r = RunTolmar("pixels '" + suite + "' '" + folder.File("ours.raw") + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Both decoders read the same lossy bitstream, so at most 1 unit per sample is allowed.
    // Samples count as 16-bit when bitsAllocated exceeds 8.
    EXPECT_LE(MaxDifference(pixels, FileBytes(folder.File("ours.raw")), c.shape.bitsAllocated > 8),
              1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    SuiteCompressions, StandardConvertTest,
    testing::Values(
        StandardCase{"Zip", "ZIP", Shape(16, 12, "MONOCHROME2", 1), "LittleEndianExplicit", true},
        StandardCase{"Elpeg", "ELPEG", Shape(16, 12, "MONOCHROME2", 1), "LittleEndianExplicit",
                     true},
        StandardCase{"JpegLossless12Bit", "JPEGLOSSLESS", Shape(16, 12, "MONOCHROME2", 1),
                     "JPEGLossless:Non-hierarchical-1stOrderPrediction", true},
        StandardCase{"JpegLosslessRgb", "JPEGLOSSLESS", Shape(8, 8, "RGB", 1),
                     "JPEGLossless:Non-hierarchical-1stOrderPrediction", true},
        StandardCase{"JpegLosslessThreeFrames", "JPEGLOSSLESS", Shape(16, 12, "MONOCHROME2", 3),
                     "JPEGLossless:Non-hierarchical-1stOrderPrediction", true},
        StandardCase{"JpegLossy8Bit", "JPEGLOSSY 90", Shape(8, 8, "MONOCHROME2", 1), "JPEGBaseline",
                     false},
        StandardCase{"JpegLossy12Bit", "JPEGLOSSY", Shape(16, 12, "MONOCHROME2", 1),
                     "JPEGExtended:Process2+4", false}),
    [](const auto& info) { return std::string(info.param.name); });

// dcmdump's view of the encapsulated pixel data: the offset table bytes and each
// fragment's length as written.
TEST(StandardConvert, OffsetTablePointsAtEachFrameAsWritten) {
  REQUIRE_PROGRAM("dcmdump");
  ScratchFolder folder;
  const test::ImageSpec shape = Shape(16, 12, "MONOCHROME2", 3);
  ASSERT_TRUE(WriteDicomFile(folder.File("native.dcm"), FileLayout::PartTenImplicit,
                             test::MakeImage(shape, test::CtLikePixels(shape))));
  ASSERT_EQ(RunTolmar("convert '" + folder.File("native.dcm") + "' '" + folder.File("suite.dcm") +
                      "' --layout implicit --compress JPEGLOSSLESS")
                .exitCode,
            0);
  ASSERT_EQ(RunTolmar("convert --standard '" + folder.File("suite.dcm") + "' '" +
                      folder.File("out.dcm") + "'")
                .exitCode,
            0);
  // +L makes dcmdump print long values in full, so the offset table's bytes appear on its line.
  const auto dump = RunCommand("dcmdump -q +L '" + folder.File("out.dcm") + "'");
  std::smatch match;
  // The table item holds 12 bytes, four per frame for three frames. Its value prints as two hex
  // digits per byte joined by backslashes, hence the step of 3 below.
  const std::regex table(R"(\(fffe,e000\) pi ([0-9a-f\\]+)\s+#\s+12,)");
  ASSERT_TRUE(std::regex_search(dump.out, match, table)) << dump.out;
  std::vector<uint32_t> offsets;
  std::string bytes = match[1];
  std::vector<uint32_t> octets;
  for (size_t at = 0; at < bytes.size(); at += 3)
    octets.push_back(std::stoul(bytes.substr(at, 2), nullptr, 16));
  ASSERT_EQ(octets.size(), 12u);
  // Each offset is four little-endian bytes, the lowest byte first.
  for (size_t f = 0; f < 3; ++f) {
    offsets.push_back(octets[4 * f] | octets[4 * f + 1] << 8 | octets[4 * f + 2] << 16 |
                      octets[4 * f + 3] << 24);
  }
  std::vector<uint32_t> fragmentLengths;
  // This also matches the table item itself, so fragmentLengths[0] is the table's 12 and the
  // frames follow at indexes 1 to 3.
  const std::regex fragment(R"(\(fffe,e000\) pi [^#]+#\s+(\d+), 1 Item)");
  for (auto it = std::sregex_iterator(dump.out.begin(), dump.out.end(), fragment);
       it != std::sregex_iterator(); ++it) {
    fragmentLengths.push_back(static_cast<uint32_t>(std::stoul((*it)[1])));
  }
  ASSERT_EQ(fragmentLengths.size(), 4u) << dump.out;  // the table and three frames
  // Offsets count from the first frame item, and every item adds an 8-byte tag-and-length header.
  // Example: frames of 1000 and 900 bytes give offsets 0, 1008 and 1916.
  EXPECT_EQ(offsets[0], 0u);
  EXPECT_EQ(offsets[1], fragmentLengths[1] + 8);
  EXPECT_EQ(offsets[2], fragmentLengths[1] + fragmentLengths[2] + 16);
}

struct RefusedCase {
  const char* name;
  const char* arguments;  // after "convert"; IN and OUT are appended unless the case says
  int exitCode;
};

class StandardConvertRefusesTest : public testing::TestWithParam<RefusedCase> {};

// One fixture serves every case: an image marked with the unknown compression "WAVELET", plus a
// copy cut to its first 300 bytes. Each run must exit with the case's code, print a message
// starting "tolmar" and leave no out.dcm behind.
TEST_P(StandardConvertRefusesTest, ExitsWithTheDocumentedCode) {
  const RefusedCase& c = GetParam();
  ScratchFolder folder;
  test::ImageSpec shape;
  auto image = test::MakeImage(shape, test::CtLikePixels(shape));
  image->SetElement(DicomElement::FromText(0x0500, 0x0001, vr::CS, "WAVELET"));
  ASSERT_TRUE(
      WriteDicomFile(folder.File("odd.dcm"), FileLayout::PartTenImplicit, std::move(image)));
  // Uses head to write the truncated copy. Its exit code is not checked; only the TruncatedFile
  // case reads it.
  RunCommand("head -c 300 '" + folder.File("odd.dcm") + "' > '" + folder.File("short.dcm") + "'");
  std::string arguments = c.arguments;
  // Every "DIR" in the case's arguments becomes the scratch folder's path.
  arguments = std::regex_replace(arguments, std::regex("DIR"), folder.Path());
  const auto r = RunTolmar("convert " + arguments);
  EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
  // rfind with start position 0 only matches at the beginning, so a result of 0 means stderr
  // starts with "tolmar".
  EXPECT_EQ(r.err.rfind("tolmar", 0), 0u) << r.err;  // "tolmar: IN: reason" or the usage error
  EXPECT_FALSE(std::filesystem::exists(folder.File("out.dcm")));
}

// Exit code 1 covers unreadable inputs: unknown compression, truncation or a missing file. Exit
// code 2 covers argument errors: --layout combined with --standard, or no output path.
INSTANTIATE_TEST_SUITE_P(
    Cases, StandardConvertRefusesTest,
    testing::Values(RefusedCase{"UnknownCompression", "--standard DIR/odd.dcm DIR/out.dcm", 1},
                    RefusedCase{"TruncatedFile", "--standard DIR/short.dcm DIR/out.dcm", 1},
                    RefusedCase{"MissingFile", "--standard DIR/none.dcm DIR/out.dcm", 1},
                    RefusedCase{"WithLayout",
                                "--standard DIR/odd.dcm DIR/out.dcm --layout explicit", 2},
                    RefusedCase{"NoOutput", "--standard DIR/odd.dcm", 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolmar
