#pragma once

#include <cstddef>
#include <cstdint>

namespace tolmar {

// Whole-frame passes over 16-bit stored values, run while a series loads (every
// pixel of every slice). They use AVX2 when the processor has it and plain
// loops otherwise; both give the same values.

// Values negative as 16-bit two's complement become 0; the others keep the
// bits of `mask`.
void ClearNegativeAndMask(uint16_t* values, size_t count, uint16_t mask);

// Each value becomes (value & mask) ^ flip.
void MaskAndFlip(uint16_t* values, size_t count, uint16_t mask, uint16_t flip);

}  // namespace tolmar
