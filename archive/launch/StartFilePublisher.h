#pragma once

#include <QString>
#include <cstdint>
#include <span>

namespace tolmar::archive {

// Writes a start file under a new unique name "<prefix>XXXXXX.tmp" in the
// temporary folder (or the private fallback folder). The name is taken by
// exclusive creation, the bytes go to a second exclusively created file
// beside it, which is then renamed over the first: a program that finds the
// file never reads half of it, and two writers never share a name. Returns
// the path, or an empty text when nothing could be written.
QString PublishStartFile(const QString& prefix, std::span<const uint8_t> bytes);

// Hands a written start file over under a fixed name ("QVRepPat.kt") in one
// rename, replacing an older file of that name.
bool HandOverStartFile(const QString& startFile, const QString& fixedPath);

}  // namespace tolmar::archive
