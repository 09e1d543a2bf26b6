/*
 * Wraps WriteWholeFile so every command writes its output file the same way. On failure it prints
 * the path with the DicomError text and answers false.
 */
#include "OutputFile.h"

#include "ToolCommand.h"
#include "dicom/FileAccess.h"

namespace tolmar::tool {

bool WriteOutputFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  DicomError error;
  if (!WriteWholeFile(path, bytes, &error)) {
    PrintError(path, "cannot be written: " + error.ToString());
    return false;
  }
  return true;
}

}  // namespace tolmar::tool
