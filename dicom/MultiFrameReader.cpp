/*
 * Reads the frames of a pixel data element one at a time from an open file, instead of loading the
 * whole value into memory. Open parses the header up to the pixel data, which leaves the stream at
 * the pixel value. It then derives the frame size and count, and for encapsulated data skips the
 * offset table item. NextFrame then reads either the next fragment, decoded through
 * DecompressFrame, or the next m_frameSize raw bytes. The file, stream, header and m_next counter
 * are shared between the two calls, so Open must succeed first, and frames come only in order.
 */
#include "MultiFrameReader.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "FileAccess.h"
#include "PixelCompression.h"

namespace tolmar {

MultiFrameReader::MultiFrameReader() = default;
MultiFrameReader::~MultiFrameReader() = default;

namespace {
bool Fail(DicomError* error, const std::string& what) {
  if (error) error->Set(what);
  return false;
}
}  // namespace

bool MultiFrameReader::Open(const std::string& path, DicomError* error) {
  uint64_t fileSize = 0;
  // The handle moves from the returned FilePtr into m_file. The stream made below reads through
  // m_file.get(), so m_file must stay open for as long as m_stream is used.
  m_file.reset(OpenInputFile(path, error, &fileSize).release());
  if (!m_file) return false;

  FileStart start;
  if (!DetectFileStartOf(m_file.get(), fileSize, start, error)) return false;
  m_stream = DicomStream::OverFile(m_file.get(), start.offset, fileSize, false);
  m_header = std::make_unique<DicomDataSet>();
  // Zero means "no pixel data met", so the check after parsing can tell whether the parse reached
  // a pixel data element.
  m_header->pixelDataLength = 0;
  // A header without pixel data leaves the stream at its end.
  if (!ParseFileDataSet(*m_stream, start, ReadMode::HeaderOnly, *m_header, error)) return false;
  if (m_header->pixelDataLength == 0 || !m_stream->HasMore()) return Fail(error, "no pixel data");

  const uint64_t rows = m_header->GetUShort(0x0028, 0x0010);
  const uint64_t columns = m_header->GetUShort(0x0028, 0x0011);
  const uint64_t bits = m_header->GetUShort(0x0028, 0x0100);
  const std::string photometric = m_header->GetText(0x0028, 0x0004);
  uint64_t samples = 0;
  // Only photometric interpretations that begin with RGB (3 samples) or MON (1 sample) are read;
  // any other is refused before the frame is sized.
  if (photometric.rfind("RGB", 0) == 0)
    samples = 3;
  else if (photometric.rfind("MON", 0) == 0)
    samples = 1;
  else
    return Fail(error, "unsupported photometric interpretation");
  // Example: 512 rows, 512 columns, 16 bits and MONOCHROME2 give 512 × 512 × 2 × 1 = 524288 bytes
  // per frame. Fewer than 8 bits allocated make bits / 8 zero, so the size is zero and the file is
  // refused.
  m_frameSize = rows * columns * (bits / 8) * samples;
  if (m_frameSize == 0) return Fail(error, "rows, columns or bits allocated missing");

  m_frames = 1;
  if (m_header->FindElement(0x0028, 0x0008)) {
    // The frame count is stored as text. strtol gives 0 for non-numeric text, which is refused
    // just like a negative count.
    m_frames = std::strtol(m_header->GetText(0x0028, 0x0008).c_str(), nullptr, 10);
    if (m_frames < 1) return Fail(error, "bad number of frames");
  }

  m_encapsulated = m_header->pixelDataLength == kUndefinedLength;
  if (m_encapsulated) {
    // The first item is the offset table; frames follow one per fragment.
    uint16_t g = 0, e = 0;
    uint32_t length = 0;
    // Requires the first item tag (FFFE,E000) and skips its value, so the stream stops at the
    // first fragment item.
    if (!m_stream->ReadU16(g) || !m_stream->ReadU16(e) || !m_stream->ReadU32(length) ||
        g != 0xFFFE || e != 0xE000 || !m_stream->Skip(length)) {
      return Fail(error, "bad offset table");
    }
  } else {
    // Native data must hold exactly frames × frame size bytes, so NextFrame can read fixed-size
    // slices without running past the value.
    if (static_cast<uint64_t>(m_header->pixelDataLength) !=
        static_cast<uint64_t>(m_frames) * m_frameSize) {
      return Fail(error, "pixel data length does not match the frames");
    }
    // Only big-endian 16-bit data is byte-swapped, once per frame in NextFrame; 8-bit samples have
    // no byte order.
    m_swapWords = m_stream->ReadOrder() == ByteOrder::Big && bits == 16;
  }
  m_next = 0;
  return true;
}

bool MultiFrameReader::NextFrame(std::vector<uint8_t>& frame, DicomError* error) {
  // Fails after the last frame, and also when Open never set up a stream.
  if (!m_stream || m_next >= m_frames) return Fail(error, "no more frames");
  if (m_encapsulated) {
    uint16_t g = 0, e = 0;
    uint32_t length = 0;
    if (!m_stream->ReadU16(g) || !m_stream->ReadU16(e) || !m_stream->ReadU32(length) ||
        g != 0xFFFE || e != 0xE000) {
      return Fail(error, "missing fragment");
    }
    // The fragment length is checked against what the file still holds before the buffer is
    // allocated, so a corrupt length cannot demand a huge allocation.
    if (length > m_stream->Remaining())
      return Fail(error, "fragment runs past the end of the file");
    std::vector<uint8_t> fragment(length);
    if (!m_stream->ReadBytes(fragment.data(), length)) return Fail(error, "truncated fragment");
    // DecompressFrame takes the header to choose the codec, and the expected frame size to size
    // and check the decoded output.
    if (!DecompressFrame(*m_header, fragment.data(), length, m_frameSize, frame, error)) {
      return false;
    }
  } else {
    frame.resize(m_frameSize);
    if (!m_stream->ReadBytes(frame.data(), m_frameSize)) return Fail(error, "truncated frame");
    if (m_swapWords) {
      for (size_t i = 0; i + 1 < frame.size(); i += 2) std::swap(frame[i], frame[i + 1]);
    }
  }
  ++m_next;
  return true;
}

}  // namespace tolmar
