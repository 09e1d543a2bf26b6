/*
 * Decodes little-endian values from a borrowed span. Every read goes through Next, which checks
 * the bounds and advances the position.
 */
#include "dicom/ByteReader.h"

#include <bit>
#include <cstring>

namespace tolmar {

const uint8_t* ByteReader::Next(size_t count) {
  // Testing m_failed first is what makes a failure stick. Comparing count with Remaining(), rather
  // than adding it to m_position, cannot overflow.
  if (m_failed || count > Remaining()) {
    m_failed = true;
    return nullptr;
  }
  const uint8_t* at = m_bytes.data() + m_position;
  m_position += count;
  return at;
}

bool ByteReader::U8(uint8_t& value) {
  const uint8_t* at = Next(1);
  value = at ? at[0] : 0;
  return at != nullptr;
}

bool ByteReader::U16(uint16_t& value) {
  const uint8_t* at = Next(2);
  // The first byte is the low one: bytes 34 12 give 0x1234.
  value = at ? static_cast<uint16_t>(at[0] | (at[1] << 8)) : 0;
  return at != nullptr;
}

bool ByteReader::U32(uint32_t& value) {
  const uint8_t* at = Next(4);
  value = at ? static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
                   (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24)
             : 0;
  return at != nullptr;
}

bool ByteReader::I32(int32_t& value) {
  uint32_t raw = 0;
  const bool ok = U32(raw);
  // The bits are reinterpreted, so FF FF FF FF gives -1.
  value = static_cast<int32_t>(raw);
  return ok;
}

bool ByteReader::F64(double& value) {
  const uint8_t* at = Next(8);
  uint64_t raw = 0;
  if (at) {
    // Walking from the last byte to the first shifts the most significant byte in first; bit_cast
    // then takes the bits as a double.
    for (int i = 7; i >= 0; --i) raw = (raw << 8) | at[i];
  }
  value = std::bit_cast<double>(raw);
  return at != nullptr;
}

std::span<const uint8_t> ByteReader::Take(size_t count) {
  const uint8_t* at = Next(count);
  return at ? std::span<const uint8_t>(at, count) : std::span<const uint8_t>();
}

bool ByteReader::Bytes(size_t count, std::vector<uint8_t>& out) {
  const uint8_t* at = Next(count);
  if (!at) {
    out.clear();
    return false;
  }
  out.assign(at, at + count);
  return true;
}

bool ByteReader::Bytes(size_t count, std::string& out) {
  const uint8_t* at = Next(count);
  if (!at) {
    out.clear();
    return false;
  }
  out.assign(reinterpret_cast<const char*>(at), count);
  return true;
}

bool ByteReader::FixedText(size_t size, std::string& out) {
  const uint8_t* at = Next(size);
  if (!at) {
    out.clear();
    return false;
  }
  const char* start = reinterpret_cast<const char*>(at);
  out.assign(start, strnlen(start, size));
  return true;
}

bool ByteReader::CountedText(std::string& out, size_t maxLength) {
  const size_t start = m_position;
  uint32_t length = 0;
  if (!U32(length)) {
    out.clear();
    return false;
  }
  if (length > maxLength || length > Remaining()) {
    // The position is restored, but the failure still latches, so later reads fail as well.
    m_position = start;
    m_failed = true;
    out.clear();
    return false;
  }
  return Bytes(length, out);
}

bool ByteReader::Skip(size_t count) { return Next(count) != nullptr; }

int32_t ReadI32At(std::span<const uint8_t> block, size_t offset) {
  // An offset past the end would make subspan undefined. At or near the end the reader is short
  // and I32 leaves 0, as with offset 8 of a 10-byte block.
  if (offset > block.size()) return 0;
  ByteReader reader(block.subspan(offset));
  int32_t value = 0;
  reader.I32(value);
  return value;
}

}  // namespace tolmar
