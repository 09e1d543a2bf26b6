/*
 * Runs in-place passes over 16-bit stored values. Each public function lets an AVX2 kernel handle
 * the longest prefix that is a multiple of 32 values when the processor supports it, then finishes
 * the rest, or everything, with a scalar loop that computes the same result per value.
 */
#include "StoredValueKernels.h"


#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TOLMAR_STORED_VALUES_X86 1
#endif

namespace tolmar {

namespace {

#ifdef TOLMAR_STORED_VALUES_X86

bool HasAvx2() {
  // Queried once; the function-local static is initialised once even with several threads.
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// 32 values per step; returns how many were done.
__attribute__((target("avx2"))) size_t ClearNegativeAndMaskAvx2(uint16_t* values, size_t count,
                                                                uint16_t mask) {
  // The signed 16-bit maximum against zero turns negative lanes into 0, and 0 AND mask stays 0,
  // matching the scalar branch.
  const __m256i bits = _mm256_set1_epi16(static_cast<short>(mask));
  const __m256i zero = _mm256_setzero_si256();
  size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    // Two unaligned 256-bit registers per step cover 32 values.
    auto* at = reinterpret_cast<__m256i*>(values + i);
    const __m256i a = _mm256_loadu_si256(at);
    const __m256i b = _mm256_loadu_si256(at + 1);
    _mm256_storeu_si256(at, _mm256_and_si256(_mm256_max_epi16(a, zero), bits));
    _mm256_storeu_si256(at + 1, _mm256_and_si256(_mm256_max_epi16(b, zero), bits));
  }
  return i;
}

__attribute__((target("avx2"))) size_t MaskAndFlipAvx2(uint16_t* values, size_t count,
                                                       uint16_t mask, uint16_t flip) {
  const __m256i bits = _mm256_set1_epi16(static_cast<short>(mask));
  const __m256i sign = _mm256_set1_epi16(static_cast<short>(flip));
  size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    auto* at = reinterpret_cast<__m256i*>(values + i);
    const __m256i a = _mm256_loadu_si256(at);
    const __m256i b = _mm256_loadu_si256(at + 1);
    _mm256_storeu_si256(at, _mm256_xor_si256(_mm256_and_si256(a, bits), sign));
    _mm256_storeu_si256(at + 1, _mm256_xor_si256(_mm256_and_si256(b, bits), sign));
  }
  return i;
}

#endif  // TOLMAR_STORED_VALUES_X86

}  // namespace

void ClearNegativeAndMask(uint16_t* values, size_t count, uint16_t mask) {
  size_t i = 0;
#ifdef TOLMAR_STORED_VALUES_X86
  if (HasAvx2()) i = ClearNegativeAndMaskAvx2(values, count, mask);
#endif
  for (; i < count; ++i) {
    // 0x8001 is negative as int16 and becomes 0; 0x0FFF with mask 0x0FFF stays 0x0FFF.
    values[i] = static_cast<int16_t>(values[i]) < 0 ? 0 : static_cast<uint16_t>(values[i] & mask);
  }
}

void MaskAndFlip(uint16_t* values, size_t count, uint16_t mask, uint16_t flip) {
  size_t i = 0;
#ifdef TOLMAR_STORED_VALUES_X86
  if (HasAvx2()) i = MaskAndFlipAvx2(values, count, mask, flip);
#endif
  // Mask 0x0FFF and flip 0x0800 turn 0x0123 into 0x0923.
  for (; i < count; ++i) values[i] = static_cast<uint16_t>((values[i] & mask) ^ flip);
}

}  // namespace tolmar
