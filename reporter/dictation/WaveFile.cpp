/*
 * Writes and reads PCM wave files on a QFile through the byte helpers. The writer puts down a
 * 46-byte header with both sizes zero and appends samples. On Finish it pads the data to an even
 * length and writes the two sizes in place. The reader walks chunk headers, each bounded by the
 * file's real size and the RIFF size, to find the format and then the data. It then hands out the
 * data in pieces.
 */
#include "reporter/dictation/WaveFile.h"

#include <limits>
#include <vector>

#include "dicom/ByteReader.h"
#include "dicom/ByteWriter.h"

namespace tolmar::reporter {
namespace {

constexpr uint32_t kFormatChunkBytes = 18;  // the format record and its count of extra bytes
constexpr qint64 kChunkHeaderBytes = 8;
// RIFF sizes are 32-bit: a recording stops growing well before they overflow.
constexpr uint32_t kMaxDataBytes = std::numeric_limits<uint32_t>::max() - 64;

std::span<const uint8_t> Span(const QByteArray& bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())};
}

bool WriteAll(QFile& file, std::span<const uint8_t> bytes) {
  return file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) ==
         static_cast<qint64>(bytes.size());
}

bool WriteU32At(QFile& file, qint64 offset, uint32_t value) {
  ByteWriter writer;
  writer.U32(value);
  return file.seek(offset) && WriteAll(file, writer.Data());
}

struct ChunkHeader {
  QByteArray id;
  uint32_t size = 0;
  qint64 bodyOffset = 0;
};

// The chunk header at `offset`, if a whole one is there.
bool ReadChunkHeader(QFile& file, qint64 offset, ChunkHeader& out) {
  // The whole 8-byte header must lie within the file before it is read, so a header cut off by the
  // end of the file is refused.
  if (offset < 0 || offset + kChunkHeaderBytes > file.size() || !file.seek(offset)) return false;
  const QByteArray bytes = file.read(kChunkHeaderBytes);
  if (bytes.size() != kChunkHeaderBytes) return false;
  ByteReader reader(Span(bytes).subspan(4));
  out.id = bytes.left(4);
  reader.U32(out.size);
  out.bodyOffset = offset + kChunkHeaderBytes;
  return true;
}

// Looks for a chunk in [from, end); chunks are padded to an even size.
bool FindChunk(QFile& file, qint64 from, qint64 end, const char* id, ChunkHeader& out) {
  qint64 offset = from;
  while (offset + kChunkHeaderBytes <= end) {
    ChunkHeader header;
    if (!ReadChunkHeader(file, offset, header)) return false;
    if (header.id == id) {
      out = header;
      return true;
    }
    // The next chunk starts after the body plus one pad byte for an odd size: a chunk of size 5 at
    // offset 12 has its body at 20 and the next header at 26.
    offset = header.bodyOffset + header.size + (header.size & 1);
  }
  return false;
}

}  // namespace

WaveWriter::~WaveWriter() {
  // A writer destroyed while open still gets its sizes written.
  if (m_file.isOpen()) Finish();
}

bool WaveWriter::Fail(const QString& reason) {
  m_error = reason;
  return false;
}

bool WaveWriter::Create(const QString& path, const PcmFormat& format) {
  // A second file is never opened over one still open; the first must be finished.
  if (m_file.isOpen()) return Fail(QStringLiteral("a wave file is already open"));
  m_error.clear();
  m_path = path;
  m_dataBytes = 0;
  m_file.setFileName(path);
  if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return Fail(m_file.errorString());
  ByteWriter header;
  header.Bytes(std::string_view("RIFF"));
  header.U32(0);  // fixed by Finish
  header.Bytes(std::string_view("WAVE"));
  header.Bytes(std::string_view("fmt "));
  header.U32(kFormatChunkBytes);
  header.U16(format.formatTag);
  header.U16(format.channels);
  header.U32(format.samplesPerSecond);
  header.U32(format.bytesPerSecond);
  header.U16(format.blockAlign);
  header.U16(format.bitsPerSample);
  header.U16(0);  // no extra format bytes
  header.Bytes(std::string_view("data"));
  // The data size follows the 42 bytes written so far: 12 for the RIFF header, 26 for the format
  // chunk and 4 for the data id. Finish writes it there.
  m_dataSizeOffset = static_cast<qint64>(header.Data().size());
  header.U32(0);  // fixed by Finish
  if (!WriteAll(m_file, header.Data())) {
    const QString reason = m_file.errorString();
    m_file.close();
    return Fail(reason);
  }
  return true;
}

bool WaveWriter::Append(const QByteArray& samples) {
  if (!m_file.isOpen()) return Fail(QStringLiteral("no wave file is open"));
  // Both sides are widened to 64 bits, so the check cannot overflow; a buffer that would pass
  // kMaxDataBytes is refused whole and nothing of it is written.
  if (static_cast<uint64_t>(m_dataBytes) + static_cast<uint64_t>(samples.size()) > kMaxDataBytes)
    return Fail(QStringLiteral("the recording is too long for a wave file"));
  if (!WriteAll(m_file, Span(samples))) return Fail(m_file.errorString());
  m_dataBytes += static_cast<uint32_t>(samples.size());
  return true;
}

bool WaveWriter::Finish() {
  if (!m_file.isOpen()) return Fail(QStringLiteral("no wave file is open"));
  bool ok = true;
  // An odd count gets one zero byte after the samples. The data size stays the count of samples,
  // while the RIFF size taken from the file includes the pad.
  if ((m_dataBytes & 1) != 0) {
    const char pad = 0;
    ok = m_file.write(&pad, 1) == 1;
  }
  const qint64 fileSize = m_file.size();
  ok = ok && WriteU32At(m_file, m_dataSizeOffset, m_dataBytes) &&
       WriteU32At(m_file, 4, static_cast<uint32_t>(fileSize - 8)) && m_file.flush();
  if (!ok) m_error = m_file.errorString();
  // The file is closed even when a write failed, so the writer can create the next file.
  m_file.close();
  return ok;
}

WaveReader::Failure WaveReader::Open(const QString& path) {
  m_file.close();
  m_file.setFileName(path);
  m_dataBytes = 0;
  m_readBytes = 0;
  if (!m_file.open(QIODevice::ReadOnly)) return Failure::CannotOpen;
  const auto fail = [this](Failure failure) {
    m_file.close();
    return failure;
  };
  ChunkHeader riff;
  if (!ReadChunkHeader(m_file, 0, riff) || riff.id != "RIFF") return fail(Failure::NotWave);
  if (m_file.read(4) != "WAVE") return fail(Failure::NotWave);
  // The walk ends at the smaller of the file size and the RIFF chunk's end, so a RIFF size larger
  // than the file cannot lead it past the file's end.
  const qint64 end = std::min<qint64>(m_file.size(), riff.bodyOffset + riff.size);
  ChunkHeader format;
  // The search starts after the 4-byte WAVE id, 12 bytes into the file.
  if (!FindChunk(m_file, riff.bodyOffset + 4, end, "fmt ", format)) return fail(Failure::NoFormat);
  // The chunk must hold at least the 16-byte record and lie wholly inside the walk's range.
  if (format.size < 16 || format.bodyOffset + format.size > end || !m_file.seek(format.bodyOffset))
    return fail(Failure::BadFormat);
  const QByteArray record = m_file.read(16);
  ByteReader reader(Span(record));
  PcmFormat read;
  reader.U16(read.formatTag);
  reader.U16(read.channels);
  reader.U32(read.samplesPerSecond);
  reader.U32(read.bytesPerSecond);
  reader.U16(read.blockAlign);
  reader.U16(read.bitsPerSample);
  // Only plain PCM that the output device can take is played.
  if (reader.Failed() || read.formatTag != PcmFormat::kPcmTag || read.channels == 0 ||
      read.channels > 2 || read.samplesPerSecond == 0 || read.samplesPerSecond > 192000 ||
      (read.bitsPerSample != 8 && read.bitsPerSample != 16) ||
      read.blockAlign != read.channels * read.bitsPerSample / 8) {
    // For example, a 16-bit stereo file passes only with a block alignment of 2 × 16 / 8 = 4.
    return fail(Failure::BadFormat);
  }
  // The format is kept only once it is accepted.
  m_format = read;
  ChunkHeader data;
  // The data chunk is looked for after the format chunk and its pad byte.
  const qint64 afterFormat = format.bodyOffset + format.size + (format.size & 1);
  if (!FindChunk(m_file, afterFormat, end, "data", data)) return fail(Failure::NoData);
  // A file cut short keeps what it holds.
  m_dataBytes = static_cast<uint32_t>(std::min<qint64>(data.size, m_file.size() - data.bodyOffset));
  // The file is left at the first sample, where Read starts.
  if (!m_file.seek(data.bodyOffset)) return fail(Failure::NoData);
  return Failure::None;
}

bool WaveReader::Read(qint64 maxBytes, QByteArray& out) {
  out.clear();
  // Reading stops at m_dataBytes: with 5000 data bytes, after 3200 are read, a request for 3200
  // gives 1800 and the next gives an empty result.
  const qint64 wanted = std::min<qint64>(maxBytes, m_dataBytes - m_readBytes);
  if (wanted <= 0) return true;
  out = m_file.read(wanted);
  // A short read counts as an error, and m_readBytes is not advanced.
  if (out.size() != wanted) return false;
  m_readBytes += static_cast<uint32_t>(wanted);
  return true;
}

QString WaveReader::Message(Failure failure) {
  switch (failure) {
    case Failure::None: return {};
    case Failure::CannotOpen: return QStringLiteral("unable to open Sound MM File");
    case Failure::NotWave: return QStringLiteral("Error descending into file");
    case Failure::NoFormat: return QStringLiteral("Error descending in file");
    case Failure::BadFormat: return QStringLiteral("Error ascending in File");
    case Failure::NoData: return QStringLiteral("error reading data chunk");
  }
  return {};
}

}  // namespace tolmar::reporter
