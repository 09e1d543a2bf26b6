/*
 * Reads, edits and writes a simple ini file held in memory as an ordered list of sections, each an
 * ordered list of key/value entries. Section and key names compare without regard to case, and the
 * nameless section is kept first. Values are escaped on write so that backslashes and line breaks
 * survive a round trip. Parse builds an IniFile through SetValue; Serialise and Save write it back
 * in the stored order.
 */
#include "suite/IniFile.h"

#include <QFile>
#include <QSaveFile>

namespace tolmar::suite {
namespace {

// A file larger than this loads as an empty IniFile and is not read.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

// Backslash, LF and CR each become two characters, so a value always stays on one line; for
// example, a value with a line break between a and b is written as a, backslash, n, b.
QString Escape(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (QChar c : value) {
    if (c == QLatin1Char('\\'))
      out += QStringLiteral("\\\\");
    else if (c == QLatin1Char('\n'))
      out += QStringLiteral("\\n");
    else if (c == QLatin1Char('\r'))
      out += QStringLiteral("\\r");
    else
      out += c;
  }
  return out;
}

// Reverses Escape. A backslash followed by any other character gives that character, and a lone
// trailing backslash is kept as it is.
QString Unescape(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value[i];
    if (c != QLatin1Char('\\') || i + 1 == value.size()) {
      out += c;
      continue;
    }
    const QChar next = value[++i];
    if (next == QLatin1Char('n'))
      out += QLatin1Char('\n');
    else if (next == QLatin1Char('r'))
      out += QLatin1Char('\r');
    else
      out += next;
  }
  return out;
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

IniFile IniFile::Load(const QString& path) {
  QFile file(path);
  // A file that fails to open or is too large gives the same empty result as an empty file.
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize) return {};
  return Parse(QString::fromUtf8(file.readAll()));
}

IniFile IniFile::Parse(const QString& text) {
  IniFile ini;
  QString current;
  // Each line is a copy so that a trailing CR can be chopped from it.
  for (QString rawLine : text.split(QLatin1Char('\n'))) {
    if (rawLine.endsWith(QLatin1Char('\r'))) rawLine.chop(1);  // a file edited on Windows
    const QString line = rawLine.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
      continue;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      // Blanks inside the brackets are trimmed: "[ Main ]" gives section "Main". Lines before any
      // header go into the nameless section.
      current = line.mid(1, line.size() - 2).trimmed();
      continue;
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // A line with no '=', or one whose key would be empty because it starts with '=', is skipped.
    if (equals <= 0) continue;
    // The key is trimmed, but the value is taken from the untrimmed line after its first '=', so
    // blanks around the value are kept: "key = v" stores " v".
    const QString key = line.left(equals).trimmed();
    // Keep the first occurrence, as a reader of a hand-edited file would.
    if (!ini.Value(current, key))
      ini.SetValue(current, key, Unescape(rawLine.mid(rawLine.indexOf(QLatin1Char('=')) + 1)));
  }
  return ini;
}

QString IniFile::Serialise() const {
  QString text;
  for (const Section& section : m_sections) {
    // The nameless section writes no header line; every section ends with a blank line.
    if (!section.name.isEmpty()) text += QLatin1Char('[') + section.name + QStringLiteral("]\n");
    for (const Entry& entry : section.entries)
      text += entry.key + QLatin1Char('=') + Escape(entry.value) + QLatin1Char('\n');
    text += QLatin1Char('\n');
  }
  return text;
}

bool IniFile::Save(const QString& path) const {
  // Unbuffered: a buffered QSaveFile can lose a failed flush at commit and rename a short file
  // over the old one; written straight through, every failed write is seen here.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
  const QByteArray bytes = Serialise().toUtf8();
  // A short write cancels the save, so the existing file on disk stays as it was.
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  // The target file is replaced only at commit.
  return file.commit();
}

IniFile::Section* IniFile::FindSection(const QString& name) {
  for (Section& section : m_sections) {
    if (SameName(section.name, name)) return &section;
  }
  return nullptr;
}

const IniFile::Section* IniFile::FindSection(const QString& name) const {
  // The const overload reuses the non-const search, which only reads.
  return const_cast<IniFile*>(this)->FindSection(name);
}

std::optional<QString> IniFile::Value(const QString& section, const QString& key) const {
  const Section* found = FindSection(section);
  if (!found) return std::nullopt;
  for (const Entry& entry : found->entries) {
    if (SameName(entry.key, key)) return entry.value;
  }
  return std::nullopt;
}

// A missing section is created: the nameless one goes to the front, any other to the end. An
// existing key keeps its place and its stored spelling, and only its value is replaced.
void IniFile::SetValue(const QString& section, const QString& key, const QString& value) {
  Section* found = FindSection(section);
  if (!found) {
    // The nameless section must come first in the file.
    if (section.isEmpty())
      found = &*m_sections.insert(m_sections.begin(), Section{section, {}});
    else
      found = &m_sections.emplace_back(Section{section, {}});
  }
  for (Entry& entry : found->entries) {
    if (SameName(entry.key, key)) {
      entry.value = value;
      return;
    }
  }
  found->entries.push_back({key, value});
}

// Removes only the first matching key. A section left empty stays in the list and still writes its
// header.
bool IniFile::Remove(const QString& section, const QString& key) {
  Section* found = FindSection(section);
  if (!found) return false;
  for (auto it = found->entries.begin(); it != found->entries.end(); ++it) {
    if (SameName(it->key, key)) {
      found->entries.erase(it);
      return true;
    }
  }
  return false;
}

}  // namespace tolmar::suite
