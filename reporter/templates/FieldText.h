#pragma once

#include <QString>

namespace tolmar::reporter {

// Stored names and phrases have fields measured in bytes of the suite's code
// page (GB18030, a superset of code page 936): one byte for ASCII, two for a
// Chinese character, four for the rest. A text is cut to whole characters, so
// a double-byte character is never split and the cut text never needs more
// bytes than its field holds.
int Gb18030Bytes(const QString& text);
QString CutToFieldBytes(const QString& text, int maxBytes);

// Field widths the dictionaries cut to.
namespace FieldBytes {
inline constexpr int kPhraseAbbreviation = 16;
inline constexpr int kPhraseText = 64;
inline constexpr int kFormatName = 50;
inline constexpr int kTemplateName = 50;
}  // namespace FieldBytes

}  // namespace tolmar::reporter
