#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tolmar::tool {

// Writes an output file of a command as one step (see dicom/FileAccess.h): on a full
// disk or a write error the target is left as it was and no partial file remains.
// Prints "tolmar: OUT: reason" and answers false on failure.
bool WriteOutputFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace tolmar::tool
