#pragma once

#include <QString>

namespace tolmar::reporter {

// An edit field's display format, a printf format with one conversion. The kind
// of value comes from that conversion alone ("%.1f mm/s" is a number even
// though its text holds an "s"), and the value is formatted here with checked
// types and bounded widths: a format never reaches printf as it stands.
class DisplayFormat {
 public:
  enum class Kind {
    Text,      // %s
    Floating,  // %f %e %g and their capitals
    Integer,   // %d %i %u %o %x %X
    Plain,     // no usable conversion: the value is shown as it stands
  };

  explicit DisplayFormat(const QString& format = QStringLiteral("%s"));

  Kind ConversionKind() const { return m_kind; }
  // The text the field shows for a stored value. An empty value shows as empty;
  // a value that is no number under a numeric format shows as it stands.
  QString Apply(const QString& value) const;
  // The value in a text the user edited: the format's own text before and
  // after the conversion (" cm" of "%s cm") is taken off when the text still
  // carries it, and so is the padding of a width.
  QString Strip(const QString& shown) const;

 private:
  Kind m_kind = Kind::Plain;
  QString m_prefix;  // literal text before the conversion ("%%" already made "%")
  QString m_suffix;
  QString m_flags;
  int m_width = -1;
  int m_precision = -1;
  QChar m_conversion;
};

}  // namespace tolmar::reporter
