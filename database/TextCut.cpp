/*
 * Shortens text to a byte limit without splitting a character, judging the whole text once as
 * UTF-8 or else as GB18030.
 */
#include "database/TextCut.h"

#include <cstdint>

namespace tolmar::db {

namespace {

// Length of the UTF-8 sequence starting with `lead`, 0 when it cannot start one.
size_t Utf8SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

bool IsValidUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t length = Utf8SequenceLength(static_cast<uint8_t>(text[i]));
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

size_t Gb18030SequenceLength(const std::string& text, size_t i) {
  const auto lead = static_cast<uint8_t>(text[i]);
  // Bytes below 0x81, 0xFF and a lead byte in the last position count as single bytes; a second
  // byte from 0x30 to 0x39 marks the four-byte form.
  if (lead < 0x81 || lead == 0xFF || i + 1 >= text.size()) return 1;
  const auto second = static_cast<uint8_t>(text[i + 1]);
  if (second >= 0x30 && second <= 0x39) return 4;
  return 2;
}

}  // namespace

std::string CutText(const std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  const bool utf8 = IsValidUtf8(text);
  size_t end = 0;
  while (end < text.size()) {
    const size_t length = utf8 ? Utf8SequenceLength(static_cast<uint8_t>(text[end]))
                               : Gb18030SequenceLength(text, end);
    // Stops before the first character that would cross the limit: "aé" (61 C3 A9) with maxBytes 2
    // keeps "a".
    if (end + length > maxBytes) break;
    end += length;
  }
  return text.substr(0, end);
}

}  // namespace tolmar::db
