/*
 * Does arithmetic on decimal digit strings of any length, so counters and the counting column
 * never overflow a machine integer. A magnitude is an unsigned digit string with no leading zeros,
 * and Signed pairs one with a sign. AddDecimalTexts adds or subtracts magnitudes depending on the
 * two signs, and CountOnDigits adds one to the digits inside a text.
 */
#include "reporter/document/DigitText.h"

#include <algorithm>
#include <string>

namespace tolmar::reporter {
namespace {

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Magnitudes as digit strings without leading zeros ("0" for zero).
std::string Strip(std::string digits) {
  // "007" becomes "7"; "" and "000" both become "0".
  const size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? "0" : digits.substr(first);
}

// A longer stripped magnitude is larger; equal lengths compare digit by digit.
int Compare(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

std::string AddMagnitudes(const std::string& a, const std::string& b) {
  std::string out;
  int carry = 0;
  // The loop goes on while a carry remains: "99" plus "1" gives 0 carry 1, 0 carry 1, then 1,
  // which reads "100".
  for (size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
    int sum = carry;
    if (i < a.size()) sum += a[a.size() - 1 - i] - '0';
    if (i < b.size()) sum += b[b.size() - 1 - i] - '0';
    out.push_back(static_cast<char>('0' + sum % 10));
    carry = sum / 10;
  }
  std::reverse(out.begin(), out.end());
  return Strip(out);
}

// a - b for a >= b.
std::string SubtractMagnitudes(const std::string& a, const std::string& b) {
  std::string out;
  int borrow = 0;
  // This requires a >= b; the callers check this with Compare first.
  for (size_t i = 0; i < a.size(); ++i) {
    int difference = (a[a.size() - 1 - i] - '0') - borrow;
    if (i < b.size()) difference -= b[b.size() - 1 - i] - '0';
    borrow = difference < 0 ? 1 : 0;
    out.push_back(static_cast<char>('0' + difference + 10 * borrow));
  }
  std::reverse(out.begin(), out.end());
  return Strip(out);
}

struct Signed {
  bool negative = false;
  std::string magnitude = "0";
};

// As atoi reads: leading blanks, a sign, then digits up to the first other character.
Signed ReadSigned(const QString& text) {
  Signed value;
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) value.negative = text[i++] == u'-';
  std::string digits;
  while (i < text.size() && IsAsciiDigit(text[i]))
    digits.push_back(static_cast<char>(text[i++].unicode()));
  value.magnitude = Strip(digits);
  // "-0" is normalised to plain zero, so the sign logic below never sees a negative zero.
  if (value.magnitude == "0") value.negative = false;
  return value;
}

}  // namespace

QString CountOnDigits(const QString& text) {
  qsizetype first = -1;
  qsizetype last = -1;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!IsAsciiDigit(text[i])) continue;
    if (first < 0) first = i;
    last = i;
  }
  if (first < 0) return text;
  std::string digits;
  // Non-digits between the first and last digit are dropped: "1-2" gives digits "12", counted
  // "13", so the result is "13".
  for (qsizetype i = first; i <= last; ++i) {
    if (IsAsciiDigit(text[i])) digits.push_back(static_cast<char>(text[i].unicode()));
  }
  std::string counted = AddMagnitudes(digits, "1");
  // Restores the leading zeros that Strip removed: "0099" counts to "100" and is padded to "0100",
  // while "99" grows to "100".
  if (counted.size() < digits.size()) counted.insert(0, digits.size() - counted.size(), '0');
  return text.left(first) + QString::fromLatin1(counted) + text.mid(last + 1);
}

QString AddDecimalTexts(const QString& stored, const QString& addend) {
  const Signed a = ReadSigned(stored);
  const Signed b = ReadSigned(addend);
  Signed sum;
  // Equal signs add. Otherwise the smaller magnitude is subtracted from the larger and the larger
  // one's sign is kept: "-7" and "+3" give 7 - 3 = 4, negative, so "-4".
  if (a.negative == b.negative) {
    sum.magnitude = AddMagnitudes(a.magnitude, b.magnitude);
    sum.negative = a.negative;
  } else if (Compare(a.magnitude, b.magnitude) >= 0) {
    sum.magnitude = SubtractMagnitudes(a.magnitude, b.magnitude);
    sum.negative = a.negative;
  } else {
    sum.magnitude = SubtractMagnitudes(b.magnitude, a.magnitude);
    sum.negative = b.negative;
  }
  if (sum.magnitude == "0") sum.negative = false;
  return (sum.negative ? QStringLiteral("-") : QString()) + QString::fromLatin1(sum.magnitude);
}

}  // namespace tolmar::reporter
