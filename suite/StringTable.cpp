/*
 * Looks up program texts by number. The built-in entries are copied into a hash map at
 * construction. When a translator is set it is asked first, and Format fills printf-style
 * conversions with the given arguments through FormatPrintf.
 */
#include "suite/StringTable.h"

#include <QTranslator>
#include <algorithm>

namespace tolmar::suite {

StringTable::StringTable(std::span<const Entry> entries) {
  // Only the pointers are stored, so the entry texts must outlive the table; for a duplicate id,
  // emplace keeps the first entry.
  for (const Entry& entry : entries) m_entries.emplace(entry.id, entry.utf8);
}

QString StringTable::Text(int id) const {
  if (m_translator) {
    // The translator is asked with an empty context and the decimal id as source text, so 285
    // becomes "285". An empty translation falls back to the built-in entry.
    const QString translated = m_translator->translate("", QByteArray::number(id).constData());
    if (!translated.isEmpty()) return translated;
  }
  const auto it = m_entries.find(id);
  return it == m_entries.end() ? QString() : QString::fromUtf8(it->second);
}

bool StringTable::Contains(int id) const { return m_entries.contains(id); }

std::vector<int> StringTable::Ids() const {
  std::vector<int> ids;
  ids.reserve(m_entries.size());
  for (const auto& entry : m_entries) ids.push_back(entry.first);
  // The hash map has no order, so the ids are sorted before they are returned.
  std::sort(ids.begin(), ids.end());
  return ids;
}

QString StringTable::Format(int id, const QStringList& arguments) const {
  return FormatPrintf(Text(id), arguments);
}

// Walks the format once; next counts the conversions met, so each one takes the argument at its
// own position.
QString FormatPrintf(const QString& format, const QStringList& arguments) {
  QString out;
  qsizetype next = 0;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if (c != QLatin1Char('%') || i + 1 == format.size()) {
      out += c;
      continue;
    }
    if (format[i + 1] == QLatin1Char('%')) {
      out += QLatin1Char('%');
      ++i;
      continue;
    }
    // Skip flags, width, precision and length, up to the conversion letter.
    qsizetype j = i + 1;
    while (j < format.size() && QStringLiteral("-+ #0123456789.lhzjt").contains(format[j])) ++j;
    // Flags, width, precision and length are skipped, so "%ld" stops at 'd' and "%-5.2f" at 'f'. A
    // '%' with no conversion letter after it, such as "%y" or a trailing "%5", is copied as a
    // plain '%'.
    if (j == format.size() || !QStringLiteral("diousxXcfeEgG").contains(format[j])) {
      out += c;
      continue;
    }
    // Every conversion takes the next argument as text, whatever its letter. Conversions with no
    // argument left give nothing, and extra arguments are ignored: "code %ld: %s" with {"7"} gives
    // "code 7: ".
    if (next < arguments.size()) out += arguments[next];
    ++next;
    i = j;
  }
  return out;
}

}  // namespace tolmar::suite
