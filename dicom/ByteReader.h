#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tolmar {

// The one reader of little-endian binary records (start files, annotation and state
// records, catalogue rows, bitmaps, wave files, database blocks) over a borrowed byte
// span. Every read checks what remains before it touches a byte: a read past the end
// fails, consumes nothing, sets the value read to 0 (texts and byte vectors to empty)
// and latches the failed flag, after which every further read fails too. A caller may
// read a whole layout and test Failed() once.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

  bool U8(uint8_t& value);
  bool U16(uint16_t& value);
  bool U32(uint32_t& value);
  bool I32(int32_t& value);
  bool F64(double& value);  // IEEE double, little endian
  // A view of the next `count` bytes, consumed; empty and failed when short.
  std::span<const uint8_t> Take(size_t count);
  bool Bytes(size_t count, std::vector<uint8_t>& out);
  bool Bytes(size_t count, std::string& out);
  // A fixed field of `size` bytes, kept up to its first NUL.
  bool FixedText(size_t size, std::string& out);
  // A 32-bit byte length, then that many bytes; a length above `maxLength` or beyond
  // the end fails before anything is allocated (the length is not consumed either).
  bool CountedText(std::string& out, size_t maxLength);
  bool Skip(size_t count);

  size_t Position() const { return m_position; }
  size_t Remaining() const { return m_bytes.size() - m_position; }
  bool Failed() const { return m_failed; }

 private:
  // The next `count` bytes, consumed; null (and failed) when fewer remain.
  const uint8_t* Next(size_t count);

  std::span<const uint8_t> m_bytes;
  size_t m_position = 0;
  bool m_failed = false;
};

// A 32-bit little-endian value at `offset` of a fixed block; 0 when the block does not
// hold four bytes there.
int32_t ReadI32At(std::span<const uint8_t> block, size_t offset);

}  // namespace tolmar
