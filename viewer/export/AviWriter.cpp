/*
 * Writes an AVI clip into an ExportFile in a fixed order. Begin lays down a 224-byte header that
 * ends in the "movi" list type. Each AddFrame or AddRgbFrame then appends one chunk and records
 * its offset and size. Finish appends the "idx1" index and patches the counts and sizes that the
 * header left as zero. The patch offsets below are tied to that exact layout, which Begin checks
 * by its length. Any failure sets a lasting failed state: later calls return false, and Error
 * keeps the first reason.
 */
#include "viewer/export/AviWriter.h"

#include <cstring>

#include "dicom/ByteWriter.h"
#include "image/DibBitmap.h"
#include "viewer/export/ExportFileName.h"
#include "viewer/export/JpegEncoder.h"

namespace tolmar::viewer {
namespace {

// Offsets of the header fields patched when the clip is finished.
constexpr uint64_t kRiffSizeAt = 4;
// These positions follow from Begin: avih data starts at 32, so max bytes per second is at 36,
// total frames at 48 and the suggested buffer at 60; strh data starts at 108, so length is at 140
// and buffer size at 144; the movi LIST size is at 216.
constexpr uint64_t kAvihMaxBytesPerSecondAt = 36;
constexpr uint64_t kAvihTotalFramesAt = 48;
constexpr uint64_t kAvihBufferSizeAt = 60;
constexpr uint64_t kStrhLengthAt = 140;
constexpr uint64_t kStrhBufferSizeAt = 144;
constexpr uint64_t kMoviSizeAt = 216;
constexpr uint64_t kMoviTypeAt = 220;  // index offsets count from here
// Every frame is indexed as a key frame, since each one is a complete bitmap or JPEG.
constexpr uint32_t kAvifHasIndex = 0x10;
constexpr uint32_t kAviifKeyFrame = 0x10;

void FourCc(ByteWriter& w, const char* code) {
  for (int i = 0; i < 4; ++i) w.U8(static_cast<uint8_t>(code[i]));
}

// Little-endian packing of the four characters, so the code reads in file order; used for the
// bitmap header's compression field.
uint32_t FourCcValue(const char* code) {
  return static_cast<uint32_t>(static_cast<uint8_t>(code[0])) |
         (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(code[3])) << 24);
}

// Little-endian bytes for the header patches that Finish makes with WriteAt.
std::vector<uint8_t> U32Bytes(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

// Bytes of one bottom-up row, padded to a multiple of 4: width 5 gives 15 bytes, rounded up to 16.
size_t RawStride(int width) { return (static_cast<size_t>(width) * 3 + 3) & ~size_t{3}; }

}  // namespace

// A period of zero or less falls back to kAviFramePeriodMs, which also keeps the divisions in
// Begin and Finish from dividing by zero.
AviWriter::AviWriter(ExportFile& file, int width, int height, const AviOptions& options,
                     int framePeriodMs)
    : m_file(file),
      m_width(width),
      m_height(height),
      m_options(options),
      m_periodMs(framePeriodMs > 0 ? framePeriodMs : kAviFramePeriodMs) {}

// Keeps only the first reason, so errors that follow from it do not hide the cause; it returns
// false so callers can write `return Fail(...)`.
bool AviWriter::Fail(std::string reason) {
  if (!m_failed) m_error = std::move(reason);
  m_failed = true;
  return false;
}

bool AviWriter::Begin() {
  // The strh frame rectangle holds width and height in 16 bits; at the largest size the raw frame,
  // 98304 × 32767 bytes, still fits the 32-bit size fields.
  if (m_width < 1 || m_height < 1 || m_width > 32767 || m_height > 32767)
    return Fail("frame size " + std::to_string(m_width) + " x " + std::to_string(m_height) +
                " cannot be written");
  const bool mjpeg = m_options.codec == AviCodec::MotionJpeg;
  const uint32_t frameBytes = static_cast<uint32_t>(RawStride(m_width) * m_height);
  // Scale and rate: 1 and 1000 / period when the period divides a second
  // (20 frames a second for 50 ms), else period and 1000.
  const bool whole = 1000 % m_periodMs == 0;
  // For 30 ms, 1000 % 30 is 10, so scale is 30 and rate is 1000, that is 33.3 frames a second.
  const auto scale = static_cast<uint32_t>(whole ? 1 : m_periodMs);
  const auto rate = static_cast<uint32_t>(whole ? 1000 / m_periodMs : 1000);

  ByteWriter w;
  FourCc(w, "RIFF");
  w.U32(0);
  FourCc(w, "AVI ");
  FourCc(w, "LIST");
  // Size of the hdrl list: from "hdrl" at 20 up to the movi LIST at 212.
  w.U32(192);
  FourCc(w, "hdrl");
  FourCc(w, "avih");
  w.U32(56);
  w.U32(static_cast<uint32_t>(m_periodMs) * 1000);  // microseconds per frame
  w.U32(0);                                         // maximum bytes per second
  w.U32(0);                                         // padding granularity
  w.U32(kAvifHasIndex);
  w.U32(0);  // total frames
  w.U32(0);  // initial frames
  w.U32(1);  // streams
  w.U32(frameBytes);
  w.U32(static_cast<uint32_t>(m_width));
  w.U32(static_cast<uint32_t>(m_height));
  w.Zeros(16);
  FourCc(w, "LIST");
  // Size of the strl list, from 96 to 212.
  w.U32(116);
  FourCc(w, "strl");
  FourCc(w, "strh");
  w.U32(56);
  FourCc(w, "vids");
  FourCc(w, mjpeg ? "MJPG" : "DIB ");
  w.U32(0);  // flags
  w.U16(0);  // priority
  w.U16(0);  // language
  w.U32(0);  // initial frames
  w.U32(scale);
  w.U32(rate);
  w.U32(0);  // start
  // The length, like the avih total frames and both buffer sizes, is patched by Finish.
  w.U32(0);  // length in frames
  w.U32(frameBytes);
  w.U32(0xFFFFFFFF);  // default quality
  w.U32(0);           // sample size: frames vary
  w.U16(0);
  w.U16(0);
  w.U16(static_cast<uint16_t>(m_width));
  w.U16(static_cast<uint16_t>(m_height));
  FourCc(w, "strf");
  w.U32(40);
  w.U32(40);
  w.I32(m_width);
  w.I32(m_height);  // positive: bottom-up rows
  w.U16(1);
  w.U16(24);
  w.U32(mjpeg ? FourCcValue("MJPG") : 0);
  // Image size: an upper bound for Motion JPEG, and the padded frame for raw bitmaps.
  w.U32(mjpeg ? static_cast<uint32_t>(m_width) * static_cast<uint32_t>(m_height) * 3 : frameBytes);
  w.Zeros(16);
  FourCc(w, "LIST");
  // The movi list size, patched by Finish once the frames and the index are written.
  w.U32(0);
  FourCc(w, "movi");
  // Guards the patch constants: the header must end with "movi" at offset 220, 224 bytes in all.
  if (w.Size() != kMoviTypeAt + 4) return Fail("AVI header layout");
  if (!m_file.Write(w.Data())) return Fail("cannot write the AVI header");
  m_begun = true;
  return true;
}

bool AviWriter::WriteChunk(const char* id, const std::vector<uint8_t>& data) {
  // Chunks are padded to an even length; the size field keeps the unpadded length.
  const uint64_t padded = data.size() + (data.size() & 1);
  // Refuses the frame when the chunk header, the padded data, index entries for every frame
  // including this one, and the 8-byte idx1 header would pass kMaxFileSize, so the finished file
  // stays within it.
  if (m_file.Size() + 8 + padded + 16 * (m_index.size() + 1) + 8 > kMaxFileSize)
    return Fail("the clip would exceed 2 GB");
  // idx1 offsets count from the "movi" type at 220: the first chunk, right after the 224-byte
  // header, gets offset 4.
  const auto offset = static_cast<uint32_t>(m_file.Size() - kMoviTypeAt);
  ByteWriter head;
  FourCc(head, id);
  head.U32(static_cast<uint32_t>(data.size()));
  static const uint8_t kPad = 0;
  if (!m_file.Write(head.Data()) || !m_file.Write(data) ||
      ((data.size() & 1) && !m_file.Write(std::span(&kPad, 1)))) {
    return Fail("cannot write frame " + std::to_string(m_index.size() + 1) + ": " +
                m_file.Error().toStdString());
  }
  // Recorded only after the whole chunk is written, so the index never names a partial chunk.
  m_index.push_back({offset, static_cast<uint32_t>(data.size())});
  m_largestFrame = std::max(m_largestFrame, static_cast<uint32_t>(data.size()));
  return true;
}

bool AviWriter::AddFrame(const DibBitmap& bitmap, const QRect& area) {
  // The area is clipped to the bitmap first; an area that is clipped or of another size fails
  // rather than being scaled.
  const QRect part = area & QRect(0, 0, bitmap.Width(), bitmap.Height());
  if (part.width() != m_width || part.height() != m_height)
    return Fail("frame " + std::to_string(m_index.size() + 1) + " is " +
                std::to_string(part.width()) + " x " + std::to_string(part.height()) +
                ", the clip " + std::to_string(m_width) + " x " + std::to_string(m_height));
  return AddRgbFrame(BitmapToRgb(bitmap, part));
}

bool AviWriter::AddRgbFrame(const std::vector<uint8_t>& rgb) {
  // A failed or unbegun writer refuses frames, so nothing is appended after an error.
  if (m_failed) return false;
  if (!m_begun) return Fail("the clip was not begun");
  const size_t rowBytes = static_cast<size_t>(m_width) * 3;
  if (rgb.size() != rowBytes * m_height) return Fail("a frame is not of the clip's size");
  if (m_options.codec == AviCodec::MotionJpeg) {
    std::string reason;
    const auto jpeg = EncodeRgbJpeg(rgb, m_width, m_height, m_options.quality, &reason);
    if (jpeg.empty()) return Fail(reason);
    return WriteChunk("00dc", jpeg);
  }
  const size_t stride = RawStride(m_width);
  // assign zeroes the row padding, and the buffer keeps its capacity between frames.
  m_frame.assign(stride * m_height, 0);
  // Turns top-down RGB rows into bottom-up BGR rows: with height 3, the top row y=0 goes to row 2
  // of the bitmap.
  for (int y = 0; y < m_height; ++y) {
    const uint8_t* source = rgb.data() + rowBytes * y;
    uint8_t* target = m_frame.data() + stride * (m_height - 1 - y);
    for (int x = 0; x < m_width; ++x, source += 3, target += 3) {
      target[0] = source[2];
      target[1] = source[1];
      target[2] = source[0];
    }
  }
  return WriteChunk("00db", m_frame);
}

bool AviWriter::Finish() {
  if (m_failed) return false;
  if (!m_begun) return Fail("the clip was not begun");
  const uint64_t indexAt = m_file.Size();
  // Every entry uses the one chunk id that the chosen codec writes.
  const char* id = m_options.codec == AviCodec::MotionJpeg ? "00dc" : "00db";
  ByteWriter index;
  FourCc(index, "idx1");
  index.U32(static_cast<uint32_t>(16 * m_index.size()));
  for (const IndexEntry& entry : m_index) {
    FourCc(index, id);
    index.U32(kAviifKeyFrame);
    index.U32(entry.offset);
    index.U32(entry.size);
  }
  if (!m_file.Write(index.Data())) return Fail("cannot write the AVI index");
  const auto frames = static_cast<uint32_t>(m_index.size());
  // Frames a second, rounded up: 30 ms gives 33 + 1 = 34 and 50 ms gives 21; the largest frame
  // times that bounds the data rate.
  const uint32_t perSecond = 1000 / static_cast<uint32_t>(m_periodMs) + 1;
  const bool patched =
      m_file.WriteAt(kRiffSizeAt, U32Bytes(static_cast<uint32_t>(m_file.Size() - 8))) &&
      m_file.WriteAt(kMoviSizeAt, U32Bytes(static_cast<uint32_t>(indexAt - kMoviTypeAt))) &&
      m_file.WriteAt(kAvihTotalFramesAt, U32Bytes(frames)) &&
      m_file.WriteAt(kAvihMaxBytesPerSecondAt, U32Bytes(m_largestFrame * perSecond)) &&
      m_file.WriteAt(kAvihBufferSizeAt, U32Bytes(m_largestFrame)) &&
      m_file.WriteAt(kStrhLengthAt, U32Bytes(frames)) &&
      m_file.WriteAt(kStrhBufferSizeAt, U32Bytes(m_largestFrame));
  if (!patched) return Fail("cannot complete the AVI header");
  return true;
}

}  // namespace tolmar::viewer
