#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

namespace tolmar::reporter {

// Readers of an attribute item's arguments. Every reader starts at the item's
// first "(" (an attribute matched by containment reads from there, whatever
// its name says). A reader answers nothing when the "(", the ")" it needs or
// a required comma is missing; the caller then drops the control.

// The text between the item's first "(" and the first ")" after it.
std::optional<QStringView> ArgumentToFirstClose(QStringView item);
// The text between the item's first "(" and its last ")".
std::optional<QStringView> ArgumentToLastClose(QStringView item);
// The same as ArgumentToLastClose: everything inside the item's parentheses
// (titles, sub-pages, page sizes, fonts and controls).
std::optional<QStringView> InnerText(QStringView item);

// A decimal integer from the start of a text: leading blanks and a sign are
// allowed, reading stops at the first other character, nothing reads as 0.
// Values beyond 32 bits are clamped.
int32_t ReadLeadingInteger(QStringView text);
// A decimal fraction from the start of a text (as strtod reads), 0 when none.
double ReadLeadingDouble(QStringView text);

std::optional<int32_t> ReadNumberArgument(QStringView item);
std::optional<double> ReadFractionArgument(QStringView item);
// (w,h) and (left,top,right,bottom): split at commas; fewer parts fail.
std::optional<std::array<int32_t, 2>> ReadTwoNumbers(QStringView item);
std::optional<std::array<int32_t, 4>> ReadFourNumbers(QStringView item);
// (r,g,b): each part reduced to its low 8 bits; r + 256 g + 65536 b.
std::optional<uint32_t> ReadColourArgument(QStringView item);
std::optional<QString> ReadTextArgument(QStringView item);  // up to the first ")"

// Windows colour value 0x00BBGGRR.
inline uint32_t RgbValue(int red, int green, int blue) {
  return static_cast<uint32_t>(red & 0xFF) | (static_cast<uint32_t>(green & 0xFF) << 8) |
         (static_cast<uint32_t>(blue & 0xFF) << 16);
}

}  // namespace tolmar::reporter
