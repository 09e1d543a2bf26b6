#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace tolmar {

// The one writer of little-endian binary records, appending to a buffer it owns. Writes
// at a fixed position (patching a length written earlier) are bounds-checked: one that
// falls outside the bytes written so far is refused and marks the writer failed, as is
// a counted text too long for its length field or the caller's limit, so that a writer
// never produces a record its reader refuses.
class ByteWriter {
 public:
  ByteWriter() = default;
  // Goes on appending to `start`.
  explicit ByteWriter(std::vector<uint8_t> start) : m_bytes(std::move(start)) {}

  void U8(uint8_t value);
  void U16(uint16_t value);
  void U32(uint32_t value);
  void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
  void F64(double value);  // IEEE double, little endian
  void Bytes(std::span<const uint8_t> bytes);
  void Bytes(std::string_view bytes);
  void Zeros(size_t count);
  // Text in a fixed field of `size` bytes: cut to `size`, the rest zero-filled.
  void FixedText(std::string_view text, size_t size);
  // A 32-bit byte length, then the text; refused (failed, nothing written) when the
  // text is longer than `maxLength` or than a 32-bit length can say.
  bool CountedText(std::string_view text, size_t maxLength);
  bool PatchU32(size_t offset, uint32_t value);

  size_t Size() const { return m_bytes.size(); }
  bool Failed() const { return m_failed; }
  const std::vector<uint8_t>& Data() const { return m_bytes; }
  std::vector<uint8_t> Take() { return std::move(m_bytes); }

 private:
  std::vector<uint8_t> m_bytes;
  bool m_failed = false;
};

// Writes a 32-bit little-endian value at `offset` of a fixed block; false, writing
// nothing, when the block does not hold four bytes there.
bool WriteI32At(std::span<uint8_t> block, size_t offset, int32_t value);

}  // namespace tolmar
