#pragma once

#include <cstdint>

namespace tolmar {

// What the standard data dictionary says an element's VR is, for elements read
// from implicit-VR bodies that carry none.
struct DictionaryVr {
  enum class Kind {
    Unknown,  // not in the dictionary (private and retired-unknown elements)
    Fixed,    // `vr` holds it
    OBorOW,   // pixel and overlay data: OW when more than 8 bits are allocated
    USorSS,   // pixel values: SS when the pixel representation is signed
    USorOW,   // look-up table data
  };
  Kind kind = Kind::Unknown;
  uint16_t vr = 0;
};

// Looks the public tag up in DCMTK's data dictionary (repeating groups such as
// 50xx and 60xx included). Thread-safe.
DictionaryVr LookupDictionaryVr(uint16_t group, uint16_t element);

}  // namespace tolmar
