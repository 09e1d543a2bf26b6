// The whole-frame passes over stored values: every 16-bit value, at every
// position of a vector and in the rest of an odd-sized frame, against the rule
// worked out here.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "image/StoredValueKernels.h"

namespace tolmar {
namespace {

// All 65536 values, then 37 more so that the count is not a multiple of a
// vector and the last values go through the plain loop.
std::vector<uint16_t> EveryValue() {
  std::vector<uint16_t> values(65536 + 37);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<uint16_t>(i * 40503u);
  return values;
}

TEST(StoredValueKernels, NegativeValuesBecomeZeroAndOthersKeepTheMaskedBits) {
  struct Case {
    uint16_t mask;
  };
  for (const Case c : {Case{0x0FFF}, Case{0x3FFF}, Case{0xFFFF}}) {
    auto values = EveryValue();
    const auto before = values;
    ClearNegativeAndMask(values.data(), values.size(), c.mask);
    for (size_t i = 0; i < values.size(); ++i) {
      const int signedValue = before[i] >= 0x8000 ? int{before[i]} - 65536 : int{before[i]};
      const int expected = signedValue < 0 ? 0 : (signedValue % (int{c.mask} + 1));
      ASSERT_EQ(int{values[i]}, expected) << "value " << before[i] << ", mask " << c.mask;
    }
  }
  // Hand-worked: 12-bit CT with bits above the stored ones set.
  std::vector<uint16_t> ct{0x0400, 0xF400, 0x1FFF, 0x8000, 0x7FFF, 0x0000, 0xFFFF};
  ClearNegativeAndMask(ct.data(), ct.size(), 0x0FFF);
  EXPECT_EQ(ct, (std::vector<uint16_t>{0x0400, 0, 0x0FFF, 0, 0x0FFF, 0, 0}));
}

TEST(StoredValueKernels, MaskAndFlipKeepsTheStoredBitsAndTurnsTheSignBit) {
  struct Case {
    uint16_t mask, flip;
  };
  for (const Case c : {Case{0x0FFF, 0}, Case{0x0FFF, 0x0800}, Case{0x3FFF, 0x2000},
                       Case{0xFFFF, 0x8000}, Case{0x00FF, 0}}) {
    auto values = EveryValue();
    const auto before = values;
    MaskAndFlip(values.data(), values.size(), c.mask, c.flip);
    for (size_t i = 0; i < values.size(); ++i) {
      // Signed data of n bits: the n-bit two's complement value plus 2^(n-1).
      const int expected = c.flip == 0 ? before[i] % (c.mask + 1)
                                       : (before[i] + c.flip) % (c.mask + 1);
      ASSERT_EQ(int{values[i]}, expected) << "value " << before[i] << ", mask " << c.mask;
    }
  }
}

}  // namespace
}  // namespace tolmar
