// `tolmar render` against DCMTK's dcm2pnm (dcmj2pnm for JPEG, dcml2pnm for
// JPEG-LS) over every monochrome and colour image among pydicom's test files
// and over small fixtures written here (signed, 16-bit, rescale slope,
// MONOCHROME1): with the same window, chosen from the image's own value range
// (modality units; colour images have none), the displayed grey levels agree
// within 2 on average. Each side decodes compressed pixel data itself; frame 1
// of multi-frame files. Images DCMTK cannot render, and images this suite
// refuses by design, are listed with the reason.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MissingOracle.h"
#include "ToolRunner.h"
#include "dicom/DicomCodec.h"

namespace tolmar {
namespace {

namespace fs = std::filesystem;
using test::RunCommand;
using test::RunTolmar;

const std::string kPydicom = "/usr/lib/python3/dist-packages/pydicom/data/test_files/";

// Row-major samples (1 per pixel for grey, 3 for colour, R G B).
struct Picture {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<uint8_t> samples;
};

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Binary PGM or PPM as dcm2pnm --write-raw-pnm writes it.
bool ReadPnm(const std::string& path, Picture& picture) {
  const auto bytes = ReadAll(path);
  size_t at = 0;
  auto token = [&]() {
    while (at < bytes.size() && (std::isspace(bytes[at]) || bytes[at] == '#')) {
      if (bytes[at] == '#') {
        while (at < bytes.size() && bytes[at] != '\n') ++at;
      } else {
        ++at;
      }
    }
    std::string text;
    while (at < bytes.size() && !std::isspace(bytes[at])) text += static_cast<char>(bytes[at++]);
    return text;
  };
  const std::string magic = token();
  if (magic != "P5" && magic != "P6") return false;
  picture.channels = magic == "P5" ? 1 : 3;
  picture.width = std::atoi(token().c_str());
  picture.height = std::atoi(token().c_str());
  if (token() != "255") return false;
  ++at;
  const size_t size = static_cast<size_t>(picture.width) * picture.height * picture.channels;
  if (picture.width <= 0 || picture.height <= 0 || bytes.size() < at + size) return false;
  picture.samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
  return true;
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// The BMP tolmar writes: 8 bits with a palette (grey: red = green = blue) or
// 24 bits, bottom-up rows padded to 4 bytes.
bool ReadBmp(const std::string& path, Picture& picture) {
  const auto b = ReadAll(path);
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
  const uint32_t offset = U32(b, 10);
  const auto width = static_cast<int32_t>(U32(b, 18));
  const auto height = static_cast<int32_t>(U32(b, 22));
  const int bits = b[28] | (b[29] << 8);
  if (width <= 0 || height <= 0 || (bits != 8 && bits != 24)) return false;
  const size_t stride = (static_cast<size_t>(width) * bits / 8 + 3) / 4 * 4;
  if (b.size() < offset + stride * height) return false;
  picture.width = width;
  picture.height = height;
  picture.channels = bits == 8 ? 1 : 3;
  picture.samples.clear();
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = b.data() + offset + stride * static_cast<size_t>(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      if (bits == 8) {
        picture.samples.push_back(b[54 + 4 * row[x] + 2]);  // the palette entry's red
      } else {
        picture.samples.insert(picture.samples.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
      }
    }
  }
  return true;
}

bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " > /dev/null 2>&1").c_str()) == 0;
}

enum class Row {
  Compare,       // both render; compared
  DcmtkCannot,   // DCMTK fails on it: listed with the reason
  Refused,       // DCMTK renders it, this suite refuses it by design: a clear error
};

struct AgreementCase {
  const char* name;
  const char* file;     // pydicom's, or a fixture ("fixture:NAME")
  Row row;
  const char* dcmtk;    // the DCMTK command that renders it
  double width;         // 0: no window (colour)
  double centre;
  const char* reason;   // why it is not compared; for Refused a part of tolmar's error
};

// Windows: centre at 40 % of the image's value range (dcm2pnm -v --image-info
// gives minimum and maximum modality values), width about half the range, odd.
const AgreementCase kCases[] = {
    // CT_small: -896..1167 HU (signed, intercept -1024).
    {"CtSmall", "CT_small.dcm", Row::Compare, "dcm2pnm", 1031, -71, ""},
    // MR_small and its encodings: 127..2145 (signed 16 bits).
    {"MrSmall", "MR_small.dcm", Row::Compare, "dcm2pnm", 1009, 934, ""},
    {"MrSmallBigEndian", "MR_small_bigendian.dcm", Row::Compare, "dcm2pnm", 1009, 934, ""},
    {"MrSmallExplicitBig", "MR_small_expb.dcm", Row::Compare, "dcm2pnm", 1009, 934, ""},
    {"MrSmallImplicit", "MR_small_implicit.dcm", Row::Compare, "dcm2pnm", 1009, 934, ""},
    {"MrSmallPadded", "MR_small_padded.dcm", Row::Compare, "dcm2pnm", 1009, 934, ""},
    {"MrSmallRle", "MR_small_RLE.dcm", Row::Compare, "dcm2pnm", 1009, 934, ""},
    {"MrSmallJpegLs", "MR_small_jpeg_ls_lossless.dcm", Row::Compare, "dcml2pnm", 1009, 934, ""},
    // 12-bit JPEG (NM): 0..264.
    {"JpegLossy12Bit", "JPEG-lossy.dcm", Row::Compare, "dcmj2pnm", 133, 106, ""},
    {"JpegExtended12Bit", "JPGExtended.dcm", Row::Compare, "dcmj2pnm", 133, 106, ""},
    // Colour.
    {"RgbBigEndianPlanes", "ExplVR_BigEnd.dcm", Row::Compare, "dcm2pnm", 0, 0, ""},
    {"RgbOddSize", "SC_rgb_small_odd.dcm", Row::Compare, "dcm2pnm", 0, 0, ""},
    {"RgbUncompressed", "SC_rgb_jpeg_dcmd.dcm", Row::Compare, "dcm2pnm", 0, 0, ""},
    {"RgbJpegNoColourTransform", "SC_jpeg_no_color_transform.dcm", Row::Compare, "dcmj2pnm", 0, 0, ""},
    {"RgbJpegNoColourTransform2", "SC_jpeg_no_color_transform_2.dcm", Row::Compare, "dcmj2pnm", 0, 0, ""},
    {"RgbJpegDcmtk", "SC_rgb_dcmtk_+eb+cr.dcm", Row::Compare, "dcmj2pnm", 0, 0, ""},
    {"RgbJpegApp14", "SC_rgb_jpeg_app14_dcmd.dcm", Row::Compare, "dcmj2pnm", 0, 0, ""},
    {"RgbJpegLossless", "SC_rgb_jpeg_gdcm.dcm", Row::Compare, "dcmj2pnm", 0, 0, ""},
    {"RgbJpegLossy", "SC_rgb_jpeg_lossy_gdcm.dcm", Row::Compare, "dcmj2pnm", 0, 0, ""},
    {"RgbRle", "SC_rgb_rle.dcm", Row::Compare, "dcm2pnm", 0, 0, ""},
    {"RgbRleTwoFrames", "SC_rgb_rle_2frame.dcm", Row::Compare, "dcm2pnm", 0, 0, ""},
    // DCMTK (3.6.7 as packaged) has no JPEG 2000 decoder.
    {"J2kCt", "693_J2KI.dcm", Row::DcmtkCannot, "dcmj2pnm", 0, 0, "JPEG 2000 (DCMTK has no decoder)"},
    {"J2kPixelRepMismatch", "J2K_pixelrep_mismatch.dcm", Row::DcmtkCannot, "dcmj2pnm", 0, 0, "JPEG 2000"},
    {"J2kNm", "JPEG2000.dcm", Row::DcmtkCannot, "dcmj2pnm", 0, 0, "JPEG 2000"},
    {"J2kEmbeddedDelimiter", "JPEG2000-embedded-sequence-delimiter.dcm", Row::DcmtkCannot, "dcmj2pnm", 0, 0, "JPEG 2000"},
    {"J2kMrLossless", "MR_small_jp2klossless.dcm", Row::DcmtkCannot, "dcmj2pnm", 0, 0, "JPEG 2000"},
    {"J2kRgb", "SC_rgb_gdcm_KY.dcm", Row::DcmtkCannot, "dcmj2pnm", 0, 0, "JPEG 2000"},
    {"J2kYbrRct", "GDCMJ2K_TextGBR.dcm", Row::DcmtkCannot, "dcmj2pnm", 0, 0, "JPEG 2000"},
    {"MrTruncated", "MR_truncated.dcm", Row::DcmtkCannot, "dcm2pnm", 0, 0, "pixel data runs past the end of the file"},
    {"RgbJpegBroken", "SC_rgb_jpeg.dcm", Row::DcmtkCannot, "dcmj2pnm", 0, 0, "an element runs past the end of the file"},
    // DCMTK renders these; the image classes refuse them (bits allocated above
    // 16, a high bit of 0, YBR photometric interpretations, colour above 8 bits).
    {"RtDose32Bit", "rtdose_1frame.dcm", Row::Refused, "dcm2pnm", 0, 0, "32-bit grey pixels are not supported"},
    {"RtDose32BitFrames", "rtdose.dcm", Row::Refused, "dcm2pnm", 0, 0, "32-bit grey pixels are not supported"},
    {"RtDoseBadVr", "badVR.dcm", Row::Refused, "dcm2pnm", 0, 0, "32-bit grey pixels are not supported"},
    {"Segmentation1Bit", "liver_1frame.dcm", Row::Refused, "dcm2pnm", 0, 0, "high bit"},
    {"Segmentation1BitBigEndian", "liver_expb_1frame.dcm", Row::Refused, "dcm2pnm", 0, 0, "high bit"},
    {"YbrFull422", "SC_ybr_full_422_uncompressed.dcm", Row::Refused, "dcm2pnm", 0, 0, "YBR_FULL_422"},
    {"YbrJpeg", "SC_rgb_jpeg_dcmtk.dcm", Row::Refused, "dcmj2pnm", 0, 0, "photometric interpretation"},
    {"YbrJpegOdd", "SC_rgb_small_odd_jpeg.dcm", Row::Refused, "dcmj2pnm", 0, 0, "photometric interpretation"},
    {"Rgb16BitRle", "SC_rgb_rle_16bit.dcm", Row::Refused, "dcm2pnm", 0, 0, "16-bit colour"},
    {"Deflated", "image_dfl.dcm", Row::Refused, "dcm2pnm", 0, 0, "unsupported transfer syntax"},
    // Explicit VR little endian without meta header: DCMTK reads it when told
    // (-f -te); the reader's guess takes it for implicit VR and fails clearly.
    {"NoMetaHeader", "no_meta.dcm", Row::Refused, "dcm2pnm -f -te", 1031, -71, "no meta header"},
    // Fixtures written below (Fixture()).
    {"FixtureSignedCt", "fixture:signed-ct", Row::Compare, "dcm2pnm", 2001, -400, ""},
    {"FixtureSignedTwelveBits", "fixture:signed-12", Row::Compare, "dcm2pnm", 1601, -300, ""},
    {"FixtureSixteenBitMr", "fixture:mr-16", Row::Compare, "dcm2pnm", 32769, 26000, ""},
    {"FixtureMrSlope", "fixture:mr-slope", Row::Compare, "dcm2pnm", 7719, 6186, ""},
    {"FixtureSignedMonochrome1", "fixture:signed-mono1", Row::Compare, "dcm2pnm", 3001, -600, ""},
};

void AddText(DicomDataSet& ds, uint16_t group, uint16_t element, uint16_t vrCode, const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  if (bytes.size() % 2) bytes.push_back(vrCode == vr::UI ? 0 : ' ');
  ds.AddElement(DicomElement::FromBytes(group, element, vrCode, bytes));
}

void AddUShort(DicomDataSet& ds, uint16_t group, uint16_t element, int value) {
  const std::vector<uint8_t> bytes{static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  ds.AddElement(DicomElement::FromBytes(group, element, vr::US, bytes));
}

// 61 x 40 (rows padded on our side), values from `low` to `high` over the
// picture with a fine pattern, stored in `bitsStored` bits (two's complement
// when signed, without sign extension above the stored bits).
bool WriteFixture(const std::string& name, const std::string& path) {
  struct Fixture {
    const char* name;
    const char* modality;
    const char* photometric;
    int bitsStored, representation;
    const char* slope;
    const char* intercept;
    int low, high;
  };
  const Fixture fixtures[] = {
      {"signed-ct", "CT", "MONOCHROME2", 16, 1, "1", "0", -2000, 2000},
      {"signed-12", "CT", "MONOCHROME2", 12, 1, "1", "0", -2048, 2047},
      {"mr-16", "MR", "MONOCHROME2", 16, 0, nullptr, nullptr, 0, 65535},
      {"mr-slope", "MR", "MONOCHROME2", 12, 0, "3.77", "10", 0, 4095},
      {"signed-mono1", "CR", "MONOCHROME1", 16, 1, nullptr, nullptr, -3000, 3000},
  };
  const Fixture* fixture = nullptr;
  for (const Fixture& s : fixtures) {
    if (name == s.name) fixture = &s;
  }
  if (!fixture) return false;
  constexpr int kColumns = 61, kRows = 40;
  auto ds = std::make_unique<DicomDataSet>();
  AddText(*ds, 0x0008, 0x0016, vr::UI, "1.2.840.10008.5.1.4.1.1.7");
  AddText(*ds, 0x0008, 0x0018, vr::UI, "1.2.840.1978.7.99." + std::to_string(::getpid()));
  AddText(*ds, 0x0008, 0x0060, vr::CS, fixture->modality);
  AddUShort(*ds, 0x0028, 0x0002, 1);
  AddText(*ds, 0x0028, 0x0004, vr::CS, fixture->photometric);
  AddUShort(*ds, 0x0028, 0x0010, kRows);
  AddUShort(*ds, 0x0028, 0x0011, kColumns);
  AddUShort(*ds, 0x0028, 0x0100, 16);
  AddUShort(*ds, 0x0028, 0x0101, fixture->bitsStored);
  AddUShort(*ds, 0x0028, 0x0102, fixture->bitsStored - 1);
  AddUShort(*ds, 0x0028, 0x0103, fixture->representation);
  if (fixture->intercept) AddText(*ds, 0x0028, 0x1052, vr::DS, fixture->intercept);
  if (fixture->slope) AddText(*ds, 0x0028, 0x1053, vr::DS, fixture->slope);
  const uint32_t mask = (1u << fixture->bitsStored) - 1u;
  std::vector<uint8_t> pixels;
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kColumns; ++x) {
      const double t = (x + y * kColumns) / double(kColumns * kRows - 1);
      int value = fixture->low + static_cast<int>(std::lround(t * (fixture->high - fixture->low)));
      if ((x + y) % 7 == 0) value = (x % 2) ? fixture->high : fixture->low;
      const uint32_t word = static_cast<uint32_t>(value) & mask;
      pixels.push_back(static_cast<uint8_t>(word));
      pixels.push_back(static_cast<uint8_t>(word >> 8));
    }
  }
  ds->AddElement(DicomElement::FromBytes(0x7FE0, 0x0010, vr::OW, pixels));
  DicomError error;
  return WriteDicomFile(path, FileLayout::PartTenExplicit, std::move(ds), &error);
}

class Dcm2pnmAgreement : public testing::TestWithParam<AgreementCase> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tolmar-agreement-XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    m_folder = made;
  }
  void TearDown() override {
    if (!m_folder.empty()) fs::remove_all(m_folder);
  }
  std::string File(const std::string& name) const { return m_folder + "/" + name; }

  std::string m_folder;
};

TEST_P(Dcm2pnmAgreement, TolmarRenderAgreesWithDcmtk) {
  const AgreementCase& c = GetParam();
  std::string input = kPydicom + c.file;
  if (std::string(c.file).rfind("fixture:", 0) == 0) {
    input = File("fixture.dcm");
    ASSERT_TRUE(WriteFixture(std::string(c.file).substr(8), input)) << c.file;
  } else if (!fs::exists(input)) {
    TOLMAR_ORACLE_MISSING() << input << " is missing (python3-pydicom's test files)";
  }
  const std::string tool = std::string(c.dcmtk).substr(0, std::string(c.dcmtk).find(' '));
  if (!HaveTool(tool)) TOLMAR_ORACLE_MISSING() << tool << " (dcmtk) is not installed";

  const std::string window = c.width != 0 ? " --window " + std::to_string(c.width) + "," + std::to_string(c.centre) : "";
  const auto ours = RunTolmar("render '" + input + "' '" + File("ours.bmp") + "'" + window);
  const std::string dcmtkWindow =
      c.width != 0 ? " +Ww " + std::to_string(c.centre) + " " + std::to_string(c.width) : "";
  const auto theirs = RunCommand(std::string(c.dcmtk) + " --write-raw-pnm" + dcmtkWindow + " '" + input + "' '" +
                                 File("theirs.pnm") + "'");
  switch (c.row) {
    case Row::DcmtkCannot:
      EXPECT_NE(theirs.exitCode, 0) << "DCMTK renders " << c.file << " now: compare it";
      return;
    case Row::Refused:
      ASSERT_EQ(theirs.exitCode, 0) << theirs.err;
      EXPECT_EQ(ours.exitCode, 1) << ours.out << ours.err;
      EXPECT_NE(ours.err.find(c.reason), std::string::npos) << ours.err;
      return;
    case Row::Compare:
      break;
  }
  ASSERT_EQ(theirs.exitCode, 0) << theirs.err;
  ASSERT_EQ(ours.exitCode, 0) << ours.out << ours.err;
  Picture reference, rendered;
  ASSERT_TRUE(ReadPnm(File("theirs.pnm"), reference));
  ASSERT_TRUE(ReadBmp(File("ours.bmp"), rendered));
  ASSERT_EQ(rendered.channels, reference.channels);
  ASSERT_EQ(rendered.height, reference.height);
  // Our rows are padded to a multiple of 4 pixels; the padding is not compared.
  ASSERT_GE(rendered.width, reference.width);
  ASSERT_LT(rendered.width, reference.width + 4);
  double total = 0;
  int worst = 0;
  const int channels = reference.channels;
  for (int y = 0; y < reference.height; ++y) {
    for (int x = 0; x < reference.width * channels; ++x) {
      const int a = rendered.samples[static_cast<size_t>(y) * rendered.width * channels + x];
      const int b = reference.samples[static_cast<size_t>(y) * reference.width * channels + x];
      total += std::abs(a - b);
      worst = std::max(worst, std::abs(a - b));
    }
  }
  const double mean = total / (static_cast<double>(reference.width) * reference.height * channels);
  EXPECT_LE(mean, 2.0) << "worst " << worst;
}

INSTANTIATE_TEST_SUITE_P(PydicomAndFixtures, Dcm2pnmAgreement, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolmar
