#pragma once

#include <QString>
#include <cstdint>
#include <span>

namespace tolmar::reporter {

// Writes the bytes to a new file with a unique name beside `path` and renames
// it over `path` in one step, so a reader sees the old file or the whole new
// one, and two writers never write into the same file. Owner-only permissions.
bool WriteFileReplacing(const QString& path, std::span<const uint8_t> bytes,
                        QString* error = nullptr);

// Writes the bytes to a new file with a unique name "<prefix>XXXXXX<suffix>" in
// the folder (created when missing). Returns its path, empty on failure.
QString WriteUniqueFile(const QString& folder, const QString& prefix, const QString& suffix,
                        std::span<const uint8_t> bytes);

}  // namespace tolmar::reporter
