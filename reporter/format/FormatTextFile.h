#pragma once

#include <QString>

namespace tolmar::reporter {

// Export and import of a format as a plain text file ("*.txt") that holds
// exactly the format text.
namespace FormatTextFile {

inline constexpr qint64 kMaxBytes = 65535;

// Reads a file of at most 65535 bytes (UTF-8, with or without a byte-order
// mark, or code page 936). False with a reason otherwise.
bool Read(const QString& path, QString& text, QString* error = nullptr);
// Writes the text as UTF-8, replacing the file in one step.
bool Write(const QString& path, const QString& text, QString* error = nullptr);

}  // namespace FormatTextFile
}  // namespace tolmar::reporter
