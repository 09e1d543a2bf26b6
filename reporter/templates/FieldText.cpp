#include "reporter/templates/FieldText.h"

#include "suite/Gb18030.h"

namespace tolmar::reporter {
namespace {

// Bytes of the GB18030 sequence that starts at `i`.
qsizetype SequenceLength(const QByteArray& bytes, qsizetype i) {
  const auto lead = static_cast<uint8_t>(bytes[i]);
  if (lead < 0x81 || lead == 0xFF || i + 1 >= bytes.size()) return 1;
  const auto second = static_cast<uint8_t>(bytes[i + 1]);
  return second >= 0x30 && second <= 0x39 ? 4 : 2;
}

}  // namespace

int Gb18030Bytes(const QString& text) {
  return static_cast<int>(suite::ToGb18030(text).size());
}

QString CutToFieldBytes(const QString& text, int maxBytes) {
  if (maxBytes <= 0) return {};
  const QByteArray encoded = suite::ToGb18030(text);
  if (encoded.size() <= maxBytes) return text;
  // GB18030 gives every character one sequence, so counting the sequences that
  // fit counts the characters to keep.
  qsizetype end = 0;
  qsizetype characters = 0;
  while (end < encoded.size()) {
    const qsizetype length = SequenceLength(encoded, end);
    if (end + length > maxBytes) break;
    end += length;
    ++characters;
  }
  QString cut;
  qsizetype taken = 0;
  for (qsizetype i = 0; i < text.size() && taken < characters; ++i, ++taken) {
    cut += text[i];
    // A character outside the basic plane is two UTF-16 units but one sequence.
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      cut += text[++i];
    }
  }
  return cut;
}

}  // namespace tolmar::reporter
