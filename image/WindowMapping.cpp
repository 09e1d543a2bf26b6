#include "WindowMapping.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TOLMAR_WINDOW_MAPPING_X86 1
#endif

namespace tolmar {

namespace {

// Eight lookups gathered into one 64-bit store: the lookups are independent
// and the single store halves the work of the byte-at-a-time loop.
template <class Pixel>
void MapByTable(const Pixel* source, uint8_t* target, size_t count, const uint8_t* table) {
  size_t x = 0;
  for (; x + 8 <= count; x += 8) {
    const uint64_t packed =
        uint64_t{table[source[x]]} | (uint64_t{table[source[x + 1]]} << 8) |
        (uint64_t{table[source[x + 2]]} << 16) | (uint64_t{table[source[x + 3]]} << 24) |
        (uint64_t{table[source[x + 4]]} << 32) | (uint64_t{table[source[x + 5]]} << 40) |
        (uint64_t{table[source[x + 6]]} << 48) | (uint64_t{table[source[x + 7]]} << 56);
    std::memcpy(target + x, &packed, sizeof packed);
  }
  for (; x < count; ++x) target[x] = table[source[x]];
}

#ifdef TOLMAR_WINDOW_MAPPING_X86

// The grey level of a stored value s, computed from the ramp:
//   s >= hi      -> 255
//   otherwise    -> clamp(128 + trunc(256 (s - c) / w), 0, 255).
// Below the window the second line gives 0 by itself (s - c <= -(W/2) - 1 with
// W the odd width), so only the top edge needs a test; `hi` may lie below the
// ramp's own top when the window reaches past the table size.
// In 16-bit lanes: d = s - c saturated to 16 bits (the sign is what matters
// far from the centre) and a = min(|d|, A) with A = W/2 + 1, which changes no
// result (at distance A the level is already 0 below and white above) and
// keeps a <= 16385. With x = a << t (t the largest shift keeping A << t below
// 2^16) and M = ceil(2^(24-t) / w), the estimate floor(x M / 2^16) exceeds
// q = floor(256 a / w) by at most x (M - 2^(24-t)/w) / 2^16 < 1, so it is q or
// q + 1; the remainder 256 a - estimate * w lies in [-w, w), which for
// w <= 32768 is exact modulo 2^16, and a negative remainder takes the 1 off.
// trunc of the signed quotient is sign(d) * q; packing with unsigned
// saturation clamps to 0..255.
struct RampVectors {
  __m256i centreBiased, reach, width, magic, topBiased, bias, mid;
  __m128i shift;
};

__attribute__((target("avx2"))) inline RampVectors MakeRampVectors(
    const WindowMapping::RampConstants& k) {
#define TOLMAR_WORD(v) _mm256_set1_epi16(static_cast<short>(v))
  return RampVectors{TOLMAR_WORD(k.centre ^ 0x8000),
                     TOLMAR_WORD(k.reach),
                     TOLMAR_WORD(k.width),
                     TOLMAR_WORD(k.magic),
                     TOLMAR_WORD(k.highMinus1 ^ 0x8000),
                     TOLMAR_WORD(0x8000),
                     TOLMAR_WORD(128),
                     _mm_cvtsi32_si128(k.shift)};
#undef TOLMAR_WORD
}

// Sixteen levels (16-bit lanes) and the mask of the white ones.
__attribute__((target("avx2"))) inline __m256i RampLevels16(__m256i s, const RampVectors& k,
                                                            __m256i& white) {
  const __m256i biased = _mm256_xor_si256(s, k.bias);
  const __m256i d = _mm256_subs_epi16(biased, k.centreBiased);
  const __m256i a = _mm256_min_epu16(_mm256_abs_epi16(d), k.reach);
  __m256i q = _mm256_mulhi_epu16(_mm256_sll_epi16(a, k.shift), k.magic);
  const __m256i remainder =
      _mm256_sub_epi16(_mm256_slli_epi16(a, 8), _mm256_mullo_epi16(q, k.width));
  q = _mm256_add_epi16(q, _mm256_srai_epi16(remainder, 15));
  white = _mm256_cmpgt_epi16(biased, k.topBiased);
  return _mm256_add_epi16(_mm256_sign_epi16(q, d), k.mid);
}

__attribute__((target("avx2"))) void MapByRampAvx2(const uint16_t* source, uint8_t* target,
                                                   size_t count,
                                                   const WindowMapping::RampConstants& constants,
                                                   const uint8_t* table) {
  const RampVectors k = MakeRampVectors(constants);
  size_t x = 0;
  for (; x + 32 <= count; x += 32) {
    __m256i white0, white1;
    const __m256i low =
        RampLevels16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + x)), k, white0);
    const __m256i high = RampLevels16(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + x + 16)), k, white1);
    // packus clamps the levels to 0..255; the white masks pack to 0xFF bytes.
    __m256i levels =
        _mm256_or_si256(_mm256_packus_epi16(low, high), _mm256_packs_epi16(white0, white1));
    levels = _mm256_permute4x64_epi64(levels, 0xD8);  // undo the per-lane packing order
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + x), levels);
  }
  MapByTable(source + x, target + x, count - x, table);
}

// The same in 32 lanes, with mask registers for the sign and the white values.
__attribute__((target("avx512bw"))) inline __m512i RampLevels32(__m512i s, __m512i centreBiased,
                                                                __m512i reach, __m512i width,
                                                                __m512i magic, __m512i topValue,
                                                                __m512i bias, __m512i mid,
                                                                __m128i shift) {
  const __m512i d = _mm512_subs_epi16(_mm512_xor_si512(s, bias), centreBiased);
  const __m512i a = _mm512_min_epu16(_mm512_abs_epi16(d), reach);
  __m512i q = _mm512_mulhi_epu16(_mm512_sll_epi16(a, shift), magic);
  const __m512i remainder = _mm512_sub_epi16(_mm512_slli_epi16(a, 8), _mm512_mullo_epi16(q, width));
  q = _mm512_add_epi16(q, _mm512_srai_epi16(remainder, 15));
  __m512i levels = _mm512_mask_sub_epi16(_mm512_add_epi16(q, mid), _mm512_movepi16_mask(d), mid, q);
  return _mm512_mask_mov_epi16(levels, _mm512_cmpgt_epu16_mask(s, topValue),
                               _mm512_set1_epi16(255));
}

__attribute__((target("avx512bw"))) void MapByRampAvx512(const uint16_t* source, uint8_t* target,
                                                         size_t count,
                                                         const WindowMapping::RampConstants& k,
                                                         const uint8_t* table) {
#define TOLMAR_WORD(v) _mm512_set1_epi16(static_cast<short>(v))
  const __m512i centreBiased = TOLMAR_WORD(k.centre ^ 0x8000), reach = TOLMAR_WORD(k.reach),
                width = TOLMAR_WORD(k.width), magic = TOLMAR_WORD(k.magic),
                topValue = TOLMAR_WORD(k.highMinus1), bias = TOLMAR_WORD(0x8000),
                mid = TOLMAR_WORD(128);
#undef TOLMAR_WORD
  const __m128i shift = _mm_cvtsi32_si128(k.shift);
  const __m512i order = _mm512_set_epi64(7, 5, 3, 1, 6, 4, 2, 0);
  size_t x = 0;
  for (; x + 64 <= count; x += 64) {
    const __m512i low = RampLevels32(_mm512_loadu_si512(source + x), centreBiased, reach, width,
                                     magic, topValue, bias, mid, shift);
    const __m512i high = RampLevels32(_mm512_loadu_si512(source + x + 32), centreBiased, reach,
                                      width, magic, topValue, bias, mid, shift);
    // packus works within 128-bit lanes; the permutation puts the 8-byte
    // groups back in order.
    const __m512i levels =
        _mm512_maskz_permutexvar_epi64(0xFF, order, _mm512_packus_epi16(low, high));
    _mm512_storeu_si512(target + x, levels);
  }
  if (x < count) MapByRampAvx2(source + x, target + x, count - x, k, table);
}

#endif  // TOLMAR_WINDOW_MAPPING_X86

}  // namespace

WindowMapping::WindowMapping(const WindowLookupTable& table, Limit limit) : m_table(table) {
#ifdef TOLMAR_WINDOW_MAPPING_X86
  static const bool avx2 = __builtin_cpu_supports("avx2");
  static const bool avx512 = avx2 && __builtin_cpu_supports("avx512bw");
  const WindowRamp& r = table.Ramp();
  const bool usable = limit != Limit::Table && avx2 && table.Capacity() >= 65536 && r.width >= 1 &&
                      r.width <= 32768 && r.centre >= 0 && r.centre <= 65535 && r.hi >= 1 &&
                      r.hi <= 65536;
  if (!usable) return;
  const int oddWidth = r.width % 2 == 0 ? r.width + 1 : r.width;
  const int reach = oddWidth / 2 + 1;
  int shift = 0;
  while ((reach << (shift + 1)) <= 65535) ++shift;
  const int64_t magic = ((int64_t{1} << (24 - shift)) + r.width - 1) / r.width;
  if (magic > 65535) return;
  m_constants.centre = static_cast<uint16_t>(r.centre);
  m_constants.reach = static_cast<uint16_t>(reach);
  m_constants.width = static_cast<uint16_t>(r.width);
  m_constants.magic = static_cast<uint16_t>(magic);
  m_constants.highMinus1 = static_cast<uint16_t>(r.hi - 1);
  m_constants.shift = shift;
  m_path = avx512 && limit == Limit::Best ? Path::RampAvx512 : Path::RampAvx2;
#else
  (void)limit;
#endif
}

void WindowMapping::Map(const uint16_t* source, uint8_t* target, size_t count) const {
#ifdef TOLMAR_WINDOW_MAPPING_X86
  if (m_path == Path::RampAvx512) {
    MapByRampAvx512(source, target, count, m_constants, m_table.Data());
    return;
  }
  if (m_path == Path::RampAvx2) {
    MapByRampAvx2(source, target, count, m_constants, m_table.Data());
    return;
  }
#endif
  MapByTable(source, target, count, m_table.Data());
}

void WindowMapping::Map(const uint8_t* source, uint8_t* target, size_t count) const {
  MapByTable(source, target, count, m_table.Data());
}

}  // namespace tolmar
