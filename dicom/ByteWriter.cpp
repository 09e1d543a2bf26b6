/*
 * Appends little-endian values to a growing byte vector. Only CountedText and PatchU32 can fail;
 * when they do, they latch m_failed and write nothing.
 */
#include "dicom/ByteWriter.h"

#include <algorithm>
#include <bit>

namespace tolmar {

void ByteWriter::U8(uint8_t value) { m_bytes.push_back(value); }

void ByteWriter::U16(uint16_t value) {
  m_bytes.push_back(static_cast<uint8_t>(value));
  m_bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void ByteWriter::U32(uint32_t value) {
  // Low byte first: 0x12345678 is written as 78 56 34 12.
  for (int shift = 0; shift < 32; shift += 8) m_bytes.push_back(static_cast<uint8_t>(value >> shift));
}

void ByteWriter::F64(double value) {
  const auto raw = std::bit_cast<uint64_t>(value);
  for (int shift = 0; shift < 64; shift += 8) m_bytes.push_back(static_cast<uint8_t>(raw >> shift));
}

void ByteWriter::Bytes(std::span<const uint8_t> bytes) {
  m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
}

void ByteWriter::Bytes(std::string_view bytes) {
  m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
}

void ByteWriter::Zeros(size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }

void ByteWriter::FixedText(std::string_view text, size_t size) {
  // Always writes exactly size bytes: "abc" with size 5 becomes 61 62 63 00 00, and a longer text
  // is cut with no terminator.
  const size_t used = std::min(text.size(), size);
  Bytes(text.substr(0, used));
  Zeros(size - used);
}

bool ByteWriter::CountedText(std::string_view text, size_t maxLength) {
  if (text.size() > maxLength || text.size() > 0xFFFFFFFFu) {
    m_failed = true;
    return false;
  }
  U32(static_cast<uint32_t>(text.size()));
  Bytes(text);
  return true;
}

bool ByteWriter::PatchU32(size_t offset, uint32_t value) {
  // offset is tested first so that the size minus offset cannot wrap around.
  if (offset > m_bytes.size() || m_bytes.size() - offset < 4) {
    m_failed = true;
    return false;
  }
  for (size_t i = 0; i < 4; ++i) m_bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  return true;
}

bool WriteI32At(std::span<uint8_t> block, size_t offset, int32_t value) {
  // Same bounds rule as PatchU32. The value's two's complement bits are stored, so -1 becomes FF
  // FF FF FF.
  if (offset > block.size() || block.size() - offset < 4) return false;
  const auto raw = static_cast<uint32_t>(value);
  for (size_t i = 0; i < 4; ++i) block[offset + i] = static_cast<uint8_t>(raw >> (8 * i));
  return true;
}

}  // namespace tolmar
