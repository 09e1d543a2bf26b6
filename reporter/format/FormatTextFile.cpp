/*
 * Imports and exports one format text as a plain file. Reading limits the size, drops a UTF-8
 * byte-order mark and decodes with DecodeStoredText; writing stores UTF-8 through
 * WriteFileReplacing.
 */
#include "reporter/format/FormatTextFile.h"

#include <QFile>

#include "reporter/format/AtomicFileWrite.h"
#include "reporter/format/FormatTemplateFile.h"

namespace tolmar::reporter::FormatTextFile {

bool Read(const QString& path, QString& text, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = file.errorString();
    return false;
  }
  if (file.size() > kMaxBytes) {
    if (error) *error = QStringLiteral("longer than %1 bytes").arg(kMaxBytes);
    return false;
  }
  // The limit is checked again on the bytes actually read, because the file can grow after size()
  // was taken; reading one byte over the limit is what shows this.
  QByteArray bytes = file.read(kMaxBytes + 1);
  if (bytes.size() > kMaxBytes) {
    if (error) *error = QStringLiteral("longer than %1 bytes").arg(kMaxBytes);
    return false;
  }
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  text = DecodeStoredText(bytes);
  return true;
}

bool Write(const QString& path, const QString& text, QString* error) {
  const QByteArray bytes = text.toUtf8();
  return WriteFileReplacing(
      path,
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()),
                               static_cast<size_t>(bytes.size())),
      error);
}

}  // namespace tolmar::reporter::FormatTextFile
