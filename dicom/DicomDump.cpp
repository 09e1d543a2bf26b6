/*
 * Renders a data set as hex-dump text by popping its elements one by one, so the data set is
 * emptied as it is dumped, and recurses into each item with one more '>' in the prefix.
 */
#include "DicomDump.h"

#include <algorithm>
#include <cstdio>

#include "DicomCodec.h"

namespace tolmar {

namespace {

constexpr const char* kNewline = "\r\n";

void DumpLevel(DicomDataSet& ds, const std::string& prefix, std::string& out) {
  while (auto e = ds.PopNext()) {
    if (e->group == 0x0002 || e->group == 0x0007 || e->group == 0x7FE0) continue;
    char head[40];
    std::snprintf(head, sizeof head, "(%04X,%04X)%08X ", e->group, e->element, e->length);
    out += prefix;
    out += head;
    // An empty or value-less element gets only its head line; its items are still dumped below it.
    if (e->length == 0 || !e->HasValue()) {
      out += kNewline;
    } else {
      const uint8_t* bytes = e->Value();
      for (uint32_t line = 0; line < e->length; line += 16) {
        // Continuation lines are indented 20 spaces, the width of the head: 11 for the tag, 8 for
        // the length and one space.
        if (line > 0) out.append(20, ' ');
        const uint32_t n = std::min<uint32_t>(16, e->length - line);
        for (uint32_t i = 0; i < n; ++i) {
          char hex[4];
          std::snprintf(hex, sizeof hex, "%02X ", bytes[line + i]);
          out += hex;
        }
        // Pads a short last line to 48 hex columns so that the text column lines up; with n = 10
        // that is 18 spaces.
        out.append(3 * (16 - n), ' ');
        // The text column shows control bytes (NUL, CR, LF, ESC, BEL, DEL) as '.': the hex
        // column carries them, and raw they would forge lines or drive the terminal.
        for (uint32_t i = 0; i < n; ++i) {
          const uint8_t c = bytes[line + i];
          out += (c < 0x20 || c == 0x7F) ? '.' : static_cast<char>(c);
        }
        out += kNewline;
      }
    }
    if (e->Items()) {
      for (auto& item : *e->Items()) DumpLevel(*item, prefix + ">", out);
    }
  }
}

}  // namespace

std::string DumpDataSet(DicomDataSet& dataSet) {
  const std::string rule = "//" + std::string(82, '=') + kNewline;
  std::string out = rule + "//Tolmar PACS DICOM Dump file" + kNewline + rule;
  DumpLevel(dataSet, "", out);
  return out;
}

bool DumpDicomFile(const std::string& path, std::string& text, DicomError* error) {
  auto ds = ReadDicomFile(path, ReadMode::HeaderOnly, error);
  if (!ds) return false;
  text = DumpDataSet(*ds);
  return true;
}

}  // namespace tolmar
