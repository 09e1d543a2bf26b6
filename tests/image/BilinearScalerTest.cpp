// The interpolating scaler against the bilinear formula evaluated exactly in
// this file: u = x * sw / dw and v = y * sh / dh as fractions, neighbours read
// straight from the picture (0 outside it), the value floored.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "image/BilinearScaler.h"

namespace tolmar {
namespace {

struct Picture {
  int width, height, bpp;
  std::vector<uint8_t> bytes;
  int At(int64_t x, int64_t y, int c) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return bytes[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * bpp + c];
  }
  PictureView View() const { return PictureView{bytes.data(), width, height, width * bpp, bpp}; }
};

Picture Noise(int width, int height, int bpp, unsigned seed) {
  Picture p{width, height, bpp, std::vector<uint8_t>(static_cast<size_t>(width) * height * bpp)};
  std::mt19937 random(seed);
  for (auto& v : p.bytes) v = static_cast<uint8_t>(random());
  return p;
}

// fx = (x * sw mod dw) / dw, fy = (y * sh mod dh) / dh; with everything
// multiplied by dw * dh the formula becomes integer arithmetic and the floor an
// integer division of nonnegative numbers.
std::vector<uint8_t> Exact(const Picture& p, const ImageRect& s, int dw, int dh) {
  std::vector<uint8_t> out(static_cast<size_t>(dw) * dh * p.bpp);
  const int64_t sw = s.Width(), sh = s.Height();
  for (int64_t y = 0; y < dh; ++y) {
    const int64_t j = (y * sh) / dh, fyNum = y * sh - j * dh;
    for (int64_t x = 0; x < dw; ++x) {
      const int64_t i = (x * sw) / dw, fxNum = x * sw - i * dw;
      for (int c = 0; c < p.bpp; ++c) {
        const int64_t p00 = p.At(s.left + i, s.top + j, c),
                      p10 = p.At(s.left + i + 1, s.top + j, c);
        const int64_t p01 = p.At(s.left + i, s.top + j + 1, c),
                      p11 = p.At(s.left + i + 1, s.top + j + 1, c);
        const int64_t value = fyNum * (fxNum * p11 + (dw - fxNum) * p01) +
                              (dh - fyNum) * (fxNum * p10 + (dw - fxNum) * p00);
        out[(static_cast<size_t>(y) * dw + static_cast<size_t>(x)) * p.bpp + c] =
            static_cast<uint8_t>(value / (int64_t{dw} * dh));
      }
    }
  }
  return out;
}

struct ScaleCase {
  const char* name;
  int width, height;  // picture
  ImageRect source;
  int dw, dh;
};

class BilinearExact : public testing::TestWithParam<ScaleCase> {};

TEST_P(BilinearExact, EveryPixelEqualsTheExactFormula) {
  const ScaleCase& c = GetParam();
  for (const int bpp : {1, 3}) {
    SCOPED_TRACE(bpp == 1 ? "grey" : "colour");
    const Picture picture = Noise(c.width, c.height, bpp, static_cast<unsigned>(c.dw * 31 + c.dh));
    const auto expected = Exact(picture, c.source, c.dw, c.dh);
    BilinearScaler scaler;
    std::vector<uint8_t> fast, reference;
    ASSERT_TRUE(scaler.Scale(picture.View(), c.source, c.dw, c.dh, fast));
    ASSERT_TRUE(BilinearScaler::ScaleScalar(picture.View(), c.source, c.dw, c.dh, reference));
    ASSERT_EQ(fast.size(), expected.size());
    ASSERT_EQ(reference.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
      const size_t pixel = k / static_cast<size_t>(bpp);
      ASSERT_EQ(int{fast[k]}, int{expected[k]})
          << "fast path at x " << pixel % static_cast<size_t>(c.dw) << ", y "
          << pixel / static_cast<size_t>(c.dw) << ", channel " << k % bpp;
      ASSERT_EQ(int{reference[k]}, int{expected[k]}) << "reference at byte " << k;
    }
    // A second call with other sizes in between reuses the scratch buffers.
    std::vector<uint8_t> other;
    ASSERT_TRUE(scaler.Scale(picture.View(), {0, 0, 3, 2}, 7, 5, other));
    ASSERT_TRUE(scaler.Scale(picture.View(), c.source, c.dw, c.dh, fast));
    EXPECT_EQ(fast, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, BilinearExact,
    testing::Values(ScaleCase{"Doubled", 64, 48, {0, 0, 64, 48}, 128, 96},
                    ScaleCase{"OddSizesUp", 37, 29, {0, 0, 37, 29}, 101, 77},
                    ScaleCase{"CoprimeLarge", 127, 61, {0, 0, 127, 61}, 509, 251},
                    ScaleCase{"FitZoom195", 256, 256, {0, 0, 256, 256}, 496, 500},
                    ScaleCase{"PartOfThePicture", 50, 40, {3, 5, 20, 17}, 100, 76},
                    ScaleCase{"RectanglePastTheEdges", 37, 29, {-4, -4, 40, 33}, 97, 83},
                    ScaleCase{"Down", 120, 90, {0, 0, 120, 90}, 47, 31},
                    ScaleCase{"DownOneAxisUpTheOther", 90, 30, {0, 0, 90, 30}, 33, 71},
                    ScaleCase{"SinglePixel", 1, 1, {0, 0, 1, 1}, 5, 3},
                    ScaleCase{"OneColumnWide", 9, 9, {4, 0, 5, 9}, 3, 40},
                    ScaleCase{"SameSize", 21, 13, {0, 0, 21, 13}, 21, 13}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BilinearExactValues, FlatAreasKeepTheirLevelAndHandWorkedValues) {
  // A flat picture at 255 enlarged by 3 / 7: every value inside (where all four
  // neighbours are real) is exactly 255; rounding u = x * 3 / 7 in floating
  // point must not turn any of them into 254.
  Picture flat{9, 9, 1, std::vector<uint8_t>(81, 255)};
  BilinearScaler scaler;
  std::vector<uint8_t> out;
  ASSERT_TRUE(scaler.Scale(flat.View(), {0, 0, 9, 9}, 21, 21, out));
  for (int y = 0; y < 21; ++y) {
    for (int x = 0; x < 21; ++x) {
      if (x * 9 / 21 < 8 && y * 9 / 21 < 8)
        ASSERT_EQ(out[static_cast<size_t>(y * 21 + x)], 255) << x << "," << y;
    }
  }
  // Row 10, 20, 30: the rectangle holds the first two; its right neighbour 30
  // is real, below the image there is nothing (0).
  Picture row{3, 1, 1, {10, 20, 30}};
  ASSERT_TRUE(scaler.Scale(row.View(), {0, 0, 2, 1}, 4, 2, out));
  // Row 0: u = 0, .5, 1, 1.5 -> 10, 15, 20, 25. Row 1: v = .5 -> half of it, floored.
  EXPECT_EQ(out, (std::vector<uint8_t>{10, 15, 20, 25, 5, 7, 10, 12}));
  // Thirds: 0 and 255 side by side, tripled: 0, 85, 170, then 255.
  Picture pair{2, 1, 1, {0, 255}};
  ASSERT_TRUE(scaler.Scale(pair.View(), {0, 0, 2, 1}, 6, 1, out));
  EXPECT_EQ(out, (std::vector<uint8_t>{0, 85, 170, 255, 170, 85}));
}

TEST(BilinearExactValues, UnusableInputIsRefused) {
  Picture p{4, 4, 1, std::vector<uint8_t>(16, 1)};
  BilinearScaler scaler;
  std::vector<uint8_t> out;
  EXPECT_FALSE(scaler.Scale(p.View(), {0, 0, 0, 4}, 8, 8, out));
  EXPECT_FALSE(scaler.Scale(p.View(), {0, 0, 4, 4}, 0, 8, out));
  PictureView twoBytes = p.View();
  twoBytes.bytesPerPixel = 2;
  EXPECT_FALSE(scaler.Scale(twoBytes, {0, 0, 2, 4}, 8, 8, out));
  PictureView none = p.View();
  none.bits = nullptr;
  EXPECT_FALSE(BilinearScaler::ScaleScalar(none, {0, 0, 4, 4}, 8, 8, out));
}

}  // namespace
}  // namespace tolmar
