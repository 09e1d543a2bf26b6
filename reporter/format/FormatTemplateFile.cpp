#include "reporter/format/FormatTemplateFile.h"

#include <QStringDecoder>

#include "dicom/ByteReader.h"
#include "dicom/ByteWriter.h"
#include "reporter/format/AtomicFileWrite.h"
#include "suite/Gb18030.h"
#include "suite/TempFiles.h"

namespace tolmar::reporter {

QString DecodeStoredText(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  return suite::FromGb18030(bytes);
}

namespace FormatTemplateFile {
namespace {

// The name field is not necessarily terminated: it reads up to its first zero.
QString ReadName(const std::string& field) {
  const std::string text = field.substr(0, field.find('\0'));
  return DecodeStoredText(QByteArray::fromStdString(text));
}

// The UTF-8 form cut to whole characters within `size` bytes.
QByteArray CutUtf8(const QString& text, size_t size) {
  QByteArray out;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QByteArray next = text.mid(i, length).toUtf8();
    if (static_cast<size_t>(out.size() + next.size()) > size) break;
    out += next;
    i += length;
  }
  return out;
}

}  // namespace

Lookup Find(std::span<const uint8_t> bytes, int32_t id, FormatRecord& out) {
  ByteReader reader(bytes);
  while (reader.Remaining() > 0) {
    int32_t recordId = 0;
    std::string name;
    uint32_t length = 0;
    if (!reader.I32(recordId) || !reader.Bytes(kNameSize, name) ||
        !reader.U32(length)) {
      return Lookup::Damaged;
    }
    // A length is checked before it is trusted: past the end of the file or
    // beyond the largest format text, the file is damaged.
    if (length > kMaxTextBytes || length > reader.Remaining()) return Lookup::Damaged;
    if (recordId != id) {
      reader.Skip(length);
      continue;
    }
    std::string text;
    reader.Bytes(length, text);
    out = {recordId, 0, ReadName(name), DecodeStoredText(QByteArray::fromStdString(text))};
    return Lookup::Found;
  }
  return Lookup::NotFound;
}

Lookup FindInFile(const QString& path, int32_t id, FormatRecord& out) {
  std::vector<uint8_t> bytes;
  // The file holds at most a few hundred formats; a far larger one is not ours.
  if (!suite::ReadWholeFile(path, bytes, int64_t{1} << 28)) return Lookup::Unreadable;
  return Find(bytes, id, out);
}

bool Encode(const std::vector<FormatRecord>& records, std::vector<uint8_t>& bytes, QString* error) {
  ByteWriter writer;
  for (const FormatRecord& record : records) {
    const QByteArray text = record.text.toUtf8();
    if (static_cast<uint32_t>(text.size()) > kMaxTextBytes) {
      if (error) *error = QStringLiteral("format %1 is longer than 65535 bytes").arg(record.id);
      return false;
    }
    writer.I32(record.id);
    writer.FixedText(CutUtf8(record.name, kNameSize).toStdString(), kNameSize);
    writer.U32(static_cast<uint32_t>(text.size()));
    writer.Bytes(std::string_view(text.constData(), static_cast<size_t>(text.size())));
  }
  bytes = writer.Take();
  return true;
}

bool Write(const QString& path, const std::vector<FormatRecord>& records, QString* error) {
  std::vector<uint8_t> bytes;
  return Encode(records, bytes, error) && WriteFileReplacing(path, bytes, error);
}

}  // namespace FormatTemplateFile
}  // namespace tolmar::reporter
