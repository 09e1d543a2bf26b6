/*
 * Reads the arguments of format attribute items such as "itemsize(30,102,670,102)" or
 * "color(255,255,255)". Each reader first cuts out the argument text with ArgumentToFirstClose or
 * ArgumentToLastClose, returning nullopt when the parentheses are missing. It then converts that
 * text with ReadLeadingInteger or ReadLeadingDouble, which never fail but read as much of a number
 * as the text starts with.
 */
#include "reporter/format/FormatArguments.h"

#include <QList>
#include <QLocale>
#include <climits>

namespace tolmar::reporter {
namespace {

// Splits the argument at commas and reads N integers. Missing parts fail, extra ones are ignored,
// and a part that is not a number reads as 0: "(1,x,3)" with N = 3 gives 1, 0, 3.
template <size_t N>
std::optional<std::array<int32_t, N>> ReadNumbers(QStringView item) {
  const auto argument = ArgumentToFirstClose(item);
  if (!argument) return std::nullopt;
  const QList<QStringView> parts = argument->split(u',');
  if (parts.size() < static_cast<qsizetype>(N)) return std::nullopt;
  std::array<int32_t, N> numbers{};
  for (size_t i = 0; i < N; ++i) numbers[i] = ReadLeadingInteger(parts[static_cast<qsizetype>(i)]);
  return numbers;
}

}  // namespace

std::optional<QStringView> ArgumentToFirstClose(QStringView item) {
  const qsizetype open = item.indexOf(u'(');
  if (open < 0) return std::nullopt;
  // Stops at the first ")", so a nested item such as "font(height(-16))" yields "height(-16";
  // nested items need ArgumentToLastClose.
  const qsizetype close = item.indexOf(u')', open + 1);
  if (close < 0) return std::nullopt;
  return item.mid(open + 1, close - open - 1);
}

std::optional<QStringView> ArgumentToLastClose(QStringView item) {
  const qsizetype open = item.indexOf(u'(');
  const qsizetype close = item.lastIndexOf(u')');
  // A ")" before the first "(", or no ")" at all, gives nullopt.
  if (open < 0 || close <= open) return std::nullopt;
  return item.mid(open + 1, close - open - 1);
}

std::optional<QStringView> InnerText(QStringView item) { return ArgumentToLastClose(item); }

int32_t ReadLeadingInteger(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() &&
         (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n')) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
    negative = text[i] == u'-';
    ++i;
  }
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i].unicode() - u'0');
    // The accumulator stops at INT_MAX + 1, which cannot overflow and still lets "-2147483648"
    // reach INT_MIN; positive values past INT_MAX are clamped below.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  return static_cast<int32_t>(value);
}

double ReadLeadingDouble(QStringView text) {
  // Read by hand rather than by strtod, whose decimal point follows the locale.
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  const qsizetype start = i;
  const auto digits = [&] {
    const qsizetype from = i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') ++i;
    return i > from;
  };
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
  bool any = digits();
  if (i < text.size() && text[i] == u'.') {
    ++i;
    any = digits() || any;
  }
  // A sign or "." with no digits after it reads as 0.
  if (!any) return 0.0;
  qsizetype end = i;
  // An exponent is kept only when digits follow it: "2.5e" and "2.5e+" both read as 2.5.
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
    if (digits()) end = i;
  }
  bool ok = false;
  const double value = QLocale::c().toDouble(text.mid(start, end - start), &ok);
  return ok ? value : 0.0;
}

std::optional<int32_t> ReadNumberArgument(QStringView item) {
  const auto argument = ArgumentToFirstClose(item);
  if (!argument) return std::nullopt;
  return ReadLeadingInteger(*argument);
}

std::optional<double> ReadFractionArgument(QStringView item) {
  const auto argument = ArgumentToFirstClose(item);
  if (!argument) return std::nullopt;
  return ReadLeadingDouble(*argument);
}

std::optional<std::array<int32_t, 2>> ReadTwoNumbers(QStringView item) {
  return ReadNumbers<2>(item);
}

std::optional<std::array<int32_t, 4>> ReadFourNumbers(QStringView item) {
  return ReadNumbers<4>(item);
}

std::optional<uint32_t> ReadColourArgument(QStringView item) {
  const auto parts = ReadNumbers<3>(item);
  if (!parts) return std::nullopt;
  // Each part is masked to 8 bits, so "(256,0,0)" gives 0 and "(255,255,255)" gives 0xFFFFFF.
  return RgbValue((*parts)[0], (*parts)[1], (*parts)[2]);
}

std::optional<QString> ReadTextArgument(QStringView item) {
  const auto argument = ArgumentToFirstClose(item);
  if (!argument) return std::nullopt;
  return argument->toString();
}

}  // namespace tolmar::reporter
