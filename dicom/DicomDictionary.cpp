/*
 * Answers which VR the standard data dictionary gives a tag and uses that to fill in VRs for
 * elements read without one. A compiled-in table of rows, each a group range and an element range
 * with a step and a two-letter code, is split once into exact tags sorted for binary search and
 * range rows scanned in order. LookupDictionaryVr turns a row's code into a fixed VR or an
 * ambiguous kind, DictionaryVrFor settles the ambiguous kinds from the pixel context and the
 * element's length, and AssignDictionaryVrs applies it through a data set and its items.
 */
#include "DicomDictionary.h"

#include <algorithm>
#include <vector>

#include "DicomDataSet.h"

namespace tolmar {

namespace {

// One and All impose no parity; Even and Odd keep only values of that parity within the range.
enum class Step : uint8_t { One, Even, Odd, All };

struct Row {
  uint16_t groupFirst, groupLast;
  Step groupStep;
  uint16_t elementFirst, elementLast;
  Step elementStep;
  char vr0, vr1;
};

// Built from the data dictionary file at build time (dicom/MakeDictionary.cmake).
constexpr Row kRows[] = {
#include "DicomDictionaryTable.inc"
};

// Example: a range 6000 to 60FF with Even covers group 6002 but neither 6001 nor 6100.
bool Covers(uint16_t first, uint16_t last, Step step, uint16_t value) {
  if (value < first || value > last) return false;
  switch (step) {
    case Step::Even:
      return (value & 1u) == 0;
    case Step::Odd:
      return (value & 1u) == 1;
    case Step::One:
    case Step::All:
      break;
  }
  return true;
}

struct Index {
  std::vector<const Row*> single;  // one tag each, sorted by tag
  std::vector<const Row*> ranges;  // repeating groups and element ranges, in file order

  // Rows naming one group and one element go to the sorted list; any row spanning a range goes to
  // the list scanned linearly.
  Index() {
    for (const Row& row : kRows) {
      const bool one = row.groupFirst == row.groupLast && row.elementFirst == row.elementLast;
      (one ? single : ranges).push_back(&row);
    }
    // A later line of the file overrides an earlier one for the same tag.
    std::stable_sort(single.begin(), single.end(), [](const Row* a, const Row* b) {
      return Key(*a) < Key(*b);
    });
  }
  static uint32_t Key(const Row& row) {
    return static_cast<uint32_t>(row.groupFirst) << 16 | row.elementFirst;
  }

  // An exact tag wins over every range row. upper_bound finds the first row past the key, so the
  // row before it is the last of the equal keys, the latest line of the file after the stable
  // sort; range rows are tried in file order and the first covering both group and element is
  // returned.
  const Row* Find(uint16_t group, uint16_t element) const {
    const uint32_t key = static_cast<uint32_t>(group) << 16 | element;
    auto it = std::upper_bound(single.begin(), single.end(), key,
                               [](uint32_t k, const Row* row) { return k < Key(*row); });
    if (it != single.begin() && Key(**std::prev(it)) == key) return *std::prev(it);
    for (const Row* row : ranges) {
      if (Covers(row->groupFirst, row->groupLast, row->groupStep, group) &&
          Covers(row->elementFirst, row->elementLast, row->elementStep, element)) {
        return row;
      }
    }
    return nullptr;
  }
};

}  // namespace

DictionaryVr LookupDictionaryVr(uint16_t group, uint16_t element) {
  // Built once on the first call, since a function-local static is initialized exactly once even
  // across threads; afterwards the index is only read.
  static const Index index;
  DictionaryVr result;
  const Row* row = index.Find(group, element);
  if (!row) return result;
  const char a = row->vr0, b = row->vr1;
  // Lowercase pairs select the ambiguous kinds and "up" is written as UL; a code that is none of
  // these and not two uppercase letters leaves the kind Unknown.
  if ((a == 'o' && b == 'x') || (a == 'p' && b == 'x')) {
    result.kind = DictionaryVr::Kind::OBorOW;
  } else if (a == 'x' && b == 's') {
    result.kind = DictionaryVr::Kind::USorSS;
  } else if (a == 'l' && b == 't') {
    result.kind = DictionaryVr::Kind::USorOW;
  } else if (a == 'u' && b == 'p') {
    result.kind = DictionaryVr::Kind::Fixed;
    result.vr = vr::UL;
  } else if (a >= 'A' && a <= 'Z' && b >= 'A' && b <= 'Z') {
    result.kind = DictionaryVr::Kind::Fixed;
    result.vr = MakeVr(a, b);
  }
  return result;
}

PixelVrContext PixelVrContext::Of(const DicomDataSet& topLevel) {
  PixelVrContext context;
  context.wideSamples = topLevel.GetUShort(0x0028, 0x0100) > 8;
  context.signedSamples = topLevel.GetUShort(0x0028, 0x0103) == 1;
  return context;
}

uint16_t DictionaryVrFor(const DicomElement& e, const PixelVrContext& pixels) {
  const DictionaryVr entry = LookupDictionaryVr(e.group, e.element);
  switch (entry.kind) {
    case DictionaryVr::Kind::Fixed:
      // A sequence read without VR and with a defined length stays opaque bytes in the
      // implicit encoding: that is exactly what UN holds.
      return entry.vr == vr::SQ && !e.HasItems() ? vr::kUnknown : entry.vr;
    case DictionaryVr::Kind::OBorOW:
      return pixels.wideSamples ? vr::OW : vr::OB;
    case DictionaryVr::Kind::USorSS:
      return pixels.signedSamples ? vr::SS : vr::US;
    case DictionaryVr::Kind::USorOW:
      // Example: a two-byte value stays US, while a 512-byte table becomes OW.
      return e.length > 2 ? vr::OW : vr::US;
    case DictionaryVr::Kind::Unknown:
      break;
  }
  return vr::kUnknown;
}

void AssignDictionaryVrs(DicomDataSet& dataSet, const PixelVrContext& pixels) {
  std::vector<std::pair<uint16_t, uint16_t>> tags;
  for (const DicomElement* e : dataSet.SortedElements()) tags.emplace_back(e->group, e->element);
  for (const auto& [group, number] : tags) {
    DicomElement* e = dataSet.FindElement(group, number);
    // Item tags of group FFFE get no VR; pixel data keeps its unknown VR, and its fragment items
    // are never descended into.
    if (!e || e->group == 0xFFFE) continue;
    if (e->vr == vr::kUnknown && !(e->group == 0x7FE0 && e->element == 0x0010)) {
      e->vr = DictionaryVrFor(*e, pixels);
    }
    if (e->HasItems() && !(e->group == 0x7FE0 && e->element == 0x0010)) {
      for (auto& item : *e->Items()) AssignDictionaryVrs(*item, pixels);
    }
  }
}

}  // namespace tolmar
