#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tolmar {

// The shape of a window table: entries below `lo` are 0, entries from `hi` on
// are 255, and entry i in [lo, hi) is ((i - centre) * 256) / width + 128,
// truncated toward zero and kept within 0..255. `lo` and `hi` are the window's
// edges (the width made odd, integer halves) clamped to the table size.
struct WindowRamp {
  int centre = 0;
  int width = 1;
  int lo = 0;
  int hi = 0;
};

// Maps stored values to display grey levels for one window. Rebuilt at every
// render; a table never holds more than 65536 entries.
class WindowLookupTable {
 public:
  // `size` is the image's lookup table size; `capacity` (at least `size`) is the
  // number of entries the caller may index with: stored values above the window's
  // range (bits above bitsStored, remapped CT values) map to white instead of
  // reading past the table.
  void Build(int centre, int width, int size, int capacity);

  const uint8_t* Data() const { return m_table.data(); }
  int Capacity() const { return static_cast<int>(m_table.size()); }
  uint8_t operator[](int i) const { return m_table[static_cast<size_t>(i)]; }
  // The ramp every entry of the table follows (see WindowRamp), so that a
  // mapping may compute entries instead of looking them up.
  const WindowRamp& Ramp() const { return m_ramp; }

 private:
  std::vector<uint8_t> m_table;
  WindowRamp m_ramp;
};

}  // namespace tolmar
