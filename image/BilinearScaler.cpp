#include "BilinearScaler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <numeric>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TOLMAR_BILINEAR_X86 1
#endif

namespace tolmar {

namespace {

constexpr int kMargin = 2;
// Bytes after the last scratch row, so that a 4-byte read at the last pixel's
// right neighbour stays inside the buffer.
constexpr size_t kScratchTail = 4;

// Copies the rectangle with a margin of real neighbours into `scratch`; 0 where
// the picture ends. Answers the scratch row length in bytes.
size_t FillScratch(const PictureView& p, const ImageRect& s, std::vector<uint8_t>& scratch) {
  const int bpp = p.bytesPerPixel;
  const int sw = s.Width() + 2 * kMargin, sh = s.Height() + 2 * kMargin;
  const size_t rowBytes = static_cast<size_t>(sw) * bpp;
  scratch.assign(rowBytes * static_cast<size_t>(sh) + kScratchTail, 0);
  const int x0 = s.left - kMargin, y0 = s.top - kMargin;
  const int left = std::max(x0, 0), right = std::min(x0 + sw, p.width);
  if (right <= left) return rowBytes;
  for (int y = std::max(y0, 0); y < std::min(y0 + sh, p.height); ++y) {
    const uint8_t* from = p.bits + static_cast<std::ptrdiff_t>(y) * p.stride +
                          static_cast<std::ptrdiff_t>(left) * bpp;
    uint8_t* to = scratch.data() + static_cast<size_t>(y - y0) * rowBytes +
                  static_cast<size_t>(left - x0) * bpp;
    std::memcpy(to, from, static_cast<size_t>(right - left) * bpp);
  }
  return rowBytes;
}

bool Usable(const PictureView& p, const ImageRect& s, int dw, int dh) {
  return p.bits && (p.bytesPerPixel == 1 || p.bytesPerPixel == 3) && !s.IsEmpty() && dw > 0 &&
         dh > 0 && dw <= 32768 && dh <= 32768;
}

// The fast path, in double precision. With the fractions reduced (u = x * SX /
// DX, v = y * SY / DY in lowest terms) the exact value is N / D with N an
// integer and D = DX * DY, so floor(N / D) = floor(N / D + 0.5 / D): the value
// is then at least 0.5 / D away from every integer. Each output value is
// computed as a0 * A + (a1 * B + 0.5 / D), with A = b0 * P(i, j) + b1 * P(i+1, j)
// (B likewise for row j + 1), b0 = (DX - rx) / DX, b1 = rx / DX, a0 and a1 the
// same for rows, all nonnegative: the rounding errors add up to less than
// 8 * 2^-53 relative to a value below 256, that is below 2^-42, far less than
// 0.5 / D for any D up to 32768^2 = 2^30. Truncating gives floor(N / D) exactly,
// with or without fused multiply-adds.
void AcrossScalar(const uint8_t* line, const int32_t* index, const double* w0, const double* w1,
                  int bpp, double* row, size_t n) {
  for (size_t k = 0; k < n; ++k) row[k] = w0[k] * line[index[k]] + w1[k] * line[index[k] + bpp];
}

void DownScalar(const double* a, const double* b, double a0, double a1, double half, uint8_t* out,
                size_t n) {
  for (size_t k = 0; k < n; ++k)
    out[k] = static_cast<uint8_t>(static_cast<int>(a0 * a[k] + (a1 * b[k] + half)));
}

#ifdef TOLMAR_BILINEAR_X86

bool HasAvx2Fma() {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return has;
}

// Eight columns at a time: one 32-bit gather brings each pixel with its right
// neighbour (bpp bytes further on); `n` is a multiple of 8 (the tables are padded).
template <int Bpp>
__attribute__((target("avx2,fma"))) void AcrossAvx2(const uint8_t* line, const int32_t* index,
                                                    const double* w0, const double* w1, double* row,
                                                    size_t n) {
  const __m256i low = _mm256_set1_epi32(0xFF);
  for (size_t k = 0; k < n; k += 8) {
    const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + k));
    const __m256i g = _mm256_i32gather_epi32(reinterpret_cast<const int*>(line), at, 1);
    const __m256i p0 = _mm256_and_si256(g, low);
    const __m256i p1 = _mm256_and_si256(_mm256_srli_epi32(g, 8 * Bpp), low);
    const __m256d p0a = _mm256_cvtepi32_pd(_mm256_castsi256_si128(p0));
    const __m256d p0b = _mm256_cvtepi32_pd(_mm256_extracti128_si256(p0, 1));
    const __m256d p1a = _mm256_cvtepi32_pd(_mm256_castsi256_si128(p1));
    const __m256d p1b = _mm256_cvtepi32_pd(_mm256_extracti128_si256(p1, 1));
    const __m256d ha =
        _mm256_fmadd_pd(_mm256_loadu_pd(w0 + k), p0a, _mm256_mul_pd(_mm256_loadu_pd(w1 + k), p1a));
    const __m256d hb = _mm256_fmadd_pd(_mm256_loadu_pd(w0 + k + 4), p0b,
                                       _mm256_mul_pd(_mm256_loadu_pd(w1 + k + 4), p1b));
    _mm256_storeu_pd(row + k, ha);
    _mm256_storeu_pd(row + k + 4, hb);
  }
}

__attribute__((target("avx2,fma"))) inline __m128i FourLevels(const double* a, const double* b,
                                                              __m256d a0, __m256d a1,
                                                              __m256d half) {
  return _mm256_cvttpd_epi32(
      _mm256_fmadd_pd(a0, _mm256_loadu_pd(a), _mm256_fmadd_pd(a1, _mm256_loadu_pd(b), half)));
}

// Sixteen output bytes at a time; the last partial block goes through a
// buffer so that nothing past `n` is written.
__attribute__((target("avx2,fma"))) void DownAvx2(const double* a, const double* b, double a0,
                                                  double a1, double half, uint8_t* out, size_t n) {
  const __m256d va0 = _mm256_set1_pd(a0), va1 = _mm256_set1_pd(a1), vhalf = _mm256_set1_pd(half);
  size_t k = 0;
  for (; k < n; k += 16) {
    const __m128i words0 = _mm_packus_epi32(FourLevels(a + k, b + k, va0, va1, vhalf),
                                            FourLevels(a + k + 4, b + k + 4, va0, va1, vhalf));
    const __m128i words1 = _mm_packus_epi32(FourLevels(a + k + 8, b + k + 8, va0, va1, vhalf),
                                            FourLevels(a + k + 12, b + k + 12, va0, va1, vhalf));
    const __m128i bytes = _mm_packus_epi16(words0, words1);
    if (k + 16 <= n) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), bytes);
    } else {
      alignas(16) uint8_t rest[16];
      _mm_store_si128(reinterpret_cast<__m128i*>(rest), bytes);
      std::memcpy(out + k, rest, n - k);
    }
  }
}

#endif  // TOLMAR_BILINEAR_X86

}  // namespace

bool BilinearScaler::ScaleScalar(const PictureView& p, const ImageRect& s, int dw, int dh,
                                 std::vector<uint8_t>& out) {
  if (!Usable(p, s, dw, dh)) return false;
  std::vector<uint8_t> scratch;
  const size_t rowBytes = FillScratch(p, s, scratch);
  const int bpp = p.bytesPerPixel;
  const int64_t sw = s.Width(), sh = s.Height();
  out.assign(static_cast<size_t>(dw) * bpp * static_cast<size_t>(dh), 0);
  auto at = [&](int64_t i, int64_t j, int c) -> int64_t {
    return scratch[static_cast<size_t>(j + kMargin) * rowBytes +
                   static_cast<size_t>(i + kMargin) * bpp + c];
  };
  // u = x * sw / dw = i + rx / dw and v = j + ry / dh: the value is N / (dw * dh)
  // with N = (dh - ry) * ((dw - rx) P(i, j) + rx P(i+1, j))
  //        + ry * ((dw - rx) P(i, j+1) + rx P(i+1, j+1)), floored.
  const int64_t denominator = int64_t{dw} * dh;
  for (int64_t y = 0; y < dh; ++y) {
    const int64_t j = y * sh / dh, ry = y * sh % dh;
    for (int64_t x = 0; x < dw; ++x) {
      const int64_t i = x * sw / dw, rx = x * sw % dw;
      for (int c = 0; c < bpp; ++c) {
        const int64_t top = (dw - rx) * at(i, j, c) + rx * at(i + 1, j, c);
        const int64_t bottom = (dw - rx) * at(i, j + 1, c) + rx * at(i + 1, j + 1, c);
        const int64_t numerator = (dh - ry) * top + ry * bottom;
        out[(static_cast<size_t>(y) * dw + static_cast<size_t>(x)) * bpp + c] =
            static_cast<uint8_t>(numerator / denominator);
      }
    }
  }
  return true;
}

bool BilinearScaler::Scale(const PictureView& p, const ImageRect& s, int dw, int dh,
                           std::vector<uint8_t>& out) {
  if (!Usable(p, s, dw, dh)) return false;
  const size_t rowBytes = FillScratch(p, s, m_scratch);
  const int bpp = p.bytesPerPixel;
  const int64_t sw = s.Width(), sh = s.Height();
  const int64_t gx = std::gcd(sw, int64_t{dw}), gy = std::gcd(sh, int64_t{dh});
  const int64_t columnsIn = sw / gx, columnsOut = dw / gx;  // u = x * columnsIn / columnsOut
  const int64_t rowsIn = sh / gy, rowsOut = dh / gy;
  const size_t outRow = static_cast<size_t>(dw) * bpp;
  const size_t padded = (outRow + 15) & ~size_t{15};
  out.resize(outRow * static_cast<size_t>(dh));

  // Column positions and weights are the same for every output row; the
  // padding entries read the first scratch byte with weight 0.
  m_columnIndex.assign(padded, 0);
  m_columnWeight0.assign(padded, 0.0);
  m_columnWeight1.assign(padded, 0.0);
  for (int64_t x = 0; x < dw; ++x) {
    const int64_t i = x * columnsIn / columnsOut, rx = x * columnsIn % columnsOut;
    for (int c = 0; c < bpp; ++c) {
      const size_t k = static_cast<size_t>(x) * bpp + c;
      m_columnIndex[k] = static_cast<int32_t>((i + kMargin) * bpp + c);
      m_columnWeight0[k] = static_cast<double>(columnsOut - rx) / static_cast<double>(columnsOut);
      m_columnWeight1[k] = static_cast<double>(rx) / static_cast<double>(columnsOut);
    }
  }
  const double half = 0.5 / (static_cast<double>(columnsOut) * static_cast<double>(rowsOut));

#ifdef TOLMAR_BILINEAR_X86
  const bool vector = HasAvx2Fma();
#else
  const bool vector = false;
#endif
  // Each source row is interpolated across once and shared by every output row
  // that falls between it and the next.
  m_rowA.resize(padded);
  m_rowB.resize(padded);
  auto across = [&](int64_t j, std::vector<double>& row) {
    const uint8_t* line = m_scratch.data() + static_cast<size_t>(j + kMargin) * rowBytes;
#ifdef TOLMAR_BILINEAR_X86
    if (vector) {
      if (bpp == 1) {
        AcrossAvx2<1>(line, m_columnIndex.data(), m_columnWeight0.data(), m_columnWeight1.data(),
                      row.data(), padded);
      } else {
        AcrossAvx2<3>(line, m_columnIndex.data(), m_columnWeight0.data(), m_columnWeight1.data(),
                      row.data(), padded);
      }
      return;
    }
#endif
    AcrossScalar(line, m_columnIndex.data(), m_columnWeight0.data(), m_columnWeight1.data(), bpp,
                 row.data(), padded);
  };
  int64_t rowsFor = -2;  // m_rowA holds row rowsFor, m_rowB row rowsFor + 1
  for (int64_t y = 0; y < dh; ++y) {
    const int64_t j = y * rowsIn / rowsOut, ry = y * rowsIn % rowsOut;
    if (j != rowsFor) {
      if (j == rowsFor + 1) {
        std::swap(m_rowA, m_rowB);
        across(j + 1, m_rowB);
      } else {
        across(j, m_rowA);
        across(j + 1, m_rowB);
      }
      rowsFor = j;
    }
    const double a0 = static_cast<double>(rowsOut - ry) / static_cast<double>(rowsOut);
    const double a1 = static_cast<double>(ry) / static_cast<double>(rowsOut);
    uint8_t* target = out.data() + static_cast<size_t>(y) * outRow;
#ifdef TOLMAR_BILINEAR_X86
    if (vector) {
      DownAvx2(m_rowA.data(), m_rowB.data(), a0, a1, half, target, outRow);
      continue;
    }
#endif
    DownScalar(m_rowA.data(), m_rowB.data(), a0, a1, half, target, outRow);
  }
  return true;
}

}  // namespace tolmar
