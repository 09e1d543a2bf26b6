// Real files written by other software (pydicom's test files), checked against
// pixel values pydicom reads, pinned bitmap checksums, and DCMTK's dcm2pnm.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ImageTestData.h"
#include "dicom/DicomCodec.h"
#include "image/GreyImage.h"
#include "image/ImageFactory.h"
#include "MissingOracle.h"

namespace tolmar {
namespace {

namespace fs = std::filesystem;

// Checks that files written by other software load and render as expected, and reports through
// TOLMAR_ORACLE_MISSING when a file or tool is absent. Each test first calls Load, which reads the
// whole data set with ReadDicomImage and then builds a DicomImage with BuildImage, passing back
// the error or refusal text. Pixel readouts are compared with values pydicom reads, and rendered
// bitmaps with pinned checksums. One test reads the header alone to check that an unsupported
// colour class is refused. A last test runs dcm2pnm on the same file and window, reads back its
// PGM, and compares it pixel by pixel.
std::string TestFile(const std::string& name) { return std::string(TOLMAR_PYDICOM_DIR) + "/" + name; }

std::unique_ptr<DicomImage> Load(const std::string& name, std::string* reasonOut = nullptr) {
  const std::string path = TestFile(name);
  // A missing file returns nullptr and leaves reasonOut untouched, so callers check REQUIRE_FILE
  // first.
  if (!fs::exists(path)) return nullptr;
  DicomError error;
  auto dataSet = ReadDicomImage(path, ReadMode::FullRead, &error);
  if (!dataSet) {
    // On a read failure the reason comes from the DicomError; on a build failure it comes from
    // BuildImage's reason below.
    if (reasonOut) *reasonOut = error.ToString();
    return nullptr;
  }
  std::string reason;
  auto image = BuildImage(path, *dataSet, 255, {}, reason);
  if (reasonOut) *reasonOut = reason;
  return image;
}

// The statement ends in an open stream, so the caller's message is appended to what
// TOLMAR_ORACLE_MISSING yields, and only when the file is absent.
#define REQUIRE_FILE(name)                                                         \
  if (!fs::exists(TestFile(name))) TOLMAR_ORACLE_MISSING() << "python3-pydicom test files are not installed"

struct PixelCase {
  const char* name;
  const char* file;
  int x, y, value;
};

class PydicomPixels : public testing::TestWithParam<PixelCase> {};

TEST_P(PydicomPixels, StoredValuesMatchPydicom) {
  REQUIRE_FILE(GetParam().file);
  std::string reason;
  auto image = Load(GetParam().file, &reason);
  ASSERT_NE(image, nullptr) << reason;
  // The file's (signed) value: the frames hold signed values offset into the
  // lookup table's range.
  EXPECT_EQ(image->ReadoutValue(image->GetPixel(GetParam().x, GetParam().y)), GetParam().value);
}

// The big-endian and implicit-VR copies of MR_small expect the same values as MR_small at the same
// pixels, so byte order and VR encoding must not change the decoded value.
INSTANTIATE_TEST_SUITE_P(Files, PydicomPixels,
                         testing::Values(PixelCase{"CtCorner", "CT_small.dcm", 0, 0, 175},
                                         PixelCase{"CtInside", "CT_small.dcm", 20, 10, 185},
                                         PixelCase{"CtLast", "CT_small.dcm", 127, 127, 909},
                                         PixelCase{"MrCorner", "MR_small.dcm", 0, 0, 905},
                                         PixelCase{"MrInside", "MR_small.dcm", 20, 10, 316},
                                         PixelCase{"MrLast", "MR_small.dcm", 63, 63, 862},
                                         PixelCase{"MrBigEndian", "MR_small_bigendian.dcm", 20, 10, 316},
                                         PixelCase{"MrImplicit", "MR_small_implicit.dcm", 63, 63, 862}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ChecksumCase {
  const char* name;
  const char* file;
  uint64_t checksum;  // of the packed bitmap at the image's own size and default window
};

class PinnedBitmaps : public testing::TestWithParam<ChecksumCase> {};

TEST_P(PinnedBitmaps, RenderToTheExpectedBitmap) {
  REQUIRE_FILE(GetParam().file);
  std::string reason;
  auto image = Load(GetParam().file, &reason);
  ASSERT_NE(image, nullptr) << reason;
  const DibBitmap* bitmap = image->RenderedBitmap();
  ASSERT_NE(bitmap, nullptr);
  const auto packed = bitmap->ToPackedDib();
  EXPECT_EQ(test::Checksum(packed.data(), packed.size()), GetParam().checksum)
      << std::hex << test::Checksum(packed.data(), packed.size());
}

// The three MR files share one checksum, so all encodings of the same pixels must render to the
// same bitmap. On a mismatch the actual checksum is printed in hex so a new pin can be read off.
INSTANTIATE_TEST_SUITE_P(
    Files, PinnedBitmaps,
    testing::Values(ChecksumCase{"Ct", "CT_small.dcm", 0x65c06f32ff058386ull},
                    ChecksumCase{"Mr", "MR_small.dcm", 0x80998ddacaf4bb6cull},
                    ChecksumCase{"MrImplicit", "MR_small_implicit.dcm", 0x80998ddacaf4bb6cull},
                    ChecksumCase{"MrBigEndian", "MR_small_bigendian.dcm", 0x80998ddacaf4bb6cull},
                    ChecksumCase{"RgbOddSize", "SC_rgb_small_odd.dcm", 0x42a159efadf211d2ull},
                    ChecksumCase{"RgbPlanesBigEndian", "ExplVR_BigEnd.dcm", 0x42ce29f6232a47baull}),
    [](const auto& info) { return std::string(info.param.name); });

// A YBR_FULL_422 file must fail to build, and the refusal text must name the photometric
// interpretation.
TEST(PydicomFiles, YbrAndSixteenBitColourAreRefused) {
  REQUIRE_FILE("SC_ybr_full_422_uncompressed.dcm");
  std::string reason;
  EXPECT_EQ(Load("SC_ybr_full_422_uncompressed.dcm", &reason), nullptr);
  EXPECT_NE(reason.find("YBR_FULL_422"), std::string::npos) << reason;
  // The class choice needs only the header.
  auto header = ReadDicomFile(TestFile("SC_rgb_rle_16bit.dcm"), ReadMode::HeaderOnly);
  ASSERT_NE(header, nullptr);
  // The class code chosen for the 16-bit RGB RLE header must make CreateImage return nullptr.
  EXPECT_EQ(CreateImage(ImageClassCode(255, *header), {}), nullptr);
}

// A binary PGM ("P5 W H 255") as dcm2pnm writes it.
bool ReadPgm(const std::string& path, int& width, int& height, std::vector<uint8_t>& pixels) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  // Extraction skips whitespace between the header fields; anything but "P5" with a maximum of 255
  // is refused, since the pixels are read as one byte each.
  if (!(in >> magic >> width >> height >> maxValue) || magic != "P5" || maxValue != 255) return false;
  // Consumes the single whitespace byte after the maximum value, so the binary pixels start at the
  // next byte.
  in.get();
  pixels.assign(static_cast<size_t>(width) * height, 0);
  in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  // Fails if the file holds fewer than width * height pixel bytes.
  return static_cast<bool>(in);
}

TEST(Dcm2pnmOracle, CtWindowMatchesDcmtkWithinTwoGreyLevels) {
  REQUIRE_FILE("CT_small.dcm");
  // The shell's command -v finds out whether dcm2pnm is on the PATH before it is run.
  if (std::system("command -v dcm2pnm > /dev/null 2>&1") != 0) TOLMAR_ORACLE_MISSING() << "dcm2pnm (dcmtk) is not installed";
  // The process id keeps the temporary file names of concurrent test runs apart.
  const auto pgm = fs::temp_directory_path() / ("tolmar-dcm2pnm-" + std::to_string(::getpid()) + ".pgm");
  // +Ww gives dcm2pnm window centre 40 and width 400; the paths are quoted for the shell.
  const std::string command = "dcm2pnm --write-raw-pnm +Ww 40 400 '" + TestFile("CT_small.dcm") + "' '" +
                              pgm.string() + "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  int width = 0, height = 0;
  std::vector<uint8_t> reference;
  ASSERT_TRUE(ReadPgm(pgm.string(), width, height, reference));
  // The file is removed before the comparison asserts, so it does not linger when they fail.
  fs::remove(pgm);

  auto image = Load("CT_small.dcm");
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(width, image->Columns());
  ASSERT_EQ(height, image->Rows());
  // The same window is set here as (400, 40); the reference cast throws std::bad_cast if the image
  // is not a GreyImage.
  dynamic_cast<GreyImage&>(*image).SetWindow(400, 40);
  const DibBitmap* bitmap = image->RenderedBitmap();
  ASSERT_NE(bitmap, nullptr);
  int worst = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The bitmap holds palette indices, so each pixel's red component is looked up in the
      // palette before comparing.
      const int ours = bitmap->Palette()[bitmap->Row(y)[x]].red;
      worst = std::max(worst, std::abs(ours - reference[static_cast<size_t>(y) * width + x]));
    }
  }
  // The largest absolute difference over every pixel must stay within two grey levels.
  EXPECT_LE(worst, 2);
}

}  // namespace
}  // namespace tolmar
