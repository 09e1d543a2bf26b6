#pragma once

#include <cstddef>
#include <cstdint>

#include "WindowLookupTable.h"

namespace tolmar {

// Maps rows of stored values through a window table into grey levels, the
// inner loop of rendering a grey frame. For 16-bit frames on processors with
// AVX2 (or AVX-512BW) the grey level is computed from the table's ramp 16 (32)
// values at a time, in exact integer arithmetic that gives every entry of the
// table bit for bit (the table is then read only for the last few values of a
// row); otherwise, and for windows wider than 32768 stored values, each value
// is looked up in the table.
class WindowMapping {
 public:
  enum class Path { Table, RampAvx2, RampAvx512 };

  // The most the mapping may use: the table lookup alone (the reference the
  // computed paths are tested and measured against), AVX2 at most, or the best
  // the processor has.
  enum class Limit { Table, Avx2, Best };

  // `table` must outlive the mapping.
  explicit WindowMapping(const WindowLookupTable& table, Limit limit = Limit::Best);

  // `count` values from `source` to `target`; every value must index the table
  // (16-bit frames use a table of 65536 entries, 8-bit ones of 256).
  void Map(const uint16_t* source, uint8_t* target, size_t count) const;
  void Map(const uint8_t* source, uint8_t* target, size_t count) const;

  // The way 16-bit rows are mapped.
  Path Path16() const { return m_path; }

  // The constants of the computed path, derived from the ramp (public so that
  // the kernels in the implementation file can take them).
  struct RampConstants {
    uint16_t centre;
    uint16_t reach;       // odd width / 2 + 1: distances from the centre are cut to it
    uint16_t width;       // as a 16-bit pattern (32768 wraps, as the arithmetic wants)
    uint16_t magic;       // ceil(2^(24 - shift) / width)
    uint16_t highMinus1;  // hi - 1: values above it are white
    int shift;
  };

 private:
  const WindowLookupTable& m_table;
  Path m_path = Path::Table;
  RampConstants m_constants{};
};

}  // namespace tolmar
