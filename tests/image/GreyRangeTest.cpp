// Grey images beyond the suite's own 12-bit data: more than 12 bits stored,
// signed values, a rescale slope that is not 1 (window width and CT remapping),
// MONOCHROME1 and the modality table on such data. Expected grey levels are
// worked out by hand from the window rule: w odd, lo = c - w/2, hi = c + w/2,
// entry ((v - c) x 256) / w + 128 truncated toward zero, 0 below lo, 255 from hi.
#include <gtest/gtest.h>

#include <cmath>

#include "ImageTestData.h"
#include "image/CellPainter.h"
#include "image/GreyImage16.h"
#include "image/ImageFactory.h"

namespace tolmar {
namespace {

using test::ImageDataSet;

std::unique_ptr<DicomImage> Build(ImageDataSet& data, ImageSettings settings = {}) {
  std::string reason;
  auto image = BuildImage("range.dcm", data.Get(), 2, settings, reason);
  EXPECT_NE(image, nullptr) << reason;
  return image;
}

std::vector<uint16_t> Words(const std::vector<int>& values) {
  std::vector<uint16_t> words;
  for (const int v : values) words.push_back(static_cast<uint16_t>(v));
  return words;
}

// The displayed grey level (palette applied) of every pixel of row 0.
std::vector<int> Displayed(DicomImage& image, size_t count) {
  std::vector<int> levels;
  const DibBitmap* bitmap = image.RenderedBitmap();
  if (!bitmap) return levels;
  for (size_t x = 0; x < count; ++x) levels.push_back(bitmap->Palette()[bitmap->Row(0)[x]].red);
  return levels;
}

struct RangeCase {
  const char* name;
  const char* modality;
  const char* photometric;
  int bitsStored;
  int pixelRepresentation;
  const char* slope;      // null: absent
  const char* intercept;  // null: absent
  std::vector<int> values;  // the file's values (signed ones as negative numbers)
  double width, centre;     // set in modality units
  std::vector<int> expected;
  std::vector<int> words = {};  // the pixel words when they are not the values themselves
};

class GreyRange : public testing::TestWithParam<RangeCase> {};

// Every value keeps its modality value exactly through the stored frame, and
// the window set in modality units shows it as the rule says.
TEST_P(GreyRange, ShowsEveryValueByTheWindowRule) {
  const RangeCase& c = GetParam();
  ImageDataSet d;
  d.Grey(1, static_cast<int>(c.values.size()), 16, c.bitsStored, c.bitsStored - 1, c.photometric);
  d.Text(0x0008, 0x0060, vr::CS, c.modality).UShort(0x0028, 0x0103, static_cast<uint16_t>(c.pixelRepresentation));
  if (c.slope) d.Text(0x0028, 0x1053, vr::DS, c.slope);
  if (c.intercept) d.Text(0x0028, 0x1052, vr::DS, c.intercept);
  d.Pixels16(Words(c.words.empty() ? c.values : c.words));
  auto image = Build(d);
  auto* grey = dynamic_cast<GreyImage16*>(image.get());
  ASSERT_NE(grey, nullptr);
  const double slope = c.slope ? std::atof(c.slope) : 1.0;
  const double intercept = c.intercept ? std::atof(c.intercept) : 0.0;
  for (size_t x = 0; x < c.values.size(); ++x) {
    const int stored = grey->GetPixel(static_cast<int>(x), 0);
    const double modality = c.values[x] * slope + intercept;
    EXPECT_NEAR(grey->ToModality(stored), modality, 1e-9) << "pixel " << x;
    EXPECT_NEAR(stored * grey->Slope() + grey->Intercept(), modality, 1e-9) << "pixel " << x;
    EXPECT_NEAR(grey->ToStored(grey->ToModality(stored)), stored, 1e-9) << "pixel " << x;
    EXPECT_LT(stored, grey->LookupTableSize()) << "pixel " << x;
  }
  ASSERT_TRUE(grey->SetWindow(c.width, c.centre));
  double width = 0, centre = 0;
  grey->GetWindow(width, centre);
  EXPECT_NEAR(width, c.width, std::fabs(slope) / 2) << "the width comes back in modality units";
  EXPECT_NEAR(centre, c.centre, std::fabs(slope) / 2);
  EXPECT_EQ(Displayed(*image, c.values.size()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GreyRange,
    testing::Values(
        // Window 101 / -960: lo -1010, hi -910; air below -1000 HU keeps its value.
        RangeCase{"SignedCtWithInterceptZero", "CT", "MONOCHROME2", 16, 1, "1", "0",
                  {-2000, -1011, -1010, -1000, -960, -911, -910, 0}, 101, -960,
                  {0, 0, 2, 27, 128, 252, 255, 255}},
        // 12-bit two's complement without sign extension, one with an overlay bit
        // above the stored bits: -1000 is 0x0C18, -2048 is 0x0800.
        RangeCase{"SignedTwelveBitsNotExtended", "CT", "MONOCHROME2", 12, 1, "1", "0",
                  {-1000, -1000, -2048, 2047, 40}, 5, 40, {0, 0, 0, 255, 128},
                  {0x0C18, 0x1C18, 0x0800, 0x07FF, 40}},
        // 16-bit MR, window 20001 / 20000: lo 10000, hi 30000.
        RangeCase{"SixteenBitMr", "MR", "MONOCHROME2", 16, 0, nullptr, nullptr,
                  {0, 4096, 10000, 12345, 15000, 20000, 25000, 29999, 30000, 40000, 65535}, 20001, 20000,
                  {0, 0, 1, 31, 65, 128, 191, 255, 255, 255, 255}},
        // 14 bits stored with overlay bits 14 and 15 set on two pixels; window 1001 / 9000.
        RangeCase{"FourteenBitsWithOverlayBits", "MR", "MONOCHROME2", 14, 0, nullptr, nullptr,
                  {9000, 9000, 8600, 16383}, 1001, 9000, {128, 128, 26, 255},
                  {9000, 0x4000 | 9000, 0x8000 | 8600, 16383}},
        // Slope 3.77, intercept 10: window 757.77 / 1001.51 is 201 / 263 stored,
        // lo 163, hi 363.
        RangeCase{"MrWithSlope", "MR", "MONOCHROME2", 12, 0, "3.77", "10",
                  {162, 163, 200, 263, 300, 362, 363}, 757.77, 1001.51, {0, 1, 48, 128, 175, 254, 255}},
        // Signed MONOCHROME1: window 5 / -1 (lo -3, hi 1), then complemented.
        RangeCase{"SignedMonochrome1", "CR", "MONOCHROME1", 16, 1, nullptr, nullptr,
                  {-4, -3, -2, -1, 0, 1}, 5, -1, {255, 229, 178, 127, 76, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// A 16-bit MR window in the file (slope 3.77) opens at the file's width, not
// 3.77 times it, and the overlay text prints it back in modality units.
TEST(GreyRangeWindow, FileWindowAndTextFollowTheSlope) {
  ImageDataSet d;
  d.Grey(1, 4, 16, 12, 11).Text(0x0008, 0x0060, vr::CS, "MR");
  d.Text(0x0028, 0x1053, vr::DS, "3.77").Text(0x0028, 0x1052, vr::DS, "10");
  d.Text(0x0028, 0x1050, vr::DS, "1000").Text(0x0028, 0x1051, vr::DS, "757.77");
  d.Pixels16({163, 200, 300, 362});
  auto image = Build(d);
  auto* grey = dynamic_cast<GreyImage16*>(image.get());
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey->Width(), 201);   // 757.77 / 3.77
  EXPECT_EQ(grey->Centre(), 263);  // (1000 - 10) / 3.77 = 262.6
  EXPECT_EQ(Displayed(*image, 4), (std::vector<int>{1, 48, 175, 254}));
  // 201 x 3.77 = 757.77 and 263 x 3.77 + 10 = 1001.51.
  EXPECT_EQ(WindowText(*image), "W:758 L:1002");
  // Set in modality units: 377 / 3.77 = 100; a negative width is stored units.
  grey->SetWindow(377, 500);
  EXPECT_EQ(grey->Width(), 100);
  EXPECT_EQ(grey->Centre(), 130);  // 490 / 3.77 = 129.97
  grey->SetWindow(-301, 500);
  EXPECT_EQ(grey->Width(), 301);
  EXPECT_EQ(grey->Centre(), 500);
  // From a region: mean 256 of 163, 200, 300, 362 (stored), spread min(106, 93).
  ASSERT_TRUE(grey->WindowFromRegion({0, 0, 4, 1}));
  EXPECT_EQ(grey->Width(), 186);
  EXPECT_EQ(grey->Centre(), 256);
  double width = 0, centre = 0;
  grey->GetWindow(width, centre);
  EXPECT_NEAR(width, 186 * 3.77, 1e-9);
  EXPECT_NEAR(centre, 256 * 3.77 + 10, 1e-9);
}

// A signed CT's default window from the file and the readout of its values.
TEST(GreyRangeWindow, SignedDefaultWindowAndReadout) {
  ImageDataSet d;
  d.Grey(1, 4, 16, 16, 15).Text(0x0008, 0x0060, vr::CS, "CT").UShort(0x0028, 0x0103, 1);
  d.Text(0x0028, 0x1052, vr::DS, "-1024").Text(0x0028, 0x1050, vr::DS, "40").Text(0x0028, 0x1051, vr::DS, "400");
  d.Pixels16(Words({-2000, 0, 1064, 30000}));
  auto image = Build(d);
  auto* grey = dynamic_cast<GreyImage16*>(image.get());
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey->Centre(), 1064 + 32768);
  EXPECT_EQ(grey->Width(), 400);
  double width = 0, centre = 0;
  grey->GetWindow(width, centre);
  EXPECT_EQ(width, 400);
  EXPECT_EQ(centre, 40);
  EXPECT_EQ(grey->ReadoutValue(grey->GetPixel(0, 0)), -2000);
  EXPECT_EQ(grey->ReadoutValue(grey->GetPixel(3, 0)), 30000);
  EXPECT_EQ(grey->ToModality(grey->GetPixel(0, 0)), -3024);
  // Window 400 / 40 HU: lo -160 HU (864 stored), hi 240 HU; 0 and 1064 stored
  // are -1024 HU (black) and 40 HU (the centre).
  EXPECT_EQ(Displayed(*image, 4), (std::vector<int>{0, 0, 128, 255}));
}

// CT remapping converts the intercept with the slope: slope 2 and intercept
// -500 put -1000 HU at stored 0, so raw 0 (-500 HU) is stored as 250.
TEST(GreyRangeWindow, CtRemappingConvertsTheInterceptWithTheSlope) {
  struct Case {
    const char* intercept;
    int storedOfRawZero;
    double storedIntercept;
  };
  for (const Case& c : {Case{"-500", 250, -1000}, Case{"-499", 251, -1001}, Case{"0", 500, -1000}}) {
    SCOPED_TRACE(c.intercept);
    ImageDataSet d;
    d.Grey(1, 4, 16, 12, 11).Text(0x0008, 0x0060, vr::CS, "CT");
    d.Text(0x0028, 0x1053, vr::DS, "2").Text(0x0028, 0x1052, vr::DS, c.intercept);
    d.Pixels16({0, 250, 1000, 3000});
    auto image = Build(d);
    auto* grey = dynamic_cast<GreyImage16*>(image.get());
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->GetPixel(0, 0), c.storedOfRawZero);
    EXPECT_EQ(grey->Intercept(), c.storedIntercept);
    EXPECT_EQ(grey->Slope(), 2);
    const double intercept = std::atof(c.intercept);
    for (int x = 0; x < 4; ++x) {
      const int raw = std::vector<int>{0, 250, 1000, 3000}[static_cast<size_t>(x)];
      EXPECT_EQ(grey->ToModality(grey->GetPixel(x, 0)), 2.0 * raw + intercept) << raw;
      EXPECT_EQ(grey->GetPixel(x, 0) * grey->Slope() + grey->Intercept(), 2.0 * raw + intercept) << raw;
    }
  }
}

// "LoadLUT" on 16-bit data keeps table entries above 4095; on signed data the
// entries (unsigned) are taken as they are.
TEST(GreyRangeWindow, ModalityTableEntriesAbove4095AreKept) {
  for (const int representation : {0, 1}) {
    SCOPED_TRACE(representation);
    ImageDataSet d;
    d.Grey(1, 5, 16, 16, 15).Text(0x0008, 0x0060, vr::CS, "MR").UShort(0x0028, 0x0103, static_cast<uint16_t>(representation));
    d.Pixels16({0, 100, 101, 103, 200}).ModalityLut({4, 100, 16}, {5000, 6000, 7000, 60000});
    ImageSettings settings;
    settings.loadLut = true;
    auto image = Build(d, settings);
    ASSERT_NE(image, nullptr);
    std::vector<int> values;
    for (int x = 0; x < 5; ++x) values.push_back(image->GetPixel(x, 0));
    EXPECT_EQ(values, (std::vector<int>{5000, 5000, 6000, 60000, 60000}));
  }
}

// "Full16Bit" keeps the file's words as they are, signed or not.
TEST(GreyRangeWindow, Full16BitKeepsSignedWordsAsTheyAre) {
  ImageDataSet d;
  d.Grey(1, 4, 16, 16, 15).Text(0x0008, 0x0060, vr::CS, "MR").UShort(0x0028, 0x0103, 1);
  d.Pixels16(Words({-1, 0, 5, -32768}));
  ImageSettings settings;
  settings.full16Bit = true;
  auto image = Build(d, settings);
  auto* grey = dynamic_cast<GreyImage16*>(image.get());
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey->GetPixel(0, 0), 0xFFFF);
  EXPECT_EQ(grey->GetPixel(3, 0), 0x8000);
  EXPECT_EQ(grey->StoredOffset(), 0);
  EXPECT_EQ(grey->ToModality(5), 5);
}

// A header-only signed image: the default window follows the offset the first
// frame brings.
TEST(GreyRangeWindow, HeaderOnlySignedImageTakesItsWindowWithTheFirstFrame) {
  ImageDataSet d;
  d.Grey(1, 2, 16, 16, 15).Text(0x0008, 0x0060, vr::CS, "MR").UShort(0x0028, 0x0103, 1);
  d.Text(0x0028, 0x1050, vr::DS, "-100").Text(0x0028, 0x1051, vr::DS, "51");
  std::string reason;
  auto image = BuildImage("a.dcm", d.Get(), 2, {}, reason, true);
  ASSERT_NE(image, nullptr) << reason;
  const std::vector<uint8_t> frame{0x9C, 0xFF, 0x00, 0x00};  // -100, 0
  ASSERT_TRUE(image->AppendRawFrame(frame));
  auto* grey = dynamic_cast<GreyImage16*>(image.get());
  EXPECT_EQ(grey->Centre(), 32768 - 100);
  EXPECT_EQ(grey->GetPixel(0, 0), 32768 - 100);
  EXPECT_EQ(Displayed(*image, 2), (std::vector<int>{128, 255}));
}

}  // namespace
}  // namespace tolmar
