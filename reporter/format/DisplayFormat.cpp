/*
 * Turns an edit field's printf-style display format into a checked description and uses it to show
 * values and read them back. FindConversions scans the format once. The constructor keeps the
 * result only when there is exactly one usable conversion, splitting the format into prefix,
 * conversion and suffix; otherwise it marks the format Plain. Apply formats a stored value from a
 * printf specification rebuilt from the parsed parts alone, and Strip removes the prefix, suffix
 * and padding from text the user edited.
 */
#include "reporter/format/DisplayFormat.h"

#include <QLocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

namespace tolmar::reporter {
namespace {

// Largest width or precision a conversion may carry and still be usable.
constexpr int kMaxWidth = 64;

struct Conversion {
  qsizetype start = 0;
  qsizetype end = 0;  // one past the conversion letter
  QString flags;
  int width = -1;
  int precision = -1;
  QChar letter;
  bool usable = false;
};

// The literal text of a stretch of the format: "%%" stands for "%".
QString Literal(const QString& format, qsizetype from, qsizetype to) {
  QString text;
  for (qsizetype i = from; i < to; ++i) {
    text += format[i];
    // For a "%%" pair the first "%" is kept and the second skipped: "50%% of" becomes "50% of".
    if (format[i] == u'%' && i + 1 < to && format[i + 1] == u'%') ++i;
  }
  return text;
}

bool ReadNumber(const QString& format, qsizetype& i, int& number) {
  const qsizetype from = i;
  long long value = 0;
  // Only ASCII digits count, since isDigit also accepts digits of other scripts. The value is
  // capped at 1000000 so long input cannot overflow, and any value that large fails the kMaxWidth
  // test.
  while (i < format.size() && format[i].isDigit() && format[i].unicode() < 128) {
    value = std::min<long long>(value * 10 + (format[i].unicode() - u'0'), 1000000);
    ++i;
  }
  number = static_cast<int>(value);
  return i > from;
}

// Every "%" that is not part of "%%" starts a conversion, usable or not, so the constructor
// rejects a format with two conversions even when one of them is unusable.
std::vector<Conversion> FindConversions(const QString& format) {
  std::vector<Conversion> found;
  for (qsizetype i = 0; i < format.size(); ++i) {
    if (format[i] != u'%') continue;
    if (i + 1 < format.size() && format[i + 1] == u'%') {
      ++i;
      continue;
    }
    Conversion c;
    c.start = i++;
    while (i < format.size() && QStringLiteral("-+ #0").contains(format[i])) c.flags += format[i++];
    bool starred = false;
    if (i < format.size() && format[i] == u'*') {
      starred = true;
      ++i;
    } else {
      ReadNumber(format, i, c.width);
    }
    if (i < format.size() && format[i] == u'.') {
      ++i;
      if (i < format.size() && format[i] == u'*') {
        starred = true;
        ++i;
      } else if (!ReadNumber(format, i, c.precision)) {
        // A "." with no digits means precision 0, as in printf: "%.f" shows no decimals.
        c.precision = 0;
      }
    }
    while (i < format.size() && QStringLiteral("hlLqjzt").contains(format[i])) ++i;
    // Length modifiers are skipped because Apply supplies its own. A format that ends here has no
    // letter and is not usable.
    if (i < format.size()) c.letter = format[i];
    c.end = i < format.size() ? i + 1 : i;
    c.usable = !starred && c.width <= kMaxWidth && c.precision <= kMaxWidth &&
               QStringLiteral("sfFeEgGdiuoxX").contains(c.letter);
    found.push_back(c);
    // The loop's ++i then resumes right after the conversion letter.
    i = c.end - 1;
  }
  return found;
}

QString Pad(const QString& text, const QString& flags, int width) {
  if (width <= text.size()) return text;
  const QString padding(width - text.size(), u' ');
  return flags.contains(u'-') ? text + padding : padding + text;
}

std::optional<double> AsNumber(const QString& value) {
  bool ok = false;
  const double number = QLocale::c().toDouble(value.trimmed(), &ok);
  if (!ok || !std::isfinite(number)) return std::nullopt;
  return number;
}

}  // namespace

DisplayFormat::DisplayFormat(const QString& format) {
  const std::vector<Conversion> conversions = FindConversions(format);
  // Example: "%.1f mm/s" gives one Floating conversion with precision 1, an empty prefix and the
  // suffix " mm/s", whereas "%d/%d" and "%*d" are Plain.
  if (conversions.size() != 1 || !conversions.front().usable) {
    m_kind = Kind::Plain;
    return;
  }
  const Conversion& c = conversions.front();
  m_prefix = Literal(format, 0, c.start);
  m_suffix = Literal(format, c.end, format.size());
  m_flags = c.flags;
  m_width = c.width;
  m_precision = c.precision;
  m_conversion = c.letter;
  if (c.letter == u's') {
    m_kind = Kind::Text;
  } else if (QStringLiteral("fFeEgG").contains(c.letter)) {
    m_kind = Kind::Floating;
  } else {
    m_kind = Kind::Integer;
  }
}

QString DisplayFormat::Apply(const QString& value) const {
  if (m_kind == Kind::Plain || value.isEmpty()) return value;
  QString body;
  if (m_kind == Kind::Text) {
    // For text, a precision cuts the value to that many characters and a width pads it with
    // spaces; the 0 flag has no effect here.
    body = m_precision >= 0 ? value.left(m_precision) : value;
    return m_prefix + Pad(body, m_flags, m_width) + m_suffix;
  }
  const std::optional<double> number = AsNumber(value);
  if (!number) return value;
  // Width and precision are bounded and the argument has the conversion's own
  // type, so this call cannot read or write beyond its buffer.
  QByteArray spec = "%" + m_flags.toLatin1();
  if (m_width >= 0) spec += QByteArray::number(m_width);
  if (m_precision >= 0) spec += "." + QByteArray::number(m_precision);
  char buffer[512];
  if (m_kind == Kind::Floating) {
    spec += m_conversion.toLatin1();
    std::snprintf(buffer, sizeof buffer, spec.constData(), *number);
  } else {
    // Integer conversions take the value truncated toward zero and clamped to the long long range,
    // then printed with "ll" so the argument type matches: "-7.9" under "%d" shows "-7".
    const double truncated = std::trunc(*number);
    const double limit = static_cast<double>(std::numeric_limits<long long>::max());
    const long long integer = truncated >= limit    ? std::numeric_limits<long long>::max()
                              : truncated <= -limit ? std::numeric_limits<long long>::min()
                                                    : static_cast<long long>(truncated);
    spec += "ll";
    spec += m_conversion.toLatin1();
    std::snprintf(buffer, sizeof buffer, spec.constData(), integer);
  }
  return m_prefix + QString::fromLatin1(buffer) + m_suffix;
}

QString DisplayFormat::Strip(const QString& shown) const {
  if (m_kind == Kind::Plain) return shown;
  QString value = shown;
  // Prefix and suffix are removed only together, and only when the text still begins and ends with
  // them: "12 cm" under "%s cm" yields "12", while "12cm" is left whole.
  if ((!m_prefix.isEmpty() || !m_suffix.isEmpty()) &&
      value.size() >= m_prefix.size() + m_suffix.size() && value.startsWith(m_prefix) &&
      value.endsWith(m_suffix)) {
    value = value.mid(m_prefix.size(), value.size() - m_prefix.size() - m_suffix.size());
  }
  // The spaces a width added are trimmed from both ends; rounding, truncation and zeros from the 0
  // flag are not undone.
  if (m_width > 0) value = value.trimmed();
  return value;
}

}  // namespace tolmar::reporter
