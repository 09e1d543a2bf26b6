#include "StandardForm.h"

#include <cstring>
#include <vector>

#include "DicomCodec.h"
#include "DicomDictionary.h"
#include "PixelCompression.h"

namespace tolmar {

namespace {

constexpr uint16_t kKindGroup = 0x0500;
constexpr const char* kOwnLosslessSyntax = "1.2.840.780701.1.2.4.70";
constexpr const char* kOwnLossySyntax = "1.2.840.780701.1.2.4.50";

bool Fail(DicomError* error, const std::string& what) {
  if (error) error->Set(what);
  return false;
}

bool IsOwnJpegSyntax(const std::string& uid) {
  return uid == kOwnLosslessSyntax || uid == kOwnLossySyntax;
}

bool IsNativeSyntax(const std::string& uid) {
  return uid.empty() || uid == kImplicitLittleUid || uid == kExplicitLittleUid ||
         uid == kExplicitBigUid;
}

const DicomElement* FirstFragment(const DicomElement& pixels) {
  const auto* items = pixels.Items();
  if (!items || items->size() < 2) return nullptr;
  const DicomElement* fragment = (*items)[1]->FindElement(0xFFFE, 0xE000);
  return fragment && fragment->HasValue() && fragment->length > 0 ? fragment : nullptr;
}

bool IsTextVr(uint16_t code) {
  switch (code) {
    case vr::AE:
    case vr::AS:
    case vr::CS:
    case vr::DA:
    case vr::DS:
    case vr::DT:
    case vr::IS:
    case vr::LO:
    case vr::LT:
    case vr::PN:
    case vr::SH:
    case vr::ST:
    case vr::TM:
    case vr::UC:
    case vr::UR:
    case vr::UT:
      return true;
    default:
      return false;
  }
}

// Gives elements read without a VR their dictionary VR, and pads text values with a
// blank (UI with a NUL) as the standard asks, instead of the suite writer's NUL.
void StandardiseElements(DicomDataSet& ds, const PixelVrContext& pixels) {
  std::vector<std::pair<uint16_t, uint16_t>> tags;
  for (const DicomElement* e : ds.SortedElements()) tags.emplace_back(e->group, e->element);
  for (const auto& [group, number] : tags) {
    DicomElement* e = ds.FindElement(group, number);
    if (!e || group == 0xFFFE) continue;
    if (e->HasItems()) {
      if (!(group == 0x7FE0 && number == 0x0010)) {
        e->vr = vr::SQ;
        for (auto& item : *e->Items()) StandardiseElements(*item, pixels);
      }
      continue;
    }
    if (e->vr == vr::kUnknown && !(group == 0x7FE0 && number == 0x0010)) {
      e->vr = DictionaryVrFor(*e, pixels);
    }
    if (!e->HasValue() || e->length == 0 || !(IsTextVr(e->vr) || e->vr == vr::UI)) continue;
    const uint8_t pad = e->vr == vr::UI ? '\0' : ' ';
    // The suite's writer pads texts with NUL; the value may be borrowed, so it is copied.
    const bool odd = e->length & 1u;
    if (!odd && (e->Value()[e->length - 1] != 0 || pad == 0)) continue;
    const uint32_t length = odd ? e->length + 1 : e->length;
    std::unique_ptr<uint8_t[]> padded(new uint8_t[length]);
    std::memcpy(padded.get(), e->Value(), e->length);
    padded[length - 1] = pad;
    e->ReplaceValue(std::move(padded), length);
  }
}

// The basic offset table names where each frame's first fragment starts; the suite's
// own table is rebuilt from the fragments as they will be written (padded to even).
void RebuildOffsetTable(DicomElement& pixels, long frames) {
  auto* items = pixels.Items();
  if (!items || items->empty()) return;
  const size_t fragments = items->size() - 1;
  std::vector<uint8_t> table;
  if (frames >= 1 && fragments == static_cast<size_t>(frames)) {
    uint64_t offset = 0;
    for (size_t i = 1; i < items->size(); ++i) {
      for (int b = 0; b < 4; ++b) table.push_back(static_cast<uint8_t>(offset >> (8 * b)));
      const DicomElement* f = (*items)[i]->FindElement(0xFFFE, 0xE000);
      const uint64_t length = f ? f->length : 0;
      offset += 8 + length + (length & 1u);
      if (offset > 0xFFFFFFFFu) {
        table.clear();  // an empty table is always allowed
        break;
      }
    }
  }
  auto replacement = std::make_unique<DicomDataSet>();
  replacement->AddElement(table.empty()
                              ? DicomElement::Empty(0xFFFE, 0xE000, vr::kUnknown)
                              : DicomElement::FromBytes(0xFFFE, 0xE000, vr::kUnknown, table));
  (*items)[0] = std::move(replacement);
}

long NumberOfFrames(const DicomDataSet& ds) {
  if (!ds.FindElement(0x0028, 0x0008)) return 1;
  const std::string text = ds.GetText(0x0028, 0x0008);
  char* end = nullptr;
  const long frames = std::strtol(text.c_str(), &end, 10);
  return end == text.c_str() ? 1 : frames;
}

}  // namespace

namespace {

// Skips entropy-coded data after a scan header: it ends at the first marker that is
// neither a stuffed 0xFF00 nor a restart marker. Answers the marker's offset.
size_t SkipEntropyCodedData(const uint8_t* data, size_t length, size_t at) {
  while (at + 1 < length) {
    if (data[at] == 0xFF) {
      const uint8_t next = data[at + 1];
      if (next != 0x00 && next != 0xFF && !(next >= 0xD0 && next <= 0xD7)) return at;
    }
    ++at;
  }
  return length;
}

}  // namespace

std::string StandardJpegSyntax(const uint8_t* data, size_t length) {
  if (!data || length < 4 || data[0] != 0xFF || data[1] != 0xD8) return {};
  size_t at = 2;
  int frameType = -1;
  bool successiveApproximation = false;
  bool sawScan = false;
  while (at + 4 <= length) {
    if (data[at] != 0xFF) return {};
    uint8_t marker = data[at + 1];
    while (marker == 0xFF && at + 2 < length) marker = data[++at + 1];  // fill bytes
    at += 2;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xD9) break;                                           // end of image
    if (at + 2 > length) return {};
    const size_t segment = (static_cast<size_t>(data[at]) << 8) | data[at + 1];
    if (segment < 2 || at + segment > length) return {};
    const bool startOfFrame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (startOfFrame) {
      if (frameType >= 0) return {};
      frameType = marker - 0xC0;
    } else if (marker == 0xDA) {
      if (frameType < 0 || segment < 3) return {};
      const size_t components = data[at + 2];
      if (segment < 6 + 2 * components) return {};
      const uint8_t selection = data[at + 3 + 2 * components];
      const uint8_t approximation = data[at + 5 + 2 * components];
      if (frameType == 0) return "1.2.840.10008.1.2.4.50";
      if (frameType == 1) return "1.2.840.10008.1.2.4.51";
      if (frameType == 3) {
        // Lossless streams are told apart by the predictor (Ss) and point transform (Al).
        return selection == 1 && (approximation & 0x0F) == 0 ? "1.2.840.10008.1.2.4.70"
                                                             : "1.2.840.10008.1.2.4.57";
      }
      if (frameType != 2) return {};  // hierarchical or arithmetic coding: none we may name
      // Progressive DCT: spectral selection alone, or with successive approximation
      // (full progression), which only the scans say.
      sawScan = true;
      if (approximation != 0) successiveApproximation = true;
      at = SkipEntropyCodedData(data, length, at + segment);
      continue;
    }
    at += segment;
  }
  if (frameType == 2 && sawScan) {
    return successiveApproximation ? "1.2.840.10008.1.2.4.55" : "1.2.840.10008.1.2.4.53";
  }
  return {};
}

bool NeedsStandardForm(const DicomDataSet& dataSet) {
  if (dataSet.FindElement(kKindGroup, 0x0001) || dataSet.FindElement(kKindGroup, 0x0002)) {
    return true;
  }
  const std::string syntax = dataSet.GetText(0x0002, 0x0010);
  if (IsOwnJpegSyntax(syntax)) return true;
  // Compressed data in a native syntax cannot be told from raw pixels by anyone.
  if (const DicomElement* pixels = dataSet.FindElement(0x7FE0, 0x0010)) {
    if (pixels->HasItems() && IsNativeSyntax(syntax)) return true;
  }
  return dataSet.pixelDataLength == kUndefinedLength && IsNativeSyntax(syntax);
}

bool ConvertToStandardForm(DicomDataSet& dataSet, DicomError* error) {
  const std::string syntax = dataSet.GetText(0x0002, 0x0010);
  const std::string kind = CompressionKind(dataSet);
  DicomElement* pixels = dataSet.FindElement(0x7FE0, 0x0010);
  const bool encapsulated = pixels && pixels->HasItems();

  // Decide everything that can fail before anything changes.
  std::string target;
  if (encapsulated) {
    if (IsOwnJpegSyntax(syntax) || IsNativeSyntax(syntax)) {
      const DicomElement* first = FirstFragment(*pixels);
      if (first) target = StandardJpegSyntax(first->Value(), first->length);
      if (target.empty()) {
        return Fail(error, "encapsulated pixel data is not a JPEG stream of a standard process");
      }
    } else {
      target = syntax;  // a standard compressed syntax already
    }
  } else {
    const bool decodable = kind == "ZIP" || kind == "ELPEG";
    const bool alreadyNative =
        kind.empty() || kind == "NONE" || kind == "JPEGLOSSLESS" || kind == "JPEGLOSSY";
    if (pixels && !decodable && !alreadyNative) {
      return Fail(error, "unknown pixel data compression \"" + kind + "\"");
    }
    if (pixels && decodable && !DecompressPixelData(dataSet, error)) return false;
    target = kExplicitLittleUid;
  }

  // From here on nothing fails.
  dataSet.RemoveElement(kKindGroup, 0x0001);
  dataSet.RemoveElement(kKindGroup, 0x0002);
  const PixelVrContext context = PixelVrContext::Of(dataSet);
  pixels = dataSet.FindElement(0x7FE0, 0x0010);
  if (pixels) {
    if (pixels->HasItems()) {
      pixels->vr = vr::OB;
      RebuildOffsetTable(*pixels, NumberOfFrames(dataSet));
    } else {
      pixels->vr = context.wideSamples ? vr::OW : vr::OB;
    }
  }
  StandardiseElements(dataSet, context);
  dataSet.SetElement(DicomElement::FromText(0x0002, 0x0010, vr::UI, target));
  return true;
}

bool WriteStandardDicomFile(const std::string& in, const std::string& out, DicomError* error) {
  auto ds = ReadDicomFile(in, ReadMode::FullRead, error);
  if (!ds) return false;
  if (!ConvertToStandardForm(*ds, error)) return false;
  return WriteDicomFile(out, FileLayout::PartTenExplicit, std::move(ds), error);
}

}  // namespace tolmar
