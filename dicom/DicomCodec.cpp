/*
 * Reads DICOM data sets from files or memory into DicomDataSet trees and writes them back out.
 * DetectFileStart looks for the preamble and "DICM", guesses the first encoding and walks the meta
 * header; ParseLevel then reads elements recursively, with ParseState carrying the encoding across
 * levels so that the switch to the transfer syntax of (0002,0010), or to a guessed body encoding,
 * happens at the first element after group 0002. Sequences and items recurse with a depth limit,
 * and encapsulated pixel data goes through ParseFragments. Encoding mirrors this: EncodeLevel
 * consumes a data set element by element and EncodeElement writes each header, value and item
 * list, while EncodeFile adds the preamble and a rebuilt meta header.
 */
#include "DicomCodec.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DicomDictionary.h"
#include "FileAccess.h"
#include "PixelCompression.h"

namespace tolmar {

namespace {

constexpr uint16_t kItemGroup = 0xFFFE;
constexpr uint16_t kItem = 0xE000;
constexpr uint16_t kItemDelimiter = 0xE00D;
constexpr uint16_t kSequenceDelimiter = 0xE0DD;
// Older files of the suite end their fragment list with this tag.
constexpr uint16_t kLegacyFragmentDelimiterGroup = 0xFFE0;

bool IsPixelDataTag(uint16_t g, uint16_t e) { return g == 0x7FE0 && e == 0x0010; }

// Fixes a group read under the old byte order before an encoding switch, e.g. 0x0800 read little
// endian becomes 0x0008.
uint16_t Swap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }

std::string TransferSyntaxText(const uint8_t* value, uint32_t length) {
  // The value's length is taken modulo 64, the text ends at a NUL, one trailing blank is dropped.
  const uint32_t n = length % 64;
  std::string text;
  for (uint32_t i = 0; i < n && value && value[i] != 0; ++i)
    text.push_back(static_cast<char>(value[i]));
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// State shared by every level of one parse: the encoding can switch once, after
// the meta header, and the frame count steers the header-only modes.
struct ParseState {
  Encoding encoding = Encoding::ImplicitLittle;
  ReadMode mode = ReadMode::FullRead;
  DicomError* error = nullptr;
  bool transferSyntaxPending = false;
  std::string transferSyntax;
  // A meta header without (0002,0010): the body switches to the guessed encoding.
  bool bodyGuessPending = false;
  Encoding bodyGuess = Encoding::ImplicitLittle;
  // Taken from (0028,0008); it must be read before the pixel data for HeaderIfMultiFrame to stop
  // there.
  long frames = 0;
  bool stoppedAtPixelData = false;
  // Keeps the bytes of defined-length items read from a file alive while their
  // memory streams are parsed.
};

// Both overloads record the message only when the caller gave an error object, and always return
// false so that callers can return the call.
bool Fail(ParseState& st, const DicomStream& s, const std::string& what) {
  if (st.error) st.error->Set(what, s.Offset());
  return false;
}

bool Fail(ParseState& st, uint64_t offset, uint16_t g, uint16_t e, const std::string& what) {
  if (st.error) st.error->Set(what, offset, g, e);
  return false;
}

bool ParseLevel(DicomStream& s, DicomDataSet& ds, ParseState& st, int depth);

// Parses a defined-length block (an item or a sequence value) from a memory stream.
bool ParseBlock(DicomStream& s, uint32_t length, DicomDataSet& into, ParseState& st, int depth,
                uint16_t g, uint16_t e) {
  // ReadView yields the block in place when the stream can; otherwise the bytes are copied into
  // `copy`, which outlives the nested parse.
  const uint64_t at = s.Offset();
  std::vector<uint8_t> copy;
  const uint8_t* block = s.ReadView(length);
  if (!block) {
    copy.resize(length);
    if (!s.ReadBytes(copy.data(), length)) return Fail(st, at, g, e, "truncated value");
    block = copy.data();
  }
  // The sub-stream takes the current byte order and the block's starting offset, and parses items
  // or elements into `into`.
  auto sub = DicomStream::OverMemory(block, length, s.ReadOrder(), at);
  const bool ok = ParseLevel(*sub, into, st, depth);
  // The nested parse may have changed st.encoding, so the outer stream's order is set to match
  // before reading on.
  s.SetReadOrder(OrderOf(st.encoding));
  return ok;
}

// Reads item headers until a sequence delimiter in group FFFE or the legacy group. Each fragment
// becomes its own item holding one (FFFE,E000) element, added under the last element of `ds`.
bool ParseFragments(DicomStream& s, DicomDataSet& ds, ParseState& st) {
  for (;;) {
    const uint64_t at = s.Offset();
    uint16_t g = 0, e = 0;
    uint32_t length = 0;
    if (!s.ReadU16(g) || !s.ReadU16(e) || !s.ReadU32(length)) {
      return Fail(st, s, "truncated encapsulated pixel data");
    }
    if ((g == kItemGroup || g == kLegacyFragmentDelimiterGroup) && e == kSequenceDelimiter) {
      return true;
    }
    if (g == kItemGroup && e == kItem) {
      if (length == kUndefinedLength) return Fail(st, at, g, e, "fragment of undefined length");
      if (length > s.Remaining())
        return Fail(st, at, g, e, "fragment runs past the end of the file");
      auto item = std::make_unique<DicomDataSet>();
      // Position minus the 8-byte item header, so itemOffset points at the item tag.
      item->itemOffset = s.Position() - 8;
      std::unique_ptr<DicomElement> fragment;
      if (length == 0) {
        fragment = DicomElement::Empty(kItemGroup, kItem, 0);
      } else {
        auto bytes = std::make_unique_for_overwrite<uint8_t[]>(length);
        if (!s.ReadBytes(bytes.get(), length)) return Fail(st, at, g, e, "truncated fragment");
        fragment = DicomElement::Adopt(kItemGroup, kItem, 0, std::move(bytes), length);
      }
      item->AddElement(std::move(fragment));
      if (!ds.AddItem(std::move(item))) return Fail(st, at, g, e, "fragment without pixel data");
      continue;
    }
    // Any other tag of zero length ends the list; one with a defined length is skipped.
    if (length == 0) return true;
    if (length == kUndefinedLength || !s.Skip(length)) {
      return Fail(st, at, g, e, "bad tag in encapsulated pixel data");
    }
  }
}

bool ParseLevel(DicomStream& s, DicomDataSet& ds, ParseState& st, int depth) {
  // Every nested sequence or item adds one to depth, so deep nesting is refused before the call
  // stack grows further.
  if (depth > kMaxNestingDepth) return Fail(st, s, "sequences nested too deeply");
  s.SetReadOrder(OrderOf(st.encoding));
  while (s.HasMore()) {
    const uint64_t at = s.Offset();
    uint16_t g = 0, e = 0;
    if (!s.ReadU16(g)) return Fail(st, s, "truncated element header");
    // The body's encoding starts with the first group after the meta header. Groups
    // 0000 and 0001 never belong in a body, but some writers put private data there,
    // so anything other than 0002 ends the meta header.
    if (st.transferSyntaxPending && g != 0x0002) {
      st.transferSyntaxPending = false;
      Encoding next;
      if (!LookupTransferSyntax(st.transferSyntax, next)) {
        return Fail(st, at, 0x0002, 0x0010, "unsupported transfer syntax " + st.transferSyntax);
      }
      // When the new order differs, the group already read is swapped and the element and the rest
      // are read in the new order.
      if (OrderOf(next) != OrderOf(st.encoding)) {
        g = Swap16(g);
        s.SetReadOrder(OrderOf(next));
      }
      st.encoding = next;
    } else if (st.bodyGuessPending && g != 0x0002 && depth == 0) {
      st.bodyGuessPending = false;
      if (OrderOf(st.bodyGuess) != OrderOf(st.encoding)) {
        g = Swap16(g);
        s.SetReadOrder(OrderOf(st.bodyGuess));
      }
      st.encoding = st.bodyGuess;
    }
    if (!s.ReadU16(e)) return Fail(st, s, "truncated element header");

    if (g == kItemGroup) {
      uint32_t length = 0;
      if (!s.ReadU32(length)) return Fail(st, s, "truncated item header");
      // A delimiter ends the current level with success, which is how undefined-length items and
      // sequences end in the recursion below.
      if (e == kSequenceDelimiter || e == kItemDelimiter) return true;
      if (e == kItem) {
        auto item = std::make_unique<DicomDataSet>();
        if (length != kUndefinedLength) {
          if (length > s.Remaining())
            return Fail(st, at, g, e, "item runs past the end of the data");
          item->itemOffset = s.Position() - 8;
          // A defined-length item is parsed as a bounded block, an undefined-length one until its
          // item delimiter.
          if (!ParseBlock(s, length, *item, st, depth + 1, g, e)) return false;
        } else {
          item->itemOffset = s.Position() - 8;
          if (!ParseLevel(s, *item, st, depth + 1)) return false;
        }
        // AddItem refuses when no element precedes the item to hold it.
        if (!ds.AddItem(std::move(item))) return Fail(st, at, g, e, "item without a sequence");
        continue;
      }
      // Another FFFE tag is tolerated only with undefined length, and no value is skipped for it.
      if (length != kUndefinedLength) return Fail(st, at, g, e, "unexpected item tag");
      continue;
    }

    uint16_t vrCode = 0;
    uint32_t length = 0;
    if (IsExplicit(st.encoding)) {
      uint8_t letters[2];
      if (!s.ReadBytes(letters, 2)) return Fail(st, s, "truncated element header");
      // The two VR letters packed first-letter-high, the form the vr:: constants compare with; in
      // implicit VR vrCode stays 0.
      vrCode = static_cast<uint16_t>((letters[0] << 8) | letters[1]);
      if (HasLongExplicitLength(vrCode)) {
        // Long-form VRs have two reserved bytes before a 32-bit length.
        if (!s.Skip(2) || !s.ReadU32(length)) return Fail(st, s, "truncated element header");
      } else {
        uint16_t shortLength = 0;
        if (!s.ReadU16(shortLength)) return Fail(st, s, "truncated element header");
        length = shortLength;
      }
    } else if (!s.ReadU32(length)) {
      return Fail(st, s, "truncated element header");
    }

    // A zero tag of zero length ends the level.
    if (g == 0x0000 && e == 0x0000 && length == 0) return true;

    const bool pixelData = IsPixelDataTag(g, e);
    if (pixelData && depth == 0) {
      // Header-only modes return before the value is read, leaving the stream positioned at it.
      ds.pixelDataLength = length;
      // Icons inside sequences carry pixel data too; only the top level stops.
      if (st.mode == ReadMode::HeaderOnly ||
          (st.mode == ReadMode::HeaderIfMultiFrame && st.frames > 1)) {
        st.stoppedAtPixelData = true;
        return true;
      }
    }

    if (length != kUndefinedLength) {
      if (!pixelData && length > kMaxElementLength) {
        return Fail(st, at, g, e, "element longer than 5242880 bytes");
      }
      if (length > s.Remaining()) return Fail(st, at, g, e, "value runs past the end of the file");
      // A defined-length sequence: an empty element is placed first so that the items parsed from
      // the block attach to it.
      if (vrCode == vr::SQ) {
        ds.AddElement(DicomElement::Empty(g, e, vrCode));
        if (!ParseBlock(s, length, ds, st, depth + 1, g, e)) return false;
        continue;
      }
      std::unique_ptr<DicomElement> element;
      if (length == 0) {
        element = DicomElement::Empty(g, e, vrCode);
      } else {
        auto bytes = std::make_unique_for_overwrite<uint8_t[]>(length);
        if (!s.ReadBytes(bytes.get(), length)) return Fail(st, at, g, e, "truncated value");
        // Binary values from a big-endian stream are reversed unit by unit so the stored bytes are
        // little endian.
        if (s.ReadOrder() == ByteOrder::Big) SwapValueBytes(vrCode, bytes.get(), length);
        element = DicomElement::Adopt(g, e, vrCode, std::move(bytes), length);
      }
      if (g == 0x0028 && e == 0x0008) {
        std::string text = element->Text();
        // The frame count text is cut to 127 characters; text strtol cannot read gives 0 frames.
        if (text.size() > 127) text.resize(127);
        st.frames = std::strtol(text.c_str(), nullptr, 10);
      } else if (g == 0x0002 && e == 0x0010) {
        // The switch happens later, at the first element outside group 0002; a transfer syntax
        // found cancels any body guess.
        st.transferSyntax = TransferSyntaxText(element->Value(), element->length);
        st.transferSyntaxPending = true;
        st.bodyGuessPending = false;
      }
      ds.AddElement(std::move(element));
      continue;
    }

    // Undefined length: a sequence (the only way implicit VR shows one) or
    // encapsulated pixel data.
    ds.AddElement(DicomElement::Empty(g, e, vrCode));
    if (pixelData) {
      if (!ParseFragments(s, ds, st)) return false;
    } else if (vrCode == vr::UN) {
      // A sequence of unknown VR is always encoded in implicit VR little endian inside.
      const Encoding outer = st.encoding;
      st.encoding = Encoding::ImplicitLittle;
      const bool ok = ParseLevel(s, ds, st, depth + 1);
      st.encoding = outer;
      if (!ok) return false;
    } else if (!ParseLevel(s, ds, st, depth + 1)) {
      return false;
    }
    // The nested parse may have changed the encoding, so the read order is restored.
    s.SetReadOrder(OrderOf(st.encoding));
  }
  return true;
}

// ---- encoding ----

struct EncodeState {
  Encoding encoding = Encoding::ImplicitLittle;
  DicomError* error = nullptr;
  bool transferSyntaxPending = false;
  std::string transferSyntax;
};

void WriteTag(DicomStream& out, uint16_t g, uint16_t e) {
  out.WriteU16(g);
  out.WriteU16(e);
}

bool EncodeLevel(DicomStream& out, DicomDataSet& ds, EncodeState& st);

bool EncodeElement(DicomStream& out, DicomDataSet& ds, std::unique_ptr<DicomElement> e,
                   EncodeState& st) {
  const bool explicitVr = IsExplicit(st.encoding);
  // Only group-length elements (element 0000) are rewritten here, with a length taken from the
  // data set, and only for explicit VR output.
  if (e->element == 0x0000 && explicitVr) {
    // Group lengths are kept as implicit-VR figures; explicit output has longer headers.
    const uint32_t length = ds.DrainingGroupLength(true);
    std::memcpy(e->Value(), &length, 4);
  }
  const bool hasItems = e->HasItems();
  // Odd values are padded to an even length: 5 bytes go out as 6, the extra zero written below.
  const uint32_t valueLength = e->length + (e->length & 1u);
  // Elements with items are written with undefined length and closed by a sequence delimiter.
  const uint32_t writtenLength = hasItems ? kUndefinedLength : valueLength;

  WriteTag(out, e->group, e->element);
  if (explicitVr) {
    const uint16_t outVr = OutputVr(*e);
    const uint8_t letters[2] = {static_cast<uint8_t>(outVr >> 8), static_cast<uint8_t>(outVr)};
    out.WriteBytes(letters, 2);
    if (HasLongExplicitLength(outVr)) {
      out.WriteZeros(2);
      out.WriteU32(writtenLength);
    } else {
      out.WriteU16(static_cast<uint16_t>(writtenLength));
    }
  } else {
    out.WriteU32(writtenLength);
  }

  if (hasItems) {
    const bool fragments = IsPixelDataTag(e->group, e->element);
    for (auto& item : *e->Items()) {
      // Pixel fragments go out as defined-length items padded to even length; an item without a
      // fragment element becomes an empty item.
      if (fragments) {
        const DicomElement* fragment = item->FindElement(kItemGroup, kItem);
        const uint32_t n = fragment ? fragment->length : 0;
        WriteTag(out, kItemGroup, kItem);
        out.WriteU32(n + (n & 1u));
        if (n > 0) {
          if (fragment->HasValue())
            out.WriteBytes(fragment->Value(), n);
          else
            out.WriteZeros(n);
          if (n & 1u) out.WriteZeros(1);
        }
      } else {
        // Nested items go out with undefined length and an item delimiter, encoded recursively
        // with the shared state.
        WriteTag(out, kItemGroup, kItem);
        out.WriteU32(kUndefinedLength);
        if (!EncodeLevel(out, *item, st)) return false;
        WriteTag(out, kItemGroup, kItemDelimiter);
        out.WriteU32(0);
      }
    }
    WriteTag(out, kItemGroup, kSequenceDelimiter);
    out.WriteU32(0);
    return true;
  }

  if (e->length > 0) {
    if (!e->HasValue()) {
      // An element with a length but no stored bytes is written as that many zeros.
      out.WriteZeros(e->length);
    } else if (out.WriteOrder() == ByteOrder::Big &&
               BinaryUnitSize(explicitVr ? OutputVr(*e) : e->vr) > 0) {
      // Big-endian output swaps a copy, leaving the element's own bytes untouched.
      std::vector<uint8_t> swapped(e->Value(), e->Value() + e->length);
      SwapValueBytes(OutputVr(*e), swapped.data(), e->length);
      out.WriteBytes(swapped.data(), swapped.size());
    } else {
      out.WriteBytes(e->Value(), e->length);
    }
    if (e->length & 1u) out.WriteZeros(1);
  }
  return true;
}

// The data set is consumed as elements are popped; on any failure what remains is cleared.
bool EncodeLevel(DicomStream& out, DicomDataSet& ds, EncodeState& st) {
  out.SetWriteOrder(OrderOf(st.encoding));
  while (auto e = ds.PopNext()) {
    // Mirrors the parser: the transfer syntax from (0002,0010) takes effect at the first element
    // outside group 0002.
    if (st.transferSyntaxPending && e->group != 0x0002) {
      st.transferSyntaxPending = false;
      Encoding next;
      if (!LookupTransferSyntax(st.transferSyntax, next)) {
        if (st.error) st.error->Set("unsupported transfer syntax " + st.transferSyntax);
        ds.Clear();
        return false;
      }
      st.encoding = next;
      out.SetWriteOrder(OrderOf(next));
    }
    if (e->group == 0x0002 && e->element == 0x0010) {
      st.transferSyntax = TransferSyntaxText(e->Value(), e->length);
      st.transferSyntaxPending = true;
    }
    if (!EncodeElement(out, ds, std::move(e), st)) {
      ds.Clear();
      return false;
    }
    // A nested encode may have switched encoding, so the write order is reset after each element.
    out.SetWriteOrder(OrderOf(st.encoding));
  }
  return true;
}

uint16_t Little16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint16_t Big16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t Little32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// True only for the VR codes listed, which lets GuessElementEncoding tell VR letters from length
// bytes.
bool IsStandardVr(uint16_t code) {
  switch (code) {
    case vr::AE: case vr::AS: case vr::AT: case vr::CS: case vr::DA: case vr::DS:
    case vr::DT: case vr::FD: case vr::FL: case vr::IS: case vr::LO: case vr::LT:
    case vr::OB: case vr::OD: case vr::OF: case vr::OL: case vr::OV: case vr::OW:
    case vr::PN: case vr::SH: case vr::SL: case vr::SQ: case vr::SS: case vr::ST:
    case vr::SV: case vr::TM: case vr::UC: case vr::UI: case vr::UL: case vr::UN:
    case vr::UR: case vr::US: case vr::UT: case vr::UV:
      return true;
    default:
      return false;
  }
}

bool InDictionary(uint16_t group, uint16_t element) {
  return LookupDictionaryVr(group, element).kind != DictionaryVr::Kind::Unknown;
}

// Walks a meta header (group 0002) in its own encoding from `at`; tells whether it holds
// (0002,0010) and where the body starts. False when the bytes end first.
bool WalkMetaHeader(const uint8_t* head, size_t available, size_t at, Encoding encoding,
                    bool& hasTransferSyntax, size_t& bodyAt) {
  hasTransferSyntax = false;
  // Group and element are read little endian; a group other than 0002 marks the body start.
  // Example: an explicit element with a short header and length 4 moves `at` on by 12.
  while (at + 8 <= available) {
    if (Little16(head + at) != 0x0002) {
      bodyAt = at;
      return true;
    }
    const uint16_t element = Little16(head + at + 2);
    // Finding (0002,0010) is enough, so the walk stops there without a body position.
    if (element == 0x0010) {
      hasTransferSyntax = true;
      return true;
    }
    uint64_t length = 0;
    size_t header = 8;
    if (IsExplicit(encoding)) {
      const uint16_t vrCode = Big16(head + at + 4);
      if (HasLongExplicitLength(vrCode)) {
        if (at + 12 > available) return false;
        length = Little32(head + at + 8);
        header = 12;
      } else {
        length = Little16(head + at + 6);
      }
    } else {
      length = Little32(head + at + 4);
    }
    // An undefined length in a meta header: leave it to the parser to refuse.
    if (length == kUndefinedLength) {
      hasTransferSyntax = true;
      return true;
    }
    at += header + length;
  }
  // The meta header ended at or past the bytes held, so the body's start is not in the buffer.
  if (at >= available) return false;
  bodyAt = at;
  return true;
}

// An empty data set counts as a failure with its own message.
std::unique_ptr<DicomDataSet> Finish(std::unique_ptr<DicomDataSet> ds, bool ok, DicomError* error) {
  if (!ok) return nullptr;
  if (ds->IsEmpty()) {
    if (error) error->Set("no DICOM elements found", 0);
    return nullptr;
  }
  return ds;
}

}  // namespace

// Reverses each whole unit of the VR's binary size; a trailing partial unit and VRs with units
// under 2 are left alone. With unit 4, bytes 01 02 03 04 become 04 03 02 01.
void SwapValueBytes(uint16_t vrCode, uint8_t* value, uint32_t length) {
  const unsigned unit = BinaryUnitSize(vrCode);
  if (unit < 2 || !value) return;
  for (uint32_t i = 0; i + unit <= length; i += unit) {
    for (unsigned a = 0, b = unit - 1; a < b; ++a, --b) std::swap(value[i + a], value[i + b]);
  }
}

const char* EncodingName(Encoding encoding) {
  switch (encoding) {
    case Encoding::ImplicitLittle:
      return "implicit VR little endian";
    case Encoding::ExplicitLittle:
      return "explicit VR little endian";
    case Encoding::ExplicitBig:
      return "explicit VR big endian";
  }
  return "unknown encoding";
}

// Needs six bytes. Bytes 4 and 5 are read as VR letters; if they are not a standard VR, the
// element is taken as implicit.
Encoding GuessElementEncoding(const uint8_t* bytes) {
  // Implicit VR has no big-endian form among the transfer syntaxes.
  if (!IsStandardVr(Big16(bytes + 4))) return Encoding::ImplicitLittle;
  const uint16_t groupLittle = Little16(bytes), groupBig = Big16(bytes);
  // Group 0002 and groups that read the same either way (e.g. 0x0808) go little endian.
  if (groupLittle == 0x0002 || groupLittle == groupBig) return Encoding::ExplicitLittle;
  const bool knownLittle = InDictionary(groupLittle, Little16(bytes + 2));
  const bool knownBig = InDictionary(groupBig, Big16(bytes + 2));
  if (knownLittle != knownBig) return knownBig ? Encoding::ExplicitBig : Encoding::ExplicitLittle;
  // When the dictionary cannot decide, the smaller reading wins: bytes 08 00 give 0x0008 little
  // and 0x0800 big, so little endian.
  return groupBig < groupLittle ? Encoding::ExplicitBig : Encoding::ExplicitLittle;
}

FileStart DetectFileStart(const uint8_t* head, size_t available) {
  FileStart start;
  if (available >= 132 && std::memcmp(head + 128, "DICM", 4) == 0) start.offset = 132;
  const size_t at = static_cast<size_t>(start.offset);
  if (available < at + 6) return start;  // too short to tell: the parser reports it
  start.encoding = GuessElementEncoding(head + at);
  // No meta header group, or a big-endian guess, means the encoding rests on the first element
  // alone.
  if (Little16(head + at) != 0x0002 || start.encoding == Encoding::ExplicitBig) {
    start.guessedWithoutMeta = true;
    return start;
  }
  bool hasTransferSyntax = false;
  size_t bodyAt = 0;
  if (!WalkMetaHeader(head, available, at, start.encoding, hasTransferSyntax, bodyAt)) {
    start.needMoreBytes = true;
    return start;
  }
  // The body is guessed only when (0002,0010) is absent and six bytes of the body are visible.
  if (hasTransferSyntax || bodyAt + 6 > available) return start;
  start.bodyGuessed = true;
  start.bodyEncoding = GuessElementEncoding(head + bodyAt);
  return start;
}

bool DetectFileStartOf(std::FILE* file, uint64_t fileSize, FileStart& start, DicomError* error) {
  // Meta headers hold a few hundred bytes; a long one is looked at whole.
  for (uint64_t want : {uint64_t{4096}, uint64_t{1} << 20}) {
    const size_t n = static_cast<size_t>(std::min(want, fileSize));
    std::vector<uint8_t> head(n);
    if (std::fseek(file, 0, SEEK_SET) != 0) break;
    const size_t got = std::fread(head.data(), 1, n, file);
    start = DetectFileStart(head.data(), got);
    // The second, 1 MiB read happens only when the first could not finish the meta header and more
    // of the file exists.
    if (!start.needMoreBytes || got < n || n == fileSize) break;
  }
  // The file is left positioned at the first element after any preamble.
  if (std::fseek(file, static_cast<long>(start.offset), SEEK_SET) != 0) {
    if (error) error->Set("cannot seek in file");
    return false;
  }
  return true;
}

bool ParseFileDataSet(DicomStream& stream, const FileStart& start, ReadMode mode,
                      DicomDataSet& dataSet, DicomError* error) {
  ParseState st;
  st.encoding = start.encoding;
  st.mode = mode;
  st.error = error;
  st.bodyGuessPending = start.bodyGuessed;
  st.bodyGuess = start.bodyEncoding;
  if (ParseLevel(stream, dataSet, st, 0)) return true;
  // The guess is prepended to the error so a wrong guess can be told from a damaged file.
  if (error && (start.guessedWithoutMeta || start.bodyGuessed)) {
    const std::string guess = start.guessedWithoutMeta
                                  ? std::string("no meta header; the encoding guessed from the "
                                                "first element (") +
                                        EncodingName(start.encoding)
                                  : std::string("meta header without transfer syntax; the "
                                                "encoding guessed from the first element after "
                                                "it (") +
                                        EncodingName(start.bodyEncoding);
    error->what = guess + ") did not parse: " + error->what;
  }
  return false;
}

bool ParseDataSet(DicomStream& stream, Encoding encoding, ReadMode mode, DicomDataSet& dataSet,
                  DicomError* error) {
  ParseState st;
  st.encoding = encoding;
  st.mode = mode;
  st.error = error;
  return ParseLevel(stream, dataSet, st, 0);
}

bool EncodeDataSet(DicomStream& stream, Encoding encoding, DicomDataSet& dataSet,
                   DicomError* error) {
  EncodeState st;
  st.encoding = encoding;
  st.error = error;
  return EncodeLevel(stream, dataSet, st);
}

std::unique_ptr<DicomDataSet> ReadDicomFile(const std::string& path, ReadMode mode,
                                            DicomError* error) {
  uint64_t fileSize = 0;
  FilePtr file = OpenInputFile(path, error, &fileSize);
  if (!file) return nullptr;
  FileStart start;
  if (!DetectFileStartOf(file.get(), fileSize, start, error)) return nullptr;
  auto stream =
      DicomStream::OverFile(file.get(), start.offset, fileSize, mode == ReadMode::FullRead);
  auto ds = std::make_unique<DicomDataSet>();
  const bool ok = ParseFileDataSet(*stream, start, mode, *ds, error);
  return Finish(std::move(ds), ok, error);
}

std::unique_ptr<DicomDataSet> ReadDicomMemory(const uint8_t* data, size_t size, ReadMode mode,
                                              DicomError* error) {
  const FileStart start = DetectFileStart(data, size);
  auto stream = DicomStream::OverMemory(data, size, ByteOrder::Little);
  // The preamble and "DICM" are skipped so parsing starts at the first element.
  stream->Skip(start.offset);
  auto ds = std::make_unique<DicomDataSet>();
  const bool ok = ParseFileDataSet(*stream, start, mode, *ds, error);
  return Finish(std::move(ds), ok, error);
}

void JoinFragments(DicomDataSet& dataSet) {
  DicomElement* pixels = dataSet.FindElement(0x7FE0, 0x0010);
  // Only encapsulated pixel data with at least one item after the first is joined; the first item
  // is left out, as in encapsulated pixel data it holds the offset table.
  if (!pixels || pixels->HasValue() || pixels->ItemCount() <= 1) return;
  const uint64_t rows = dataSet.GetUShort(0x0028, 0x0010);
  const uint64_t columns = dataSet.GetUShort(0x0028, 0x0011);
  const uint64_t bits = dataSet.GetUShort(0x0028, 0x0100);
  // Example: 512 rows, 512 columns and 16 bits give 524288 bytes per frame; any of the three
  // missing gives 0 and nothing changes.
  const uint64_t frameSize = rows * columns * bits / 8;
  if (frameSize == 0) return;
  const size_t frames = pixels->ItemCount() - 1;
  const uint64_t total = frames * frameSize;
  // The total must fit a 32-bit element length below the undefined-length value.
  if (total > 0xFFFFFFFEu) return;
  const auto& items = *pixels->Items();
  // The frames are filled from the fragments; a header that promises far more
  // than the fragments hold (a hostile or broken file) must not make us
  // allocate it. Short fragments are padded with black, up to half the total.
  uint64_t held = 0;
  for (size_t i = 1; i < items.size(); ++i) {
    const DicomElement* fragment = items[i]->FindElement(0xFFFE, 0xE000);
    // Any fragment without bytes leaves the pixel data as it is.
    if (!fragment || !fragment->HasValue()) return;
    held += std::min<uint64_t>(fragment->length, frameSize);
  }
  if (held * 2 < total) return;
  auto buffer = std::make_unique<uint8_t[]>(total);
  for (size_t i = 1; i < items.size(); ++i) {
    const DicomElement* fragment = items[i]->FindElement(0xFFFE, 0xE000);
    // A fragment longer than a frame is cut at the frame: it must not spill into its neighbour.
    const uint64_t n = std::min<uint64_t>(fragment->length, frameSize);
    uint8_t* slot = buffer.get() + (i - 1) * frameSize;
    std::memcpy(slot, fragment->Value(), n);
    // Within each copied frame, every adjacent pair of bytes is swapped.
    for (uint64_t k = 0; k + 1 < n; k += 2) std::swap(slot[k], slot[k + 1]);
  }
  pixels->ReplaceValue(std::move(buffer), static_cast<uint32_t>(total));
}

std::unique_ptr<DicomDataSet> ReadDicomImage(const std::string& path, ReadMode mode,
                                             DicomError* error) {
  auto ds = ReadDicomFile(path, mode, error);
  if (!ds) return nullptr;
  if (ds->FindElement(0x7FE0, 0x0010)) {
    // Decompression runs first, then any fragments left are joined into one value.
    if (!DecompressPixelData(*ds, error)) return nullptr;
    JoinFragments(*ds);
  }
  return ds;
}

void BuildFileMetaHeader(DicomDataSet& dataSet, FileLayout layout) {
  std::string transferSyntax;
  // An existing transfer syntax is kept; otherwise the layout picks explicit or implicit little
  // endian.
  if (const DicomElement* ts = dataSet.FindElement(0x0002, 0x0010)) {
    transferSyntax = TransferSyntaxText(ts->Value(), ts->length);
  } else {
    transferSyntax =
        layout == FileLayout::PartTenExplicit ? kExplicitLittleUid : kImplicitLittleUid;
  }
  // SOP class and instance are copied before the meta group is rebuilt, to go into (0002,0002) and
  // (0002,0003).
  auto sopClass = dataSet.CopyElement(0x0008, 0x0016);
  auto sopInstance = dataSet.CopyElement(0x0008, 0x0018);

  DicomDataSet scratch;
  // Every group 0002 element is dropped by moving the others through a scratch set and back.
  while (auto e = dataSet.PopNext()) {
    if (e->group != 0x0002) scratch.AddElement(std::move(e));
  }
  while (auto e = scratch.PopNext()) dataSet.AddElement(std::move(e));

  static const uint8_t kVersion[2] = {0x00, 0x01};
  dataSet.AddElement(DicomElement::FromBytes(0x0002, 0x0001, vr::OB, kVersion));
  if (sopClass) {
    dataSet.AddElement(DicomElement::FromBytes(0x0002, 0x0002, vr::UI, sopClass->Bytes()));
  }
  if (sopInstance) {
    dataSet.AddElement(DicomElement::FromBytes(0x0002, 0x0003, vr::UI, sopInstance->Bytes()));
  }
  dataSet.AddElement(DicomElement::FromText(0x0002, 0x0010, vr::UI, transferSyntax));
  dataSet.AddElement(DicomElement::FromText(0x0002, 0x0012, vr::UI, kImplementationClassUid));
  dataSet.AddElement(DicomElement::FromText(0x0002, 0x0013, vr::SH, kImplementationVersionName));
}

namespace {
// The whole file image, preamble and meta header included, in the stream's blocks.
std::unique_ptr<DicomStream> EncodeFile(FileLayout layout, DicomDataSet& dataSet,
                                        DicomError* error) {
  // Pixels decoded on reading keep the source's transfer syntax until converted; a file
  // saying RLE, JPEG, JPEG-LS or JPEG 2000 over raw pixels would be read as garbage.
  if (const DicomElement* ts = dataSet.FindElement(0x0002, 0x0010)) {
    const std::string syntax = TransferSyntaxText(ts->Value(), ts->length);
    const DicomElement* pixels = dataSet.FindElement(0x7FE0, 0x0010);
    if (layout != FileLayout::RawDataSet && pixels && !pixels->HasItems() &&
        IsEncapsulatedSyntax(syntax)) {
      if (error) {
        error->Set("decoded pixel data cannot be written under the compressed transfer syntax " +
                   syntax);
      }
      return nullptr;
    }
  }
  auto stream = DicomStream::ForWriting();
  Encoding encoding = Encoding::ImplicitLittle;
  if (layout != FileLayout::RawDataSet) {
    BuildFileMetaHeader(dataSet, layout);
    // Elements read from an implicit-VR body carry no VR: an explicit body gets the
    // dictionary's, so that only elements no dictionary knows go out as UN.
    AssignDictionaryVrs(dataSet, PixelVrContext::Of(dataSet));
    encoding = Encoding::ExplicitLittle;  // the meta header is always explicit VR little endian
    stream->WriteZeros(128);
    stream->WriteBytes(reinterpret_cast<const uint8_t*>("DICM"), 4);
  }
  // The meta header comes first in a file even when the body holds groups below 0002
  // (private data some writers put there), so group 0002 is encoded on its own first.
  EncodeState st;
  st.encoding = encoding;
  st.error = error;
  if (layout != FileLayout::RawDataSet) {
    DicomDataSet meta, body;
    while (auto e = dataSet.PopNext()) {
      // Group-length elements are dropped on writing.
      if (e->element == 0x0000) continue;  // made anew on output
      (e->group == 0x0002 ? meta : body).AddElement(std::move(e));
    }
    // Meta and body share one state, so the transfer syntax in the meta group switches the
    // encoding at the body's first element.
    if (!EncodeLevel(*stream, meta, st) || !EncodeLevel(*stream, body, st)) return nullptr;
    return stream;
  }
  if (!EncodeLevel(*stream, dataSet, st)) return nullptr;
  return stream;
}
}  // namespace

bool EncodeDicomFile(FileLayout layout, DicomDataSet& dataSet, std::vector<uint8_t>& out,
                     DicomError* error) {
  auto stream = EncodeFile(layout, dataSet, error);
  if (!stream) return false;
  // `out` is replaced only when encoding succeeds.
  out = stream->TakeOutput();
  return true;
}

bool WriteDicomFile(const std::string& path, FileLayout layout,
                    std::unique_ptr<DicomDataSet> dataSet, DicomError* error) {
  if (!dataSet) {
    if (error) error->Set("no data set to write");
    return false;
  }
  // Encode completely before touching the target, and replace it in one rename:
  // a failed write never leaves a half-written or emptied file behind.
  auto stream = EncodeFile(layout, *dataSet, error);
  if (!stream) return false;

  FileReplacement file;
  if (!file.Begin(path, error)) return false;
  stream->Flush(file);
  return file.Commit(error);
}

}  // namespace tolmar
