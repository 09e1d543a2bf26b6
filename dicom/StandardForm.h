#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "DicomDataSet.h"
#include "DicomError.h"

namespace tolmar {

// Files leave the suite only in the form every other toolkit reads: the suite's
// "ZIP" and "ELPEG" pixel data is not announced by any transfer syntax (a peer
// would take it for raw pixels), and its own JPEG syntaxes are known to nobody
// else. The standard form has
//   - native pixel data for "ZIP" and "ELPEG" images (decoded, lossless), in an
//     explicit VR little endian body;
//   - for encapsulated JPEG pixel data the standard JPEG syntax that the
//     bitstream's own frame and scan headers name, in an explicit VR body; the
//     bitstream is kept byte for byte, the offset table is made anew from the
//     fragments as they are written;
//   - no compression markers of group 0500, VRs from the data dictionary for
//     elements read without one, text values padded with a blank.
// Files that are standard already keep their pixel data and syntax.

// True when the data set (a header read is enough) carries anything the
// standard form changes: the suite's compression markers, one of its JPEG
// syntaxes, or an implicit-VR body of a compressed syntax.
bool NeedsStandardForm(const DicomDataSet& dataSet);

// Converts a data set read whole (ReadDicomFile with ReadMode::FullRead) in
// place, setting (0002,0010) to the syntax of the result. A failure (an unknown
// compression kind, pixel data that does not decode, a JPEG process no standard
// syntax names) leaves the data set as it was.
bool ConvertToStandardForm(DicomDataSet& dataSet, DicomError* error = nullptr);

// Reads `in` whole, converts it and writes `out` with a meta header and an
// explicit VR body.
bool WriteStandardDicomFile(const std::string& in, const std::string& out,
                            DicomError* error = nullptr);

// The standard transfer syntax of a JPEG bitstream by its frame header (and,
// for lossless streams, its first scan's predictor and point transform); empty
// when the stream is not JPEG or its process has no standard syntax.
std::string StandardJpegSyntax(const uint8_t* data, size_t length);

}  // namespace tolmar
