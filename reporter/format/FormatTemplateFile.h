#pragma once

#include <QString>
#include <cstdint>
#include <span>
#include <vector>

namespace tolmar::reporter {

// One report format: its id, name and text.
struct FormatRecord {
  int32_t id = 0;
  int32_t modalityId = 0;
  QString name;
  QString text;
};

// "REPTEMPL.DB" in the program folder: the formats the report writer opens
// reports with, as records without a header: id (32-bit signed), name (32
// bytes), text length (32-bit unsigned), text. The first record with the
// wanted id wins.
namespace FormatTemplateFile {

inline const QString kFileName = QStringLiteral("REPTEMPL.DB");
inline constexpr size_t kNameSize = 32;
inline constexpr uint32_t kMaxTextBytes = 65535;

enum class Lookup {
  Found,
  NotFound,  // read to the end without meeting the id
  Damaged,   // a record runs past the end of the file or claims more than 65535 bytes
  Unreadable,
};

// Looks the id up in the file's bytes, reading records in file order.
Lookup Find(std::span<const uint8_t> bytes, int32_t id, FormatRecord& out);
Lookup FindInFile(const QString& path, int32_t id, FormatRecord& out);

// The records as the file's bytes. Texts are stored as UTF-8; a text over
// 65535 bytes cannot be stored and makes this fail.
bool Encode(const std::vector<FormatRecord>& records, std::vector<uint8_t>& bytes,
            QString* error = nullptr);
// Writes the whole file (under a unique name, then renamed into place).
bool Write(const QString& path, const std::vector<FormatRecord>& records, QString* error = nullptr);

}  // namespace FormatTemplateFile

// Stored bytes as text: UTF-8 when they are valid UTF-8, else code page 936.
QString DecodeStoredText(const QByteArray& bytes);

}  // namespace tolmar::reporter
