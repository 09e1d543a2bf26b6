/*
 * Converts the pixel data element of a data set between uncompressed form and several compressed
 * forms. These are zlib (ZIP) and ELPEG, JPEG through the codec library, and RLE, JPEG-LS and JPEG
 * 2000 through the decoder plug-in. The kind text in (0500,0001), or failing that the transfer
 * syntax, chooses the path. Whole-value operations replace (7FE0,0010), and after decoding they
 * set the kind to NONE. DecompressFrame instead decodes a single fragment without changing the
 * data set. PixelLayout and StandardLayout derive frame sizes from the image attributes, and the
 * decoding paths refuse output sizes far beyond the compressed length before allocating.
 */
#include "PixelCompression.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "DicomCodec.h"
#include "ElpegCodec.h"
#include "PixcodecLibrary.h"
#include "PixdecodeLibrary.h"
#include "ZlibLibrary.h"

namespace tolmar {

namespace {

// The suite's own attributes: (0500,0001) holds the compression kind text and (0500,0002) holds
// the ELPEG row table.
constexpr uint16_t kKindGroup = 0x0500;
constexpr uint16_t kKindElement = 0x0001;
constexpr uint16_t kRowTableElement = 0x0002;
// Transfer syntax UIDs that CompressJpeg writes and that CompressionKind maps back to JPEGLOSSLESS
// or JPEGLOSSY, alongside the standard UIDs.
constexpr const char* kOwnLosslessSyntax = "1.2.840.780701.1.2.4.70";
constexpr const char* kOwnLossySyntax = "1.2.840.780701.1.2.4.50";

bool Fail(DicomError* error, const std::string& what) {
  if (error) error->Set(what);
  return false;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The pixel description every codec path needs.
struct PixelLayout {
  uint64_t rows = 0;
  uint64_t columns = 0;
  uint64_t bitsAllocated = 0;
  uint64_t bitsStored = 0;
  bool rgb = false;
  bool monochrome = false;
  long frames = 1;

  // Reads the image attributes once. frames stays 1 when (0028,0008) is absent, and non-numeric
  // text there gives 0.
  explicit PixelLayout(const DicomDataSet& ds) {
    rows = ds.GetUShort(0x0028, 0x0010);
    columns = ds.GetUShort(0x0028, 0x0011);
    bitsAllocated = ds.GetUShort(0x0028, 0x0100);
    bitsStored = ds.GetUShort(0x0028, 0x0101);
    const std::string photometric = ds.GetText(0x0028, 0x0004);
    rgb = StartsWith(photometric, "RGB");
    monochrome = StartsWith(photometric, "MON");
    if (ds.FindElement(0x0028, 0x0008)) {
      frames = std::strtol(ds.GetText(0x0028, 0x0008).c_str(), nullptr, 10);
    }
  }
  bool Supported() const { return rgb || monochrome; }
  // Bytes of one frame: rows × columns × bits allocated / 8, × 3 for "RGB";
  // 0 for any photometric interpretation other than "RGB…" or "MON…".
  uint64_t FrameSize() const {
    if (!Supported()) return 0;
    // Example: 512 × 512 at 16 bits MONOCHROME2 gives 524288 bytes; 256 × 256 at 8 bits RGB gives
    // 196608.
    return rows * columns * bitsAllocated / 8 * (rgb ? 3 : 1);
  }
  // The JPEG paths count "RGB" as 24 bits whatever is allocated.
  uint64_t JpegFrameSize() const { return rows * columns * (rgb ? 24 : bitsAllocated) / 8; }
  // The bits handed to the codec library.
  int CodecBits() const {
    if (rgb) return 24;
    // Eight stored bits in a wider allocation are given to the codec as 10 bits. CodecFrameSize
    // counts that as two bytes per pixel, which matches the 16-bit samples held in memory.
    if (bitsStored == 8 && bitsAllocated > 8) return 10;
    return static_cast<int>(bitsStored);
  }
  // Bytes of one frame as the codec library reads or writes it for CodecBits().
  uint64_t CodecFrameSize() const {
    const int bits = CodecBits();
    // 24 bits give 3 bytes per pixel, 9 to 16 bits give 2, and up to 8 bits give 1. Example: 12
    // stored in 16 allocated gives 2 bytes, equal to the JPEG stride. 12 stored in 8 allocated
    // gives 2 against a stride of 1, so CompressJpeg refuses it.
    const uint64_t bytesPerPixel = bits == 24 ? 3 : bits > 8 ? 2 : 1;
    return rows * columns * bytesPerPixel;
  }
};

bool SetKind(DicomDataSet& ds, const char* kind) {
  return ds.SetElement(DicomElement::FromText(kKindGroup, kKindElement, vr::CS, kind));
}

// Replaces the pixel data value by an owned buffer, keeping the element and its VR.
bool ReplacePixelValue(DicomDataSet& ds, std::unique_ptr<uint8_t[]> buffer, uint32_t length) {
  // The old VR is kept so that OB data stays OB and OW data stays OW; a data set without the
  // element gets OW.
  const DicomElement* old = ds.FindElement(0x7FE0, 0x0010);
  const uint16_t vrCode = old ? old->vr : vr::OW;
  return ds.SetElement(DicomElement::Adopt(0x7FE0, 0x0010, vrCode, std::move(buffer), length));
}

// Parses the number after a kind prefix: nothing, or blanks and a decimal number.
bool ParseKindNumber(const std::string& rest, int& number) {
  number = 0;
  size_t i = 0;
  while (i < rest.size() && std::isspace(static_cast<unsigned char>(rest[i]))) ++i;
  if (i == rest.size()) return true;
  char* end = nullptr;
  const long value = std::strtol(rest.c_str() + i, &end, 10);
  if (end == rest.c_str() + i) return false;
  while (*end && std::isspace(static_cast<unsigned char>(*end))) ++end;
  if (*end) return false;
  number = static_cast<int>(std::max<long>(std::min<long>(value, INT_MAX), INT_MIN));
  return true;
}

// ---------------------------------------------------------------- ZIP

bool CompressZip(DicomDataSet& ds, int level, DicomError* error) {
  // Fails before any allocation when zlib cannot be loaded or the pixel value is empty, and leaves
  // the data set unchanged in both cases.
  const ZlibFunctions* zlib = ZlibLibrary();
  if (!zlib) return Fail(error, "zlib is not available");
  const DicomElement* pixels = ds.FindElement(0x7FE0, 0x0010);
  if (!pixels || !pixels->HasValue() || pixels->length == 0) {
    return Fail(error, "no pixel data to compress");
  }
  // The result must be smaller than the original: a buffer of the same size bounds it.
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[pixels->length]);
  unsigned long compressedLength = pixels->length;
  if (zlib->compress2(buffer.get(), &compressedLength, pixels->Value(), pixels->length, level) !=
      0) {
    return Fail(error, "zlib compression failed or did not make the pixel data smaller");
  }
  // Copies into a buffer of the exact length, so the element owns no spare bytes beyond the
  // compressed stream.
  std::unique_ptr<uint8_t[]> exact(new uint8_t[compressedLength]);
  std::memcpy(exact.get(), buffer.get(), compressedLength);
  if (!ReplacePixelValue(ds, std::move(exact), static_cast<uint32_t>(compressedLength))) {
    return Fail(error, "cannot replace the pixel data");
  }
  SetKind(ds, "ZIP");
  return true;
}

// Inflates exactly `expected` bytes; a stream that would yield more is refused by zlib
// before it writes past the buffer, one that yields fewer is refused here.
bool InflateExactly(const uint8_t* source, uint64_t sourceLength, uint8_t* destination,
                    uint64_t expected, DicomError* error) {
  const ZlibFunctions* zlib = ZlibLibrary();
  if (!zlib) return Fail(error, "zlib is not available");
  // produced starts as the buffer's capacity, and zlib sets it to the number of bytes it actually
  // wrote.
  unsigned long produced = expected;
  int status = 0;
  // uncompress2, when the loaded zlib offers it, also reports how much input it consumed, so
  // trailing bytes after the stream can be detected.
  if (zlib->uncompress2) {
    unsigned long consumed = sourceLength;
    status = zlib->uncompress2(destination, &produced, source, &consumed);
    // The writer may have added one pad byte to an odd length; more is not ours.
    if (status == 0 && sourceLength - consumed > 1) {
      return Fail(error, "compressed pixel data is longer than its zlib stream");
    }
  } else {
    status = zlib->uncompress(destination, &produced, source, sourceLength);
  }
  if (status != 0)
    return Fail(error, "zlib stream is corrupt, truncated or larger than the frames");
  if (produced != expected) return Fail(error, "zlib stream does not fill the frames");
  return true;
}

// No codec here expands its input more than this; a header promising more
// than that from a short value is broken or hostile, and must not make us
// allocate what it promises.
constexpr uint64_t kMaxExpansion = 4096;
constexpr const char* kTooShort = "compressed data too short for the frames the header promises";
// Outputs up to 1 MiB are allowed whatever the input length. Above that, each input byte may yield
// at most 4096 output bytes.
constexpr uint64_t kAlwaysAllowed = uint64_t{1} << 20;

// Example: a 64 MiB output needs at least 16384 input bytes, while a 512 KiB output passes even
// from 10 bytes.
bool PlausibleOutput(uint64_t output, uint64_t input) {
  return output <= kAlwaysAllowed || output / kMaxExpansion <= input;
}

bool DecompressZip(DicomDataSet& ds, DicomError* error) {
  const PixelLayout layout(ds);
  const DicomElement* pixels = ds.FindElement(0x7FE0, 0x0010);
  if (!pixels || !pixels->HasValue()) return Fail(error, "no compressed pixel data");
  const uint64_t frameSize = layout.FrameSize();
  if (frameSize == 0) return Fail(error, "rows, columns, bits allocated or photometric missing");
  // Several frames were compressed as one value.
  const uint64_t frames = layout.frames > 1 ? static_cast<uint64_t>(layout.frames) : 1;
  const uint64_t expected = frameSize * frames;
  // Keeps the new element length below the largest 32-bit value before the uint32_t cast used
  // further down.
  if (expected > 0xFFFFFFFEu) return Fail(error, "pixel data too large");
  if (!PlausibleOutput(expected, pixels->length)) return Fail(error, kTooShort);
  // Allocated only after the size checks. A bad_alloc here becomes an ordinary error through
  // FailingOnExhaustedMemory.
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[expected]);
  if (!InflateExactly(pixels->Value(), pixels->length, buffer.get(), expected, error)) return false;
  if (!ReplacePixelValue(ds, std::move(buffer), static_cast<uint32_t>(expected))) {
    return Fail(error, "cannot replace the pixel data");
  }
  // Once the kind reads NONE, CompressionKind and StandardCodecOf lead to no further decoding of
  // this data set.
  SetKind(ds, "NONE");
  return true;
}

// ---------------------------------------------------------------- ELPEG

bool CompressElpeg(DicomDataSet& ds, DicomError* error) {
  const PixelLayout layout(ds);
  // ELPEG codes a single 16-bit frame. The test is on whether (0028,0008) is present, so even a
  // count of 1 there is refused.
  if (layout.bitsAllocated != 16) return Fail(error, "ELPEG needs 16 bits allocated");
  if (ds.FindElement(0x0028, 0x0008)) return Fail(error, "ELPEG codes single-frame images only");
  if (layout.rows == 0 || layout.columns == 0) return Fail(error, "rows or columns missing");
  const DicomElement* pixels = ds.FindElement(0x7FE0, 0x0010);
  const uint64_t needed = layout.rows * layout.columns * 2;
  if (!pixels || !pixels->HasValue() || pixels->length < needed) {
    return Fail(error, "pixel data missing or shorter than the image");
  }
  if (pixels->Value()[1] & 0x80) return Fail(error, "ELPEG refuses negative pixel values");
  std::vector<uint8_t> records;
  std::vector<uint16_t> table;
  if (!ElpegEncode(pixels->Value(), static_cast<uint32_t>(layout.rows),
                   static_cast<uint32_t>(layout.columns), records, table)) {
    return Fail(error, "an ELPEG row record is too long");
  }
  if (records.size() > 0xFFFFFFFEu) return Fail(error, "ELPEG data too large");
  // The row table is stored as 16-bit little-endian words, low byte first: 0x1234 becomes 34 12.
  std::unique_ptr<uint8_t[]> tableBytes(new uint8_t[table.size() * 2]);
  for (size_t i = 0; i < table.size(); ++i) {
    tableBytes[2 * i] = static_cast<uint8_t>(table[i] & 0xFF);
    tableBytes[2 * i + 1] = static_cast<uint8_t>(table[i] >> 8);
  }
  // At least one byte is allocated even when there are no records, so the element adopts a real
  // buffer of length 0.
  std::unique_ptr<uint8_t[]> data(new uint8_t[records.empty() ? 1 : records.size()]);
  if (!records.empty()) std::memcpy(data.get(), records.data(), records.size());
  SetKind(ds, "ELPEG");
  ds.SetElement(DicomElement::Adopt(kKindGroup, kRowTableElement, vr::OW, std::move(tableBytes),
                                    static_cast<uint32_t>(table.size() * 2)));
  ReplacePixelValue(ds, std::move(data), static_cast<uint32_t>(records.size()));
  return true;
}

bool DecodeElpeg(const DicomDataSet& ds, const uint8_t* data, uint64_t length, uint8_t* output,
                 uint64_t outputSize, DicomError* error) {
  const PixelLayout layout(ds);
  const DicomElement* table = ds.FindElement(kKindGroup, kRowTableElement);
  if (!table || !table->HasValue()) return Fail(error, "ELPEG row table missing");
  if (layout.rows == 0 || layout.columns == 0) return Fail(error, "rows or columns missing");
  // The caller's buffer must hold exactly one 16-bit frame, and the table holds length / 2 words.
  if (outputSize != layout.rows * layout.columns * 2) {
    return Fail(error, "ELPEG image size does not match the frame");
  }
  if (!ElpegDecode(data, length, table->Value(), table->length / 2,
                   static_cast<uint32_t>(layout.rows), static_cast<uint32_t>(layout.columns),
                   output)) {
    return Fail(error, "ELPEG data is corrupt or does not match its row table");
  }
  return true;
}

bool DecompressElpeg(DicomDataSet& ds, DicomError* error) {
  // Only a data set whose kind text starts with ELPEG is decoded here.
  if (!StartsWith(ds.GetText(kKindGroup, kKindElement), "ELPEG")) {
    return Fail(error, "not ELPEG data");
  }
  const PixelLayout layout(ds);
  const DicomElement* pixels = ds.FindElement(0x7FE0, 0x0010);
  if (!pixels || !pixels->HasValue()) return Fail(error, "no compressed pixel data");
  const uint64_t size = layout.rows * layout.columns * 2;
  if (size == 0 || size > 0xFFFFFFFEu) return Fail(error, "rows or columns missing");
  if (!PlausibleOutput(size, pixels->length)) return Fail(error, kTooShort);
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[size]);
  if (!DecodeElpeg(ds, pixels->Value(), pixels->length, buffer.get(), size, error)) return false;
  ReplacePixelValue(ds, std::move(buffer), static_cast<uint32_t>(size));
  SetKind(ds, "NONE");
  // The row table is emptied, since the pixels it described have been replaced.
  ds.SetElement(DicomElement::Empty(kKindGroup, kRowTableElement, vr::OW));
  return true;
}

// ---------------------------------------------------------------- JPEG

bool CheckJpegLayout(const PixelLayout& layout, DicomError* error) {
  if (!layout.Supported()) return Fail(error, "photometric interpretation not RGB or MONOCHROME");
  if (layout.rows == 0 || layout.columns == 0) return Fail(error, "rows or columns missing");
  return true;
}

// An absent planar configuration, or the value 0 (samples interleaved per pixel), is accepted.
bool PlanarConfigurationOk(const DicomDataSet& ds) {
  return !ds.FindElement(0x0028, 0x0006) || ds.GetUShort(0x0028, 0x0006) == 0;
}

bool CompressJpeg(DicomDataSet& ds, bool lossless, int quality, DicomError* error) {
  // Encodes each frame on its own and builds an encapsulated value: an offset-table item, then one
  // fragment item per frame. The compress call reports only a length, and getCompressed then fills
  // a buffer of that length, so each frame makes the two calls in turn.
  const PixcodecFunctions* codec = PixcodecLibrary();
  if (!codec) return Fail(error, "the JPEG codec library is not available");
  if (lossless ? !codec->CanCompressLossless() : !codec->CanCompressLossy()) {
    return Fail(error, "the JPEG codec library cannot compress this way");
  }
  const PixelLayout layout(ds);
  if (layout.bitsAllocated < 8 || layout.bitsAllocated > 16 || layout.bitsStored < 8 ||
      layout.bitsStored > 16) {
    return Fail(error, "JPEG needs 8 to 16 bits allocated and stored");
  }
  if (!CheckJpegLayout(layout, error)) return false;
  if (!PlanarConfigurationOk(ds)) return Fail(error, "JPEG needs interleaved colour pixels");
  if (layout.frames < 1) return Fail(error, "bad number of frames");
  const DicomElement* pixels = ds.FindElement(0x7FE0, 0x0010);
  if (!pixels || !pixels->HasValue()) return Fail(error, "no pixel data to compress");
  // Example: RGB at 100 × 100 gives 30000 bytes per frame whatever bits allocated says; MONOCHROME
  // at 16 bits and 100 × 100 gives 20000.
  const uint64_t stride = layout.JpegFrameSize();
  // The library reads one frame in its own sample size: it must be the frame stride,
  // and every frame must lie inside the value.
  if (layout.CodecFrameSize() != stride) {
    return Fail(error, "bits stored do not fit the bits allocated");
  }
  const uint64_t frames = static_cast<uint64_t>(layout.frames);
  // Example: 3 frames of 20000 bytes need a value of at least 60000 bytes; bytes beyond that are
  // allowed.
  if (stride * frames > pixels->length) return Fail(error, "pixel data shorter than its frames");
  if (layout.columns > INT_MAX || layout.rows > INT_MAX) return Fail(error, "image too large");

  const int bits = layout.CodecBits();
  auto encapsulated = DicomElement::Empty(0x7FE0, 0x0010, vr::OB);
  std::vector<std::unique_ptr<DicomDataSet>> fragments;
  // Four little-endian bytes per frame, each filled in once that frame's fragment position is
  // known.
  std::vector<uint8_t> offsets(frames * 4);
  uint64_t offset = 0;
  for (uint64_t k = 0; k < frames; ++k) {
    int length = 0;
    const uint8_t* frame = pixels->Value() + k * stride;
    // Version 2 takes a quality, which is 100 for lossless; version 1 takes none. Whichever
    // pointer is set follows the version that Bind found.
    const int status =
        codec->compressV2
            ? codec->compressV2(static_cast<int>(layout.columns), static_cast<int>(layout.rows),
                                bits, frame, &length, lossless ? 100 : quality)
            : codec->compressV1(static_cast<int>(layout.columns), static_cast<int>(layout.rows),
                                bits, frame, &length);
    if (status != 0 || length <= 0) {
      return Fail(error, "the JPEG codec library failed on frame " + std::to_string(k + 1));
    }
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[static_cast<size_t>(length)]);
    if (codec->getCompressed(bits, bytes.get()) != 0) {
      return Fail(error, "the JPEG codec library lost frame " + std::to_string(k + 1));
    }
    // Frame k's offset is the byte position of its item counted from the first fragment item,
    // written low byte first.
    for (int b = 0; b < 4; ++b) offsets[k * 4 + b] = static_cast<uint8_t>(offset >> (8 * b));
    // Fragments are written padded to even length: the offsets count the pad byte.
    offset += 8 + static_cast<uint64_t>(length) + (length & 1);
    if (offset > 0xFFFFFFFFu) return Fail(error, "compressed frames too large");
    auto item = std::make_unique<DicomDataSet>();
    item->AddElement(DicomElement::Adopt(0xFFFE, 0xE000, vr::kUnknown, std::move(bytes),
                                         static_cast<uint32_t>(length)));
    fragments.push_back(std::move(item));
  }
  auto table = std::make_unique<DicomDataSet>();
  table->AddElement(DicomElement::FromBytes(0xFFFE, 0xE000, vr::kUnknown, offsets));
  encapsulated->AppendItem(std::move(table));
  for (auto& item : fragments) encapsulated->AppendItem(std::move(item));

  ds.SetElement(std::move(encapsulated));
  SetKind(ds, lossless ? "JPEGLOSSLESS" : "JPEGLOSSY");
  // The transfer syntax becomes the suite's own JPEG UID, which CompressionKind later maps back to
  // this kind.
  ds.SetElement(DicomElement::FromText(0x0002, 0x0010, vr::UI,
                                       lossless ? kOwnLosslessSyntax : kOwnLossySyntax));
  return true;
}

bool DecodeJpegFragment(const PixelLayout& layout, bool lossless, const uint8_t* fragment,
                        uint64_t length, uint8_t* output, uint64_t outputSize, DicomError* error) {
  const PixcodecFunctions* codec = PixcodecLibrary();
  if (!codec) return Fail(error, "the JPEG codec library is not available");
  if (lossless ? !codec->CanDecompressLossless() : !codec->CanDecompressLossy()) {
    return Fail(error, "the JPEG codec library cannot decode lossy JPEG");
  }
  if (!fragment || length == 0) return Fail(error, "empty JPEG fragment");
  // The library's interface takes int sizes, so every size must fit in an int before the casts
  // below.
  if (length > INT_MAX || outputSize > INT_MAX || layout.columns > INT_MAX ||
      layout.rows > INT_MAX) {
    return Fail(error, "JPEG frame too large");
  }
  if (codec->decompress(static_cast<int>(layout.columns), static_cast<int>(layout.rows),
                        layout.CodecBits(), fragment, static_cast<int>(length), output,
                        static_cast<int>(outputSize)) != 0) {
    return Fail(error, "the JPEG codec library could not decode the frame");
  }
  return true;
}

bool IsLosslessKind(const std::string& kind) { return kind == "JPEGLOSSLESS"; }

// Decodes every fragment after the offset table into one buffer, with frame k at offset k × frame
// size. Only after all frames decode is the element replaced and the kind set to NONE.
bool DecompressJpeg(DicomDataSet& ds, bool lossless, DicomError* error) {
  const PixelLayout layout(ds);
  if (!CheckJpegLayout(layout, error)) return false;
  if (!PlanarConfigurationOk(ds)) return Fail(error, "JPEG needs interleaved colour pixels");
  DicomElement* pixels = ds.FindElement(0x7FE0, 0x0010);
  // Item 0 is the offset table, so at least two items are needed for one fragment.
  if (!pixels || pixels->ItemCount() < 2) return Fail(error, "no encapsulated JPEG frames");
  const auto& items = *pixels->Items();
  std::vector<std::pair<const uint8_t*, uint64_t>> fragments;
  for (size_t i = 1; i < items.size(); ++i) {
    const DicomElement* f = items[i]->FindElement(0xFFFE, 0xE000);
    if (!f || !f->HasValue()) return Fail(error, "empty JPEG fragment " + std::to_string(i));
    fragments.emplace_back(f->Value(), f->length);
  }
  // A single frame split over several fragments is decoded as one stream.
  std::vector<uint8_t> joined;
  // Fragments are joined only when the header says there is one frame. With several frames, each
  // fragment is taken as one frame.
  if (fragments.size() > 1 && layout.frames <= 1) {
    for (const auto& [bytes, n] : fragments) joined.insert(joined.end(), bytes, bytes + n);
    fragments.assign(1, {joined.data(), joined.size()});
  }
  const uint64_t frameSize = layout.JpegFrameSize();
  const uint64_t total = frameSize * fragments.size();
  if (frameSize == 0 || total > 0xFFFFFFFEu) return Fail(error, "bad frame size");
  uint64_t compressed = 0;
  for (const auto& fragment : fragments) compressed += fragment.second;
  if (!PlausibleOutput(total, compressed)) return Fail(error, kTooShort);
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[total]);
  for (size_t k = 0; k < fragments.size(); ++k) {
    if (!DecodeJpegFragment(layout, lossless, fragments[k].first, fragments[k].second,
                            buffer.get() + k * frameSize, frameSize, error)) {
      if (error) error->what += " (frame " + std::to_string(k + 1) + ")";
      return false;
    }
  }
  // Decoded grey data wider than 8 bits becomes OW; RGB and 8-bit data become OB.
  const uint16_t vrCode = layout.bitsAllocated > 8 && !layout.rgb ? vr::OW : vr::OB;
  ds.SetElement(
      DicomElement::Adopt(0x7FE0, 0x0010, vrCode, std::move(buffer), static_cast<uint32_t>(total)));
  if (DicomElement* replaced = ds.FindElement(0x7FE0, 0x0010)) replaced->vr = vrCode;
  SetKind(ds, "NONE");
  return true;
}

// ---------------------------------------------------------------- RLE, JPEG-LS, JPEG 2000

// The standard's other compressed syntaxes, decoded by the plug-in (PixdecodeLibrary.h).
enum class StandardCodec { None = 0, Rle = 1, JpegLs = 2, Jpeg2000 = 3 };

// Gives the name used in error messages; None gives "uncompressed".
const char* CodecName(StandardCodec codec) {
  switch (codec) {
    case StandardCodec::Rle:
      return "RLE";
    case StandardCodec::JpegLs:
      return "JPEG-LS";
    case StandardCodec::Jpeg2000:
      return "JPEG 2000";
    case StandardCodec::None:
      break;
  }
  return "uncompressed";
}

// Only a data set without the suite's own compression kind (0500,0001) goes by its transfer
// syntax: "NONE" there means the pixels were decoded already.
StandardCodec StandardCodecOf(const DicomDataSet& ds) {
  if (ds.FindElement(kKindGroup, kKindElement)) return StandardCodec::None;
  const std::string ts = ds.GetText(0x0002, 0x0010);
  if (ts == "1.2.840.10008.1.2.5") return StandardCodec::Rle;
  if (ts == "1.2.840.10008.1.2.4.80" || ts == "1.2.840.10008.1.2.4.81") {
    return StandardCodec::JpegLs;
  }
  if (ts == "1.2.840.10008.1.2.4.90" || ts == "1.2.840.10008.1.2.4.91") {
    return StandardCodec::Jpeg2000;
  }
  return StandardCodec::None;
}

// The frame description the decoders check every stream against.
struct StandardLayout {
  PixdecodeFunctions::Frame frame{};
  long frames = 1;
  std::string photometric;

  // A missing (0028,0101) means bits stored equals bits allocated. A missing samples-per-pixel
  // value is taken as 3 for RGB or YBR photometric interpretations, and as 1 otherwise.
  StandardLayout(const DicomDataSet& ds, StandardCodec codec) {
    photometric = ds.GetText(0x0028, 0x0004);
    frame.kind = static_cast<int>(codec);
    frame.rows = ds.GetUShort(0x0028, 0x0010);
    frame.columns = ds.GetUShort(0x0028, 0x0011);
    frame.bitsAllocated = ds.GetUShort(0x0028, 0x0100);
    frame.bitsStored = ds.GetUShort(0x0028, 0x0101);
    if (!ds.FindElement(0x0028, 0x0101)) frame.bitsStored = frame.bitsAllocated;
    frame.pixelRepresentation = ds.GetUShort(0x0028, 0x0103);
    if (ds.FindElement(0x0028, 0x0002)) {
      frame.samples = ds.GetUShort(0x0028, 0x0002);
    } else {
      frame.samples = StartsWith(photometric, "RGB") || StartsWith(photometric, "YBR") ? 3 : 1;
    }
    if (ds.FindElement(0x0028, 0x0008)) {
      frames = std::strtol(ds.GetText(0x0028, 0x0008).c_str(), nullptr, 10);
    }
  }
  // Limits the plug-in may rely on, checked before any buffer is sized from them.
  bool Check(DicomError* error) const {
    if (frame.rows == 0 || frame.columns == 0) return Fail(error, "rows or columns missing");
    if (frame.samples != 1 && frame.samples != 3) {
      return Fail(error, "samples per pixel must be 1 or 3");
    }
    if (frame.bitsAllocated != 8 && frame.bitsAllocated != 16 && frame.bitsAllocated != 32) {
      return Fail(error, "bits allocated must be 8, 16 or 32");
    }
    if (frame.bitsStored < 1 || frame.bitsStored > frame.bitsAllocated) {
      return Fail(error, "bits stored out of range");
    }
    if (frames < 1) return Fail(error, "bad number of frames");
    return true;
  }
  // Each factor is widened to 64 bits before the multiplication. Example: 512 × 512 × 3 × 1 =
  // 786432 for 8-bit colour.
  uint64_t FrameSize() const {
    return uint64_t{static_cast<uint32_t>(frame.rows)} * static_cast<uint32_t>(frame.columns) *
           static_cast<uint32_t>(frame.samples) * static_cast<uint32_t>(frame.bitsAllocated / 8);
  }
};

// Run-length and wavelet coding shrink blank images far more than the other codecs; a
// header promising more than this from a short value is still refused.
constexpr uint64_t kMaxStandardExpansion = uint64_t{1} << 16;

bool DecodeStandardFrame(const StandardLayout& layout, const uint8_t* fragment, uint64_t length,
                         uint8_t* output, uint64_t outputSize, DicomError* error) {
  std::string why;
  const PixdecodeFunctions* plugin = PixdecodeLibrary(&why);
  if (!plugin) {
    return Fail(error, std::string(CodecName(static_cast<StandardCodec>(layout.frame.kind))) +
                           " frame cannot be decoded: " + why);
  }
  // The plug-in may write its own message into this 256-byte buffer. Any return other than 1 is a
  // failure, and an empty message falls back to a generic text.
  char message[256] = {};
  if (plugin->decodeFrame(&layout.frame, fragment, static_cast<size_t>(length), output,
                          static_cast<size_t>(outputSize), message, sizeof message) != 1) {
    return Fail(error, message[0] ? std::string(message) : std::string("the frame does not decode"));
  }
  return true;
}

// True when the fragment starts a new frame of the codec's streams.
bool StartsFrame(StandardCodec codec, const uint8_t* bytes, uint64_t length) {
  // Each codec's stream is recognised by its fixed opening bytes. RLE fragments never count as a
  // frame start here, so multi-frame RLE with extra fragments needs a valid offset table.
  if (codec == StandardCodec::Jpeg2000) {
    static const uint8_t kJp2[4] = {0, 0, 0, 12};
    return (length >= 4 && bytes[0] == 0xFF && bytes[1] == 0x4F && bytes[2] == 0xFF &&
            bytes[3] == 0x51) ||
           (length >= 12 && std::memcmp(bytes, kJp2, 4) == 0 && std::memcmp(bytes + 4, "jP  ", 4) == 0);
  }
  if (codec == StandardCodec::JpegLs) return length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
  return false;
}

// Groups the fragments (items after the offset table) into the frames: one each, all into
// one frame, by the offset table, or by where each codec's streams start.
bool FramesOfFragments(StandardCodec codec, const DicomElement& pixels, long frames,
                       std::vector<std::vector<std::pair<const uint8_t*, uint64_t>>>& out,
                       DicomError* error) {
  // Item 0 is the offset table and is skipped; every later item must have a non-empty fragment
  // value.
  const auto& items = *pixels.Items();
  std::vector<std::pair<const uint8_t*, uint64_t>> fragments;
  std::vector<uint64_t> positions;  // of each fragment's item, from the first one
  uint64_t position = 0;
  for (size_t i = 1; i < items.size(); ++i) {
    const DicomElement* f = items[i]->FindElement(0xFFFE, 0xE000);
    if (!f || !f->HasValue() || f->length == 0) {
      return Fail(error, "empty fragment " + std::to_string(i) + " in the pixel data");
    }
    fragments.emplace_back(f->Value(), f->length);
    positions.push_back(position);
    // Each item adds its 8-byte tag and length plus its value padded to even length. Example:
    // values of 5 and 10 bytes give positions 0 and 14.
    position += 8 + f->length + (f->length & 1u);
  }
  const auto count = static_cast<size_t>(frames);
  out.clear();
  // Equal counts: one fragment per frame, in order.
  if (fragments.size() == count) {
    for (const auto& f : fragments) out.push_back({f});
    return true;
  }
  // A single frame takes every fragment, and they are joined before decoding.
  if (count == 1) {
    out.push_back(fragments);
    return true;
  }
  if (fragments.size() < count) {
    return Fail(error, std::to_string(fragments.size()) + " fragments for " +
                           std::to_string(count) + " frames");
  }
  // The basic offset table: one 32-bit offset per frame, of its first fragment's item.
  std::vector<size_t> starts;
  const DicomElement* table = items[0]->FindElement(0xFFFE, 0xE000);
  // The table is used only when it has exactly one entry per frame, and each entry must name the
  // position of a fragment item.
  if (table && table->HasValue() && table->length == 4 * count) {
    for (size_t k = 0; k < count; ++k) {
      uint32_t offset = 0;
      std::memcpy(&offset, table->Value() + 4 * k, 4);
      const auto at = std::find(positions.begin(), positions.end(), offset);
      if (at == positions.end()) return Fail(error, "offset table points between fragments");
      starts.push_back(static_cast<size_t>(at - positions.begin()));
    }
  } else {
    for (size_t i = 0; i < fragments.size(); ++i) {
      if (StartsFrame(codec, fragments[i].first, fragments[i].second)) starts.push_back(i);
    }
  }
  // Example: 5 fragments and 2 frames, with JPEG-LS starts found at fragments 0 and 3. Frame 1
  // gets fragments 0 to 2, and frame 2 gets fragments 3 and 4.
  if (starts.size() != count || starts[0] != 0 || !std::is_sorted(starts.begin(), starts.end())) {
    return Fail(error, "cannot tell which of the " + std::to_string(fragments.size()) +
                           " fragments make up each of the " + std::to_string(count) + " frames");
  }
  // Adds a sentinel so that frame k spans from starts[k] up to starts[k + 1].
  starts.push_back(fragments.size());
  for (size_t k = 0; k < count; ++k) {
    // Two table entries naming the same fragment would give an empty frame.
    if (starts[k + 1] <= starts[k]) return Fail(error, "offset table names a frame twice");
    out.emplace_back(fragments.begin() + static_cast<std::ptrdiff_t>(starts[k]),
                     fragments.begin() + static_cast<std::ptrdiff_t>(starts[k + 1]));
  }
  return true;
}

// Validates the layout, groups the fragments into frames, then checks the plug-in and the size
// bounds. It decodes frame by frame into one buffer. Only when every frame decodes is the pixel
// element replaced and the colour attributes adjusted.
bool DecompressStandard(DicomDataSet& ds, StandardCodec codec, DicomError* error) {
  const StandardLayout layout(ds, codec);
  const std::string name = CodecName(codec);
  if (!layout.Check(error)) {
    // Layout errors get the codec name in front, for example "RLE pixel data: rows or columns
    // missing".
    if (error) error->what = name + " pixel data: " + error->what;
    return false;
  }
  const DicomElement* pixels = ds.FindElement(0x7FE0, 0x0010);
  if (!pixels || pixels->ItemCount() < 2) {
    return Fail(error, name + " transfer syntax but no encapsulated frames");
  }
  std::vector<std::vector<std::pair<const uint8_t*, uint64_t>>> frames;
  if (!FramesOfFragments(codec, *pixels, layout.frames, frames, error)) return false;
  // Checked after grouping, so faults in the fragment structure are reported before a missing
  // plug-in.
  if (std::string why; !PixdecodeLibrary(&why)) {
    return Fail(error, name + " pixel data cannot be decoded: " + why);
  }
  const uint64_t frameSize = layout.FrameSize();
  const uint64_t total = frameSize * frames.size();
  if (frameSize == 0 || total > 0xFFFFFFFEu) return Fail(error, "bad frame size");
  uint64_t compressed = 0;
  for (const auto& frame : frames) {
    for (const auto& fragment : frame) compressed += fragment.second;
  }
  // The same rule as PlausibleOutput, but with a 65536 factor. Example: a 256 MiB output needs at
  // least 4096 compressed bytes.
  if (total > kAlwaysAllowed && total / kMaxStandardExpansion > compressed) {
    return Fail(error, kTooShort);
  }
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[total]);
  // joined is reused across frames; a frame made of one fragment is passed in place without
  // copying.
  std::vector<uint8_t> joined;
  for (size_t k = 0; k < frames.size(); ++k) {
    const uint8_t* bytes = frames[k][0].first;
    uint64_t length = frames[k][0].second;
    if (frames[k].size() > 1) {
      joined.clear();
      for (const auto& [b, n] : frames[k]) joined.insert(joined.end(), b, b + n);
      bytes = joined.data();
      length = joined.size();
    }
    if (!DecodeStandardFrame(layout, bytes, length, buffer.get() + k * frameSize, frameSize,
                             error)) {
      if (error) {
        // Example message: "JPEG-LS frame 2: " followed by the plug-in's text.
        error->what = name + " frame " + std::to_string(k + 1) + ": " + error->what;
      }
      return false;
    }
  }
  const uint16_t vrCode = layout.frame.bitsAllocated > 8 ? vr::OW : vr::OB;
  ds.SetElement(
      DicomElement::Adopt(0x7FE0, 0x0010, vrCode, std::move(buffer), static_cast<uint32_t>(total)));
  if (DicomElement* replaced = ds.FindElement(0x7FE0, 0x0010)) replaced->vr = vrCode;
  if (layout.frame.samples > 1) {
    // The decoders hand colour samples by pixel, whatever order the stream kept.
    const uint8_t byPixel[2] = {0, 0};
    ds.SetElement(DicomElement::FromBytes(0x0028, 0x0006, vr::US, byPixel));
  }
  // JPEG 2000's colour transforms are undone by the decoder: the samples are RGB.
  if (codec == StandardCodec::Jpeg2000 &&
      (layout.photometric == "YBR_RCT" || layout.photometric == "YBR_ICT")) {
    ds.SetElement(DicomElement::FromText(0x0028, 0x0004, vr::CS, "RGB"));
  }
  SetKind(ds, "NONE");
  return true;
}

}  // namespace

// The suite's kind text comes first and is cut to 31 characters. Otherwise the transfer syntax
// maps standard and own JPEG UIDs to JPEGLOSSLESS or JPEGLOSSY, and anything else gives an empty
// string.
std::string CompressionKind(const DicomDataSet& dataSet) {
  if (const DicomElement* kind = dataSet.FindElement(kKindGroup, kKindElement)) {
    std::string text = kind->Text();
    if (text.size() > 31) text.resize(31);
    return text;
  }
  if (dataSet.FindElement(0x0002, 0x0010)) {
    const std::string ts = dataSet.GetText(0x0002, 0x0010);
    for (const char* lossless :
         {"1.2.840.10008.1.2.4.70", "1.2.840.10008.1.2.4.56", "1.2.840.10008.1.2.4.57",
          "1.2.840.10008.1.2.4.58", "1.2.840.10008.1.2.4.65", "1.2.840.10008.1.2.4.66",
          kOwnLosslessSyntax}) {
      if (ts == lossless) return "JPEGLOSSLESS";
    }
    if (ts == "1.2.840.10008.1.2.4.50" || ts == kOwnLossySyntax) return "JPEGLOSSY";
    // The other JPEG processes of the syntax table (extended 12-bit, spectral selection,
    // progressive, hierarchical) are lossy DCT streams the codec library decodes too;
    // joining their fragments as raw pixels would show noise.
    for (const char* other :
         {"1.2.840.10008.1.2.4.51", "1.2.840.10008.1.2.4.52", "1.2.840.10008.1.2.4.53",
          "1.2.840.10008.1.2.4.54", "1.2.840.10008.1.2.4.55", "1.2.840.10008.1.2.4.59",
          "1.2.840.10008.1.2.4.60", "1.2.840.10008.1.2.4.61", "1.2.840.10008.1.2.4.62",
          "1.2.840.10008.1.2.4.63", "1.2.840.10008.1.2.4.64"}) {
      if (ts == other) return "JPEGLOSSY";
    }
  }
  return {};
}

// Maps the kind text to a method and its setting. Text that matches no branch leaves the request
// with its default values.
CompressionRequest ParseCompressionKind(const std::string& kind) {
  CompressionRequest request;
  int number = 0;
  if (kind == "ELPEG") {
    request.method = CompressionRequest::Method::Elpeg;
  } else if (kind == "JPEGLOSSLESS") {
    request.method = CompressionRequest::Method::JpegLossless;
    request.quality = 100;
  } else if (StartsWith(kind, "JPEGLOSSY") && ParseKindNumber(kind.substr(9), number)) {
    request.method = CompressionRequest::Method::JpegLossy;
    // Examples: "JPEGLOSSY" gives 80, "JPEGLOSSY 150" gives 99, "JPEGLOSSY -5" gives 1, and
    // "JPEGLOSSY 60" gives 60.
    request.quality = number == 0 ? 80 : number > 99 ? 99 : number < 1 ? 1 : number;
  } else if (StartsWith(kind, "ZIP") && ParseKindNumber(kind.substr(3), number)) {
    request.method = CompressionRequest::Method::Zip;
    // Examples: "ZIP" gives level 1, "ZIP 6" gives 6, and "ZIP 12" gives 2, since only the last
    // digit is kept.
    request.level = number == 0 ? 1 : number % 10;
  }
  return request;
}

namespace {

// The None method leaves the data set untouched and counts as success.
bool CompressPixelDataOnce(DicomDataSet& dataSet, const std::string& kind, DicomError* error) {
  const CompressionRequest request = ParseCompressionKind(kind);
  switch (request.method) {
    case CompressionRequest::Method::Zip:
      return CompressZip(dataSet, request.level, error);
    case CompressionRequest::Method::Elpeg:
      return CompressElpeg(dataSet, error);
    case CompressionRequest::Method::JpegLossless:
      return CompressJpeg(dataSet, true, 100, error);
    case CompressionRequest::Method::JpegLossy:
      return CompressJpeg(dataSet, false, request.quality, error);
    case CompressionRequest::Method::None:
      break;
  }
  return true;
}

bool DecompressPixelDataOnce(DicomDataSet& dataSet, DicomError* error) {
  // Standard syntaxes are tried first. StandardCodecOf gives None once (0500,0001) exists, so data
  // already decoded is not decoded twice.
  if (const StandardCodec codec = StandardCodecOf(dataSet); codec != StandardCodec::None) {
    return DecompressStandard(dataSet, codec, error);
  }
  const std::string kind = CompressionKind(dataSet);
  if (kind == "ZIP") return DecompressZip(dataSet, error);
  if (kind == "ELPEG") return DecompressElpeg(dataSet, error);
  if (kind == "JPEGLOSSLESS" || kind == "JPEGLOSSY") {
    return DecompressJpeg(dataSet, IsLosslessKind(kind), error);
  }
  // Uncompressed data, and kinds not listed, are left as they are and count as success.
  return true;
}

bool DecompressFrameOnce(const DicomDataSet& dataSet, const uint8_t* fragment, uint32_t length,
                         uint64_t frameSize, std::vector<uint8_t>& frame, DicomError* error) {
  const std::string kind = CompressionKind(dataSet);
  // Checked first, so every path below works with a frame size that fits a 32-bit length.
  if (frameSize == 0 || frameSize > 0xFFFFFFFEu) return Fail(error, "bad frame size");
  if (const StandardCodec codec = StandardCodecOf(dataSet); codec != StandardCodec::None) {
    const StandardLayout layout(dataSet, codec);
    if (!layout.Check(error)) return false;
    // The plug-in decodes by the attributes into a buffer of the caller's size, so the two sizes
    // must agree.
    if (layout.FrameSize() != frameSize) {
      return Fail(error, "the frame size does not match the pixel description");
    }
    if (frameSize > kAlwaysAllowed && frameSize / kMaxStandardExpansion > length) {
      return Fail(error, kTooShort);
    }
    std::vector<uint8_t> decoded(frameSize);
    if (!DecodeStandardFrame(layout, fragment, length, decoded.data(), frameSize, error)) {
      return false;
    }
    frame = std::move(decoded);
    return true;
  }
  // Suite and JPEG kinds use the 4096-fold bound instead of the 65536-fold bound of the standard
  // codecs.
  if (kind == "ZIP" || kind == "ELPEG" || kind == "JPEGLOSSLESS" || kind == "JPEGLOSSY") {
    if (!PlausibleOutput(frameSize, length)) return Fail(error, kTooShort);
    std::vector<uint8_t> decoded(frameSize);
    bool ok = false;
    if (kind == "ZIP") {
      ok = InflateExactly(fragment, length, decoded.data(), frameSize, error);
    } else if (kind == "ELPEG") {
      ok = DecodeElpeg(dataSet, fragment, length, decoded.data(), frameSize, error);
    } else {
      const PixelLayout layout(dataSet);
      // Fail answers false, so the || turns a bad planar configuration into an error while the &&
      // chain still stops at the first failure.
      ok =
          CheckJpegLayout(layout, error) &&
          (PlanarConfigurationOk(dataSet) || Fail(error, "JPEG needs interleaved colour pixels")) &&
          DecodeJpegFragment(layout, IsLosslessKind(kind), fragment, length, decoded.data(),
                             frameSize, error);
    }
    if (!ok) return false;
    frame = std::move(decoded);
    return true;
  }
  // Any other kind counts as an uncompressed fragment, which must be exactly one frame long.
  if (length != frameSize) return Fail(error, "uncompressed fragment is not one frame long");
  frame.assign(fragment, fragment + length);
  return true;
}

}  // namespace

namespace {
// Buffers are sized from the file's own description; when memory runs out the operation
// fails like any other, before the data set has been touched.
template <typename Operation>
bool FailingOnExhaustedMemory(DicomError* error, Operation operation) {
  try {
    return operation();
  } catch (const std::bad_alloc&) {
    return Fail(error, "not enough memory for the pixel data");
  }
}
}  // namespace

bool CompressPixelData(DicomDataSet& dataSet, const std::string& kind, DicomError* error) {
  return FailingOnExhaustedMemory(error,
                                  [&] { return CompressPixelDataOnce(dataSet, kind, error); });
}

bool DecompressPixelData(DicomDataSet& dataSet, DicomError* error) {
  return FailingOnExhaustedMemory(error, [&] { return DecompressPixelDataOnce(dataSet, error); });
}

bool DecompressFrame(const DicomDataSet& dataSet, const uint8_t* fragment, uint32_t length,
                     uint64_t frameSize, std::vector<uint8_t>& frame, DicomError* error) {
  return FailingOnExhaustedMemory(error, [&] {
    return DecompressFrameOnce(dataSet, fragment, length, frameSize, frame, error);
  });
}

bool WriteCompressedDicomFile(const std::string& path, std::unique_ptr<DicomDataSet> dataSet,
                              const std::string& kind, DicomError* error, bool* compressed) {
  // Cleared first, so every early return reports "not compressed".
  if (compressed) *compressed = false;
  if (!dataSet) return Fail(error, "no data set");
  // A data set whose kind is already something other than NONE is written as it is and reported as
  // compressed. Otherwise compression is tried; if it fails, its error is dropped and the file is
  // still written uncompressed.
  const DicomElement* existing = dataSet->FindElement(kKindGroup, kKindElement);
  if (existing && !StartsWith(existing->Text(), "NONE")) {
    if (compressed) *compressed = true;
  } else {
    DicomError ignored;
    const bool done = CompressPixelData(*dataSet, kind, &ignored);
    if (compressed)
      *compressed = done && ParseCompressionKind(kind).method != CompressionRequest::Method::None;
  }
  // The data set's ownership passes to WriteDicomFile, and the file is written with the
  // PartTenImplicit layout on both paths.
  return WriteDicomFile(path, FileLayout::PartTenImplicit, std::move(dataSet), error);
}

}  // namespace tolmar
