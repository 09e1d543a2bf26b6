/*
 * Finds an icon image stored in element (0007,0001) of a file's leading groups and returns it as a
 * packed device-independent bitmap. ReadDicomIcon reads at most the first 64 MiB of the file, in
 * 64 KiB chunks, and passes the bytes to ReadDicomIconFromMemory. That function skips an optional
 * 128-byte preamble and the "DICM" marker, then hops from group to group by each group's length
 * element until it reaches group 0007. Inside that group it walks the element headers with
 * ReadHeader. An icon value is either copied as a ready bitmap after a five-byte prefix, or
 * converted from a grey raster by GreyIconToDib. Every failure reports a byte offset through
 * DicomError.
 */
#include "IconReader.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>

#include "ByteReader.h"
#include "ByteWriter.h"
#include "FileAccess.h"

namespace tolmar {

namespace {

// A reader from offset `at` on; every read fails when `at` lies past the end.
ByteReader ReaderAt(std::span<const uint8_t> bytes, size_t at) {
  // Clamping to an empty span avoids calling subspan with an offset past the end, which would be
  // undefined behaviour. A header that points past the data then just yields a reader that has
  // nothing to give.
  return ByteReader(at <= bytes.size() ? bytes.subspan(at) : std::span<const uint8_t>());
}

// Records the message together with the byte offset it concerns, and always answers false so
// callers can return it directly.
bool Fail(DicomError* error, const std::string& what, uint64_t at) {
  if (error) error->Set(what, at);
  return false;
}

// An element header at `p`: explicit VR when the two bytes after the tag are letters.
struct Header {
  uint16_t group, element;
  uint32_t length;
  size_t size;  // header bytes
};

// Fills h from the tag at `at`. In implicit VR the header is a 4-byte tag plus a 32-bit length, 8
// bytes in all. In explicit VR, the two-letter VRs tested below (OB, OW, OF, OD, OL, SQ, UN, UT)
// take a tag, the VR, two reserved bytes and a 32-bit length, 12 bytes in all. Any other VR takes
// a 16-bit length, 8 bytes in all. Answers false when the bytes run out part-way.
bool ReadHeader(std::span<const uint8_t> bytes, size_t at, bool explicitVr, Header& h) {
  ByteReader r = ReaderAt(bytes, at);
  if (!r.U16(h.group) || !r.U16(h.element)) return false;
  if (!explicitVr) {
    h.size = 8;
    return r.U32(h.length);
  }
  uint8_t a = 0;
  uint8_t b = 0;
  if (!r.U8(a) || !r.U8(b)) return false;
  const bool longLength =
      (a == 'O' && (b == 'B' || b == 'W' || b == 'F' || b == 'D' || b == 'L')) ||
      (a == 'S' && b == 'Q') || (a == 'U' && (b == 'N' || b == 'T'));
  if (longLength) {
    h.size = 12;
    return r.Skip(2) && r.U32(h.length);
  }
  uint16_t shortLength = 0;
  if (!r.U16(shortLength)) return false;
  h.length = shortLength;
  h.size = 8;
  return true;
}

// Form (b): marker, width, height, then width x height grey bytes (top row first).
bool GreyIconToDib(std::span<const uint8_t> value, std::vector<uint8_t>& dib) {
  ByteReader r(value);
  uint16_t width = 0;
  uint16_t height = 0;
  if (!r.Skip(2) || !r.U16(width) || !r.U16(height)) return false;
  // Refuses a zero width or height, and a raster larger than what is left in the value. The
  // product is formed in 64 bits, so 65535 × 65535 cannot wrap.
  if (width == 0 || height == 0 || static_cast<uint64_t>(width) * height > r.Remaining()) return false;
  const std::span<const uint8_t> pixels = r.Take(static_cast<size_t>(width) * height);
  // Rows are padded to a multiple of four bytes. Example: width 5 and height 2 give stride 8 and
  // an image size of 16. The last input row is written first, followed by 3 zero bytes.
  const uint32_t stride = (width + 3u) & ~3u;
  std::vector<uint8_t> start;
  // Reserves the exact final size: a 40-byte header, a 256 × 4 = 1024-byte palette, then stride ×
  // height pixel bytes.
  start.reserve(40 + 1024 + static_cast<size_t>(stride) * height);
  ByteWriter w(std::move(start));
  // Header fields in order: header size, width, height, one plane, 8 bits per pixel, no
  // compression, the image byte count, two zero resolutions, 256 palette colours used, and zero
  // important colours.
  w.U32(40);
  w.U32(width);
  w.U32(height);  // positive: bottom-up rows
  w.U16(1);
  w.U16(8);
  w.U32(0);
  w.U32(stride * height);
  w.U32(0);
  w.U32(0);
  w.U32(256);
  w.U32(0);
  // Grey palette: entry i has blue, green and red all equal to i, and a zero fourth byte, so each
  // pixel byte shows as its own grey level.
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<uint8_t>(i);
    w.U8(v);
    w.U8(v);
    w.U8(v);
    w.U8(0);
  }
  // Counts row down from height − 1 to 0 so that the bottom input row is written first. The
  // post-decrement test stops after row 0 without wrapping the unsigned counter.
  for (uint32_t row = height; row-- > 0;) {
    w.Bytes(pixels.subspan(static_cast<size_t>(row) * width, width));
    w.Zeros(stride - width);
  }
  dib = w.Take();
  return true;
}

}  // namespace

bool ReadDicomIconFromMemory(const uint8_t* data, size_t size, std::vector<uint8_t>& packedDib,
                             DicomError* error) {
  const std::span<const uint8_t> bytes(data, size);
  size_t at = 0;
  // When the marker is present, the 128 preamble bytes, read as signed, must sum to zero, or the
  // file is refused. Without the marker the walk starts at offset 0.
  if (size >= 132 && std::memcmp(data + 128, "DICM", 4) == 0) {
    int sum = 0;
    for (int i = 0; i < 128; ++i) sum += static_cast<int8_t>(data[i]);
    if (sum != 0) return Fail(error, "preamble is not empty", 0);
    at = 132;
  }
  // Walk the low groups by their group lengths, up to group 0007.
  while (at + 8 <= size) {
    uint16_t group = 0;
    ReaderAt(bytes, at).U16(group);
    if (group > 0x0007) break;
    // Each group decides its own VR mode by whether its group-length element carries the letters
    // UL at the VR position. The same mode is then used for every element of group 0007.
    const bool explicitVr = data[at + 4] == 'U' && data[at + 5] == 'L';
    Header h{};
    uint32_t groupLength = 0;
    // Every group must open with its (gggg,0000) element of length 4. Without it there is no way
    // to step over the group.
    if (!ReadHeader(bytes, at, explicitVr, h) || h.element != 0x0000 || h.length != 4 ||
        !ReaderAt(bytes, at + h.size).U32(groupLength)) {
      return Fail(error, "group without a group length", at);
    }
    at += h.size + 4;
    // Written as groupLength > size - at, not as at + groupLength > size. Here at is at most size,
    // so the subtraction cannot wrap.
    if (groupLength > size - at) return Fail(error, "group runs past the end of the file", at);
    if (group != 0x0007) {
      at += groupLength;
      continue;
    }
    const size_t end = at + groupLength;
    // Only group 0007 is walked. Passing bytes.first(end) stops ReadHeader from reading a header
    // that crosses the group's end; such a partial header just ends the walk.
    while (at < end) {
      Header e{};
      if (!ReadHeader(bytes.first(end), at, explicitVr, e)) break;
      const size_t valueAt = at + e.size;
      if (e.length > end - valueAt) return Fail(error, "icon element runs past its group", at);
      // Any element other than (0007,0001) is stepped over by its length.
      if (e.group == 0x0007 && e.element == 0x0001) {
        const uint8_t* value = data + valueAt;
        // A value longer than the five-byte prefix is taken as a ready bitmap, and the bytes after
        // the prefix are copied unchanged.
        if (e.length > 5 && std::memcmp(value, "QV-KT", 5) == 0) {
          packedDib.assign(value + 5, value + e.length);
          return true;
        }
        uint16_t marker = 0;
        const std::span<const uint8_t> icon = bytes.subspan(valueAt, e.length);
        // Otherwise the value must begin with the 16-bit marker compared here and must convert as
        // a grey raster. Any other form is reported at the element's offset.
        if (ByteReader(icon).U16(marker) && marker == 0x7875 && GreyIconToDib(icon, packedDib)) {
          return true;
        }
        return Fail(error, "icon in an unknown form", at);
      }
      at = valueAt + e.length;
    }
    // A group 0007 without (0007,0001) ends the search, and the function reports "no icon".
    break;
  }
  return Fail(error, "no icon", at);
}

bool ReadDicomIcon(const std::string& path, std::vector<uint8_t>& packedDib, DicomError* error) {
  FilePtr in = OpenInputFile(path, error);
  if (!in) return false;
  // Only the groups up to 0007 matter; read the head of the file in growing steps.
  std::vector<uint8_t> head;
  std::vector<uint8_t> chunk(65536);
  for (;;) {
    const size_t got = std::fread(chunk.data(), 1, chunk.size(), in.get());
    head.insert(head.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
    if (got < chunk.size()) break;
    if (head.size() >= (64u << 20)) break;  // icons live in the first groups, never this far
  }
  return ReadDicomIconFromMemory(head.data(), head.size(), packedDib, error);
}

}  // namespace tolmar
