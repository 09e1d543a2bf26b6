#pragma once

#include <QString>

namespace tolmar::reporter {

// Counters kept as texts ("CT0099") are counted on as texts, so a number of
// any length counts on without overflowing: all digits taken together as one
// number, plus one, padded with zeros to the digits it had (a carry adds a
// digit), put back between the text before the first digit and the text after
// the last. A text without digits stays as it is.
QString CountOnDigits(const QString& text);

// A signed decimal integer added to another, both as texts ("+5" to "10" is
// "15"); as many digits as they need. A stored text that is no number counts
// as 0 from its first character that is not part of a number on.
QString AddDecimalTexts(const QString& stored, const QString& addend);

}  // namespace tolmar::reporter
