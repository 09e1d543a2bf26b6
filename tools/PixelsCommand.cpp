// tolmar pixels IN OUT: the pixel data of IN, decoded as the viewer reads it, as raw bytes.
#include <cstdio>
#include <memory>

#include "OutputFile.h"
#include "ToolCommand.h"
#include "dicom/DicomCodec.h"

namespace tolmar::tool {
namespace {

// Reads IN completely, decoding its pixel data as the viewer does. It finds the Pixel Data element
// and writes its value bytes unchanged to OUT.
int RunPixels(const std::vector<std::string>& args) {
  Arguments arguments(args);
  if (!arguments.UnknownOption().empty()) {
    return UsageError("pixels", "unknown option " + arguments.UnknownOption());
  }
  if (arguments.Rest().size() != 2) return UsageError("pixels", "need IN and OUT");
  const std::string& in = arguments.Rest()[0];
  const std::string& out = arguments.Rest()[1];

  DicomError error;
  auto ds = ReadDicomImage(in, ReadMode::FullRead, &error);
  if (!ds) {
    PrintError(in, error.ToString());
    return kExitFailure;
  }
  // (7FE0,0010) is the DICOM Pixel Data tag. An absent element or one without a value is an error.
  const DicomElement* pixels = ds->FindElement(0x7FE0, 0x0010);
  if (!pixels || !pixels->HasValue()) {
    PrintError(in, "no pixel data value after decoding");
    return kExitFailure;
  }
  // Writes exactly "length" bytes of the decoded value in one step through WriteOutputFile.
  if (!WriteOutputFile(out, std::span(pixels->Value(), pixels->length))) return kExitFailure;
  return kExitOk;
}

const CommandRegistration kRegistration(
    {"pixels", "pixels IN OUT",
     "write the decoded pixel data of IN (as the viewer reads it) to OUT as raw bytes", RunPixels});

}  // namespace
}  // namespace tolmar::tool
