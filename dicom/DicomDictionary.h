#pragma once

#include <cstdint>

#include "DicomDataSet.h"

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

// Looks the tag up in the standard's data dictionary, compiled in from the dictionary
// file DCMTK's library package installs (repeating groups such as 50xx and 60xx and
// element ranges included). Thread-safe.
DictionaryVr LookupDictionaryVr(uint16_t group, uint16_t element);

// What the pixel module of a top-level data set says, for the dictionary's ambiguous VRs.
struct PixelVrContext {
  bool wideSamples = false;    // more than 8 bits allocated: OW rather than OB
  bool signedSamples = false;  // pixel representation 1: SS rather than US
  static PixelVrContext Of(const DicomDataSet& topLevel);
};
// The VR to write in explicit VR for an element that was read without one: the
// dictionary's, the ambiguous ones settled by the pixel module; vr::kUnknown (written as
// UN) for elements the dictionary does not know and for sequences read as opaque bytes.
uint16_t DictionaryVrFor(const DicomElement& element, const PixelVrContext& pixels);
// Gives every element without a VR (items included) its dictionary VR.
void AssignDictionaryVrs(DicomDataSet& dataSet, const PixelVrContext& pixels);

}  // namespace tolmar
