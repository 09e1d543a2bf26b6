// The window mapping of a grey frame: every stored value of a 16-bit frame,
// mapped through a table of windows, against the window's grey level worked
// out here from its definition (0 below the window, 255 from its top edge, the
// ramp ((i - c) * 256) / w + 128 truncated toward zero in between, edges at the
// odd width's integer halves clamped to the table size).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "image/WindowLookupTable.h"
#include "image/WindowMapping.h"

namespace tolmar {
namespace {

// The grey level of stored value i, in 64-bit arithmetic with the truncation
// spelled out (no reliance on the sign rules of the division operator).
int ExpectedLevel(int64_t i, int64_t centre, int64_t width, int64_t size) {
  const int64_t odd = width % 2 == 0 ? width + 1 : width;
  const int64_t lo = std::clamp<int64_t>(centre - odd / 2, 0, size);
  const int64_t hi = std::clamp<int64_t>(centre + odd / 2, 0, size);
  if (i < lo) return 0;
  if (i >= hi) return 255;
  const int64_t numerator = (i - centre) * 256;
  const int64_t magnitude = (numerator < 0 ? -numerator : numerator) / width;  // floor of |n| / w
  const int64_t truncated = numerator < 0 ? -magnitude : magnitude;
  return static_cast<int>(std::clamp<int64_t>(truncated + 128, 0, 255));
}

struct WindowCase {
  const char* name;
  int centre;
  int width;
  int size;  // lookup table size: 2^bitsStored, or 65536 for the full range
};

class WindowMappingEveryValue : public testing::TestWithParam<WindowCase> {};

TEST_P(WindowMappingEveryValue, MapsEveryStoredValueToTheWindowsGreyLevel) {
  const WindowCase& c = GetParam();
  WindowLookupTable table;
  table.Build(c.centre, c.width, c.size, 65536);
  std::vector<uint16_t> values(65536);
  std::iota(values.begin(), values.end(), uint16_t{0});
  // Reversed as well, so that every position within a vector sees other values.
  std::vector<uint16_t> reversed(values.rbegin(), values.rend());
  std::vector<uint8_t> expected(65536);
  for (int i = 0; i < 65536; ++i)
    expected[static_cast<size_t>(i)] =
        static_cast<uint8_t>(ExpectedLevel(i, c.centre, c.width, c.size));

  for (const auto limit :
       {WindowMapping::Limit::Best, WindowMapping::Limit::Avx2, WindowMapping::Limit::Table}) {
    SCOPED_TRACE(limit == WindowMapping::Limit::Best   ? "best path"
                 : limit == WindowMapping::Limit::Avx2 ? "AVX2 at most"
                                                       : "table lookup");
    const WindowMapping mapping(table, limit);
#if defined(__x86_64__) || defined(__i386__)
    // On a processor with AVX2 every window up to 32768 wide is computed; a
    // dispatch that silently fell back to the table would pass unnoticed.
    const bool avx2 = __builtin_cpu_supports("avx2");
    const bool avx512 = avx2 && __builtin_cpu_supports("avx512bw");
    const bool computed = limit != WindowMapping::Limit::Table && avx2 && c.width <= 32768;
    auto expectedPath = WindowMapping::Path::Table;
    if (computed) {
      expectedPath = avx512 && limit == WindowMapping::Limit::Best ? WindowMapping::Path::RampAvx512
                                                                   : WindowMapping::Path::RampAvx2;
    }
    EXPECT_EQ(mapping.Path16(), expectedPath);
#endif
    std::vector<uint8_t> out(65536, 0x5A);
    mapping.Map(values.data(), out.data(), values.size());
    for (int i = 0; i < 65536; ++i) {
      ASSERT_EQ(int{out[static_cast<size_t>(i)]}, int{expected[static_cast<size_t>(i)]})
          << "stored value " << i;
    }
    mapping.Map(reversed.data(), out.data(), reversed.size());
    for (int i = 0; i < 65536; ++i) {
      ASSERT_EQ(int{out[static_cast<size_t>(i)]}, int{expected[static_cast<size_t>(65535 - i)]})
          << "stored value " << 65535 - i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowMappingEveryValue,
    testing::Values(
        // CT windows on 12-bit data (stored = HU + 1000 after remapping).
        WindowCase{"CtSoftTissue", 1040, 400, 4096}, WindowCase{"CtLungOddWidth", 400, 1501, 4096},
        WindowCase{"CtBone", 1700, 2000, 4096},
        // Widths around powers of two, where the shift and the reciprocal change.
        WindowCase{"Width255", 2000, 255, 4096}, WindowCase{"Width256", 2000, 256, 4096},
        WindowCase{"Width257", 2000, 257, 4096}, WindowCase{"Width4095", 30000, 4095, 65536},
        WindowCase{"Width4096", 30000, 4096, 65536}, WindowCase{"Width4097", 30000, 4097, 65536},
        WindowCase{"Width16383", 30000, 16383, 65536},
        WindowCase{"Width16384", 30000, 16384, 65536},
        // The narrowest windows: a step from black to white.
        WindowCase{"Width1", 500, 1, 4096}, WindowCase{"Width2", 500, 2, 4096},
        WindowCase{"Width3", 500, 3, 4096}, WindowCase{"Width7", 65535, 7, 65536},
        // Odd widths that do not divide 256.
        WindowCase{"Width3Of8Bit", 128, 3, 256}, WindowCase{"Width999", 33333, 999, 65536},
        WindowCase{"Width12345", 20000, 12345, 65536},
        // Edges clamped to the table: at 0, at the table size, beyond it.
        WindowCase{"ClampedAtZero", 10, 400, 4096}, WindowCase{"CentreZero", 0, 101, 4096},
        WindowCase{"ClampedAtTableSize", 4000, 400, 4096},
        WindowCase{"CentreAtTop", 4095, 4096, 4096},
        WindowCase{"BothEdgesClamped", 2048, 8191, 4096},
        WindowCase{"WindowAboveTable", 5000, 100, 4096}, WindowCase{"Identity8Bit", 128, 256, 256},
        WindowCase{"FullRange16Bit", 32768, 65536, 65536},
        WindowCase{"TopOfFullRange", 65535, 1000, 65536},
        // The widest window computed, and the first one looked up.
        WindowCase{"Width32767", 40000, 32767, 65536},
        WindowCase{"Width32768", 40000, 32768, 65536},
        WindowCase{"Width32768AtZero", 0, 32768, 65536},
        WindowCase{"Width32769", 40000, 32769, 65536},
        WindowCase{"Width50001", 25000, 50001, 65536}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowMapping, RowsOfAnyLengthAndOffsetMapLikeWholeOnes) {
  // The computed paths work in blocks of 32 or 64 values; the rest of a row, short
  // rows and rows starting at an odd address must agree with the definition.
  WindowLookupTable table;
  table.Build(1040, 401, 4096, 65536);
  std::vector<uint16_t> frame(1000);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint16_t>((i * 7919) % 5000);
  for (const auto limit : {WindowMapping::Limit::Best, WindowMapping::Limit::Avx2}) {
    const WindowMapping mapping(table, limit);
    for (const size_t offset : {size_t{0}, size_t{1}, size_t{3}, size_t{31}}) {
      for (const size_t count : {size_t{0}, size_t{1}, size_t{31}, size_t{32}, size_t{33},
                                 size_t{63}, size_t{64}, size_t{65}, size_t{95}, size_t{510}}) {
        std::vector<uint8_t> out(count + 2, 0x5A);
        mapping.Map(frame.data() + offset, out.data() + 1, count);
        EXPECT_EQ(out.front(), 0x5A);
        EXPECT_EQ(out.back(), 0x5A)
            << "wrote past the row: offset " << offset << ", count " << count;
        for (size_t i = 0; i < count; ++i) {
          ASSERT_EQ(int{out[i + 1]}, ExpectedLevel(frame[offset + i], 1040, 401, 4096))
              << offset << "+" << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tolmar
