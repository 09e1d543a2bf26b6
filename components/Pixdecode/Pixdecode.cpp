// The plug-in's exports: RLE Lossless through DCMTK's RLE decoder (dcmdata), JPEG-LS
// through DCMTK's JPEG-LS codec (dcmjpls), JPEG 2000 through OpenJPEG.
#include "Pixdecode.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dcdatset.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcpixseq.h"
#include "dcmtk/dcmdata/dcpxitem.h"
#include "dcmtk/dcmdata/dcrledec.h"
#include "dcmtk/dcmjpls/djcodecd.h"
#include "dcmtk/dcmjpls/djcparam.h"
#include "dcmtk/oflog/oflog.h"
#include "openjpeg.h"

namespace {

// Every check throws this; PixdecodeDecodeFrame catches it and copies the text to the caller, so
// nothing after the first failed check runs.
struct Failure {
  std::string what;
};

[[noreturn]] void Fail(const std::string& what) { throw Failure{what}; }

// Reads little-endian whatever the host's byte order.
uint32_t Little32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Decode has already limited bitsAllocated to 8, 16 or 32, giving 1, 2 or 4.
size_t BytesPerSample(const PixdecodeFrame& f) { return static_cast<size_t>(f.bitsAllocated) / 8; }

// Example: 512 rows x 512 columns x 1 sample x 2 bytes = 524288.
size_t FrameBytes(const PixdecodeFrame& f) {
  return static_cast<size_t>(f.rows) * static_cast<size_t>(f.columns) *
         static_cast<size_t>(f.samples) * BytesPerSample(f);
}

// ---------------------------------------------------------------- RLE

// An RLE frame: a 64-byte header (the segment count, then 15 segment offsets from the start
// of the frame), then one PackBits segment per byte plane: for each sample its most
// significant byte first. Each segment decodes to rows x columns bytes.
void DecodeRle(const PixdecodeFrame& f, const uint8_t* data, size_t size, uint8_t* output) {
  if (size < 64) Fail("RLE frame shorter than its 64-byte header");
  const size_t planeBytes = static_cast<size_t>(f.rows) * static_cast<size_t>(f.columns);
  const size_t bytesPerSample = BytesPerSample(f);
  // The count must equal samples x bytes per sample: 3 for 8-bit RGB, 2 for 16-bit grey.
  const uint32_t segments = Little32(data);
  const size_t expected = static_cast<size_t>(f.samples) * bytesPerSample;
  if (segments != expected) {
    Fail("RLE header has " + std::to_string(segments) + " segments, the frame needs " +
         std::to_string(expected));
  }
  // The extra entry is the fragment's end, clamped to 32 bits, so the last segment runs to the end
  // of the fragment.
  std::vector<uint32_t> offsets(segments + 1);
  for (uint32_t i = 0; i < segments; ++i) offsets[i] = Little32(data + 4 + 4 * i);
  offsets[segments] = static_cast<uint32_t>(std::min<size_t>(size, UINT32_MAX));
  // The first segment must begin right after the 64-byte header.
  if (offsets[0] != 64) Fail("RLE segment 1 does not start after the header");
  for (uint32_t i = 0; i < segments; ++i) {
    // Offsets must not decrease and must lie within the fragment; together with the end entry,
    // every segment then lies inside `data`.
    if (offsets[i + 1] < offsets[i] || offsets[i] > size) {
      Fail("RLE segment " + std::to_string(i + 1) + " offset " + std::to_string(offsets[i]) +
           " lies beyond the fragment of " + std::to_string(size) + " bytes");
    }
  }
  // Output is pixel-interleaved: one pixel's samples sit side by side, so consecutive pixels of
  // one byte plane are `stride` bytes apart.
  const size_t stride = static_cast<size_t>(f.samples) * bytesPerSample;
  DcmRLEDecoder decoder(planeBytes);
  for (uint32_t i = 0; i < segments; ++i) {
    // Each segment is decoded from a cleared decoder.
    decoder.clear();
    const size_t length = offsets[i + 1] - offsets[i];
    std::vector<uint8_t> segment(data + offsets[i], data + offsets[i] + length);
    (void)decoder.decompress(segment.data(), segment.size());
    // fail() is checked here as the sign of a segment that overflows its plane; a short segment is
    // caught by the size check below.
    if (decoder.fail()) {
      Fail("RLE segment " + std::to_string(i + 1) + " decodes to more than the " +
           std::to_string(planeBytes) + " bytes of a plane");
    }
    if (decoder.size() != planeBytes) {
      Fail("RLE segment " + std::to_string(i + 1) + " decodes to " +
           std::to_string(decoder.size()) + " bytes, a plane has " + std::to_string(planeBytes) +
           " (truncated fragment?)");
    }
    // Segment i holds byte (bytesPerSample - 1 - i % bytesPerSample) of sample i / bytesPerSample.
    const size_t sample = i / bytesPerSample;
    // Worked case for 16-bit grey: segment 0 lands in byte 1 and segment 1 in byte 0, so the
    // output is little-endian. For 8-bit RGB, segments 0, 1, 2 go to byte 0 of samples 0, 1, 2.
    const size_t byte = bytesPerSample - 1 - i % bytesPerSample;
    const auto* plane = static_cast<const uint8_t*>(decoder.getOutputBuffer());
    uint8_t* target = output + sample * bytesPerSample + byte;
    for (size_t p = 0; p < planeBytes; ++p) target[p * stride] = plane[p];
  }
}

// ---------------------------------------------------------------- JPEG-LS

void DecodeJpegLs(const PixdecodeFrame& f, const uint8_t* data, size_t size, uint8_t* output,
                  size_t outputSize) {
  // 32-bit frames are refused here; the limits for the other kinds are set in Decode.
  if (f.bitsAllocated > 16) Fail("JPEG-LS frames of more than 16 bits allocated");
  // Leaves room for the padding byte and the Uint32 length passed below.
  if (size > UINT32_MAX - 2) Fail("JPEG-LS fragment too large");
  // DCMTK's decoder reads the frame description from a data set and the stream from a
  // pixel sequence: an empty offset table, then the fragment.
  DcmDataset dataset;
  dataset.putAndInsertUint16(DCM_SamplesPerPixel, static_cast<Uint16>(f.samples));
  dataset.putAndInsertUint16(DCM_Rows, static_cast<Uint16>(f.rows));
  dataset.putAndInsertUint16(DCM_Columns, static_cast<Uint16>(f.columns));
  dataset.putAndInsertUint16(DCM_BitsAllocated, static_cast<Uint16>(f.bitsAllocated));
  dataset.putAndInsertUint16(DCM_BitsStored, static_cast<Uint16>(f.bitsStored));
  // The high bit is taken as the top stored bit, e.g. 12 bits stored gives 11.
  dataset.putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(f.bitsStored - 1));
  dataset.putAndInsertUint16(DCM_PixelRepresentation, static_cast<Uint16>(f.pixelRepresentation));
  dataset.putAndInsertString(DCM_PhotometricInterpretation,
                             f.samples == 3 ? "RGB" : "MONOCHROME2");
  if (f.samples > 1) dataset.putAndInsertUint16(DCM_PlanarConfiguration, 0);
  dataset.putAndInsertString(DCM_NumberOfFrames, "1");

  DcmPixelSequence sequence(DCM_PixelSequenceTag);
  // The first item stays empty and serves as the offset table. The sequence holds both items once
  // they are inserted, so only the item that failed to fill is deleted by hand.
  auto* table = new DcmPixelItem(DCM_PixelItemTag);
  sequence.insert(table);
  auto* item = new DcmPixelItem(DCM_PixelItemTag);
  // DCMTK keeps fragments at even length.
  std::vector<Uint8> copy(data, data + size);
  // An odd-length fragment gets a zero byte at its end.
  if (copy.size() & 1u) copy.push_back(0);
  if (item->putUint8Array(copy.data(), static_cast<Uint32>(copy.size())).bad()) {
    delete item;
    Fail("JPEG-LS fragment could not be handed to the decoder");
  }
  sequence.insert(item);

  const DJLSCodecParameter parameters(EJLSUC_default, EJLSPC_restore, OFTrue, OFFalse);
  DJLSLosslessDecoder decoder;
  // Fragment 0 is the empty offset table, so the stream starts at index 1.
  Uint32 startFragment = 1;
  OFString colourModel;
  const OFCondition status =
      decoder.decodeFrame(nullptr, &sequence, &parameters, &dataset, 0, startFragment, output,
                          static_cast<Uint32>(outputSize), colourModel);
  if (status.bad()) Fail(std::string("JPEG-LS stream does not decode: ") + status.text());
}

// ---------------------------------------------------------------- JPEG 2000

struct MemorySource {
  // `at` never exceeds `size`: reading and skipping clamp to it and seeking refuses past it.
  const uint8_t* data;
  size_t size;
  size_t at;
};

OPJ_SIZE_T ReadSource(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* s = static_cast<MemorySource*>(user);
  // A count of -1 is OpenJPEG's end-of-stream signal.
  if (s->at >= s->size) return static_cast<OPJ_SIZE_T>(-1);
  const size_t n = std::min<size_t>(count, s->size - s->at);
  std::memcpy(buffer, s->data + s->at, n);
  s->at += n;
  return n;
}

OPJ_OFF_T SkipSource(OPJ_OFF_T count, void* user) {
  auto* s = static_cast<MemorySource*>(user);
  if (count < 0) {
    // A backward skip stops at the start; the return value is the distance actually moved.
    const size_t back = std::min<size_t>(static_cast<size_t>(-count), s->at);
    s->at -= back;
    return -static_cast<OPJ_OFF_T>(back);
  }
  // A forward skip stops at the end and reports how far it actually went, which may be less than
  // asked.
  const size_t n = std::min<size_t>(static_cast<size_t>(count), s->size - s->at);
  s->at += n;
  return static_cast<OPJ_OFF_T>(n);
}

OPJ_BOOL SeekSource(OPJ_OFF_T position, void* user) {
  auto* s = static_cast<MemorySource*>(user);
  // Seeking to exactly `size` is allowed; it positions at the end.
  if (position < 0 || static_cast<uint64_t>(position) > s->size) return OPJ_FALSE;
  s->at = static_cast<size_t>(position);
  return OPJ_TRUE;
}

// Only the latest error survives; trailing newlines and spaces are trimmed before it is appended
// to the failure text.
void KeepMessage(const char* text, void* user) {
  auto* last = static_cast<std::string*>(user);
  *last = text ? text : "";
  while (!last->empty() && (last->back() == '\n' || last->back() == ' ')) last->pop_back();
}
void IgnoreMessage(const char*, void*) {}

// Cleans up on every exit, including the throws from Fail, in the reverse order of creation.
struct OpenJpeg {
  opj_codec_t* codec = nullptr;
  opj_stream_t* stream = nullptr;
  opj_image_t* image = nullptr;
  ~OpenJpeg() {
    if (image) opj_image_destroy(image);
    if (stream) opj_stream_destroy(stream);
    if (codec) opj_destroy_codec(codec);
  }
};

void DecodeJpeg2000(const PixdecodeFrame& f, const uint8_t* data, size_t size, uint8_t* output) {
  // A JP2 file (signature box) or a bare codestream (SOC marker FF 4F).
  static const uint8_t kJp2Signature[12] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
  const bool jp2 = size >= 12 && std::memcmp(data, kJp2Signature, 12) == 0;
  // Without the JP2 signature the fragment must start with the codestream's FF 4F marker.
  if (!jp2 && (size < 2 || data[0] != 0xFF || data[1] != 0x4F)) {
    Fail("JPEG 2000 fragment starts with neither a codestream nor a JP2 signature");
  }
  MemorySource source{data, size, 0};
  std::string message;
  OpenJpeg j;
  j.codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  if (!j.codec) Fail("OpenJPEG cannot make a decoder");
  opj_set_error_handler(j.codec, KeepMessage, &message);
  opj_set_warning_handler(j.codec, IgnoreMessage, nullptr);
  opj_set_info_handler(j.codec, IgnoreMessage, nullptr);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  if (!opj_setup_decoder(j.codec, &parameters)) Fail("OpenJPEG cannot set up the decoder");
  // A cut stream is an error, not an image whose missing part is left blank.
  if (!opj_decoder_set_strict_mode(j.codec, OPJ_TRUE)) Fail("OpenJPEG has no strict mode");
  j.stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
  if (!j.stream) Fail("OpenJPEG cannot make a stream");
  // The stream reads from the local `source`; no free function is given because it lives on the
  // stack.
  opj_stream_set_user_data(j.stream, &source, nullptr);
  // The length tells OpenJPEG where the data ends.
  opj_stream_set_user_data_length(j.stream, size);
  opj_stream_set_read_function(j.stream, ReadSource);
  opj_stream_set_skip_function(j.stream, SkipSource);
  opj_stream_set_seek_function(j.stream, SeekSource);
  auto failed = [&](const char* what) {
    Fail(std::string("JPEG 2000 stream ") + what + (message.empty() ? "" : ": " + message));
  };
  if (!opj_read_header(j.stream, j.codec, &j.image) || !j.image) failed("has no readable header");
  // Before decoding anything: the image must be the frame the data set describes.
  const opj_image_t& image = *j.image;
  // Image size is the extent of the reference grid, x1 - x0 by y1 - y0.
  const uint32_t width = image.x1 - image.x0, height = image.y1 - image.y0;
  if (width != static_cast<uint32_t>(f.columns) || height != static_cast<uint32_t>(f.rows) ||
      image.numcomps != static_cast<uint32_t>(f.samples)) {
    Fail("JPEG 2000 image is " + std::to_string(width) + " x " + std::to_string(height) +
         " with " + std::to_string(image.numcomps) + " components, the data set says " +
         std::to_string(f.columns) + " x " + std::to_string(f.rows) + " with " +
         std::to_string(f.samples));
  }
  for (uint32_t c = 0; c < image.numcomps; ++c) {
    const opj_image_comp_t& comp = image.comps[c];
    if (comp.dx != 1 || comp.dy != 1) Fail("JPEG 2000 components are subsampled");
    // Each component's precision must be 1 to bitsAllocated, so the copy below always fits the
    // bytes allocated.
    if (comp.prec > static_cast<uint32_t>(f.bitsAllocated) || comp.prec == 0) {
      Fail("JPEG 2000 component of " + std::to_string(comp.prec) + " bits in " +
           std::to_string(f.bitsAllocated) + " bits allocated");
    }
  }
  // A failure to finish decompressing is treated like a failed decode.
  if (!opj_decode(j.codec, j.stream, j.image) || !opj_end_decompress(j.codec, j.stream)) {
    failed("does not decode");
  }
  const size_t pixels = static_cast<size_t>(width) * height;
  const size_t bytesPerSample = BytesPerSample(f);
  const size_t stride = static_cast<size_t>(f.samples) * bytesPerSample;
  for (uint32_t c = 0; c < j.image->numcomps; ++c) {
    const opj_image_comp_t& comp = j.image->comps[c];
    // Checked again after decoding, since the copy below indexes `width` x `height` samples of
    // each component.
    if (!comp.data || comp.w != width || comp.h != height) Fail("JPEG 2000 component not decoded");
    uint8_t* target = output + c * bytesPerSample;
    for (size_t p = 0; p < pixels; ++p) {
      // Two's complement of the sample, cut to the bytes allocated.
      const auto value = static_cast<uint32_t>(comp.data[p]);
      for (size_t b = 0; b < bytesPerSample; ++b) {
        target[p * stride + b] = static_cast<uint8_t>(value >> (8 * b));
      }
    }
  }
}

void Decode(const PixdecodeFrame& f, const uint8_t* data, size_t size, uint8_t* output,
            size_t outputSize) {
  // The 65535 limit keeps the dimensions within the Uint16 fields of the JPEG-LS data set.
  if (f.rows <= 0 || f.columns <= 0 || f.rows > 65535 || f.columns > 65535) {
    Fail("rows and columns must be 1 to 65535");
  }
  if (f.samples != 1 && f.samples != 3) Fail("samples per pixel must be 1 or 3");
  if (f.bitsAllocated != 8 && f.bitsAllocated != 16 && f.bitsAllocated != 32) {
    Fail("bits allocated must be 8, 16 or 32");
  }
  if (f.bitsStored < 1 || f.bitsStored > f.bitsAllocated) Fail("bits stored out of range");
  // An exact frame length lets the decoders write by index without further bounds checks.
  if (outputSize != FrameBytes(f)) Fail("output is not one frame long");
  if (!data || size == 0) Fail("empty fragment");
  switch (f.kind) {
    case kPixdecodeRle:
      return DecodeRle(f, data, size, output);
    case kPixdecodeJpegLs:
      return DecodeJpegLs(f, data, size, output, outputSize);
    case kPixdecodeJpeg2000:
      return DecodeJpeg2000(f, data, size, output);
    default:
      // Fail throws, so this switch never falls out without a result.
      Fail("unknown kind of compression");
  }
}

// Runs at most once per process (thread-safe static initialization) and lowers DCMTK's whole
// logging to fatal messages only.
void Quiet() {
  // A decoder library does not write to the terminal: damaged streams are reported by the
  // result alone.
  static const bool once = [] {
    OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
    return true;
  }();
  (void)once;
}

}  // namespace

int PixdecodeGetVersion() { return kPixdecodeVersion; }

// Returns 1 on success and 0 on failure. `message` is written only on failure; snprintf truncates
// to `messageSize` and always terminates the string.
int PixdecodeDecodeFrame(const PixdecodeFrame* frame, const uint8_t* data, size_t size,
                         uint8_t* output, size_t outputSize, char* message, size_t messageSize) {
  std::string what;
  try {
    // Checked before anything else, so a null frame or output never reaches Decode.
    if (!frame || !output) Fail("no frame description or output");
    Quiet();
    Decode(*frame, data, size, output, outputSize);
    return 1;
  } catch (const Failure& failure) {
    what = failure.what;
  } catch (const std::bad_alloc&) {
    what = "not enough memory to decode the frame";
  } catch (const std::exception& e) {
    what = std::string("decoder failed: ") + e.what();
  }
  if (message && messageSize > 0) {
    std::snprintf(message, messageSize, "%s", what.c_str());
  }
  return 0;
}
