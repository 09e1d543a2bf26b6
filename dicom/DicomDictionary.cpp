#include "DicomDictionary.h"

#include <cstring>

#include "DicomDataSet.h"
#include "dcmtk/dcmdata/dcdicent.h"
#include "dcmtk/dcmdata/dcdict.h"
#include "dcmtk/dcmdata/dcvr.h"

namespace tolmar {

DictionaryVr LookupDictionaryVr(uint16_t group, uint16_t element) {
  DictionaryVr result;
  DcmEVR evr = EVR_UNKNOWN;
  {
    const DcmDataDictionary& dictionary = dcmDataDict.rdlock();
    if (const DcmDictEntry* entry = dictionary.findEntry(DcmTagKey(group, element), nullptr)) {
      evr = entry->getEVR();
    }
    dcmDataDict.rdunlock();
  }
  const char* name = DcmVR(evr).getVRName();
  if (!name || std::strlen(name) != 2) return result;
  if (std::strcmp(name, "ox") == 0 || std::strcmp(name, "px") == 0) {
    result.kind = DictionaryVr::Kind::OBorOW;
  } else if (std::strcmp(name, "xs") == 0) {
    result.kind = DictionaryVr::Kind::USorSS;
  } else if (std::strcmp(name, "lt") == 0) {
    result.kind = DictionaryVr::Kind::USorOW;
  } else if (std::strcmp(name, "up") == 0) {
    result.kind = DictionaryVr::Kind::Fixed;
    result.vr = vr::UL;
  } else if (name[0] >= 'A' && name[0] <= 'Z' && name[1] >= 'A' && name[1] <= 'Z') {
    result.kind = DictionaryVr::Kind::Fixed;
    result.vr = MakeVr(name[0], name[1]);
  }
  return result;
}

}  // namespace tolmar
