#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dicom/DicomCodec.h"

namespace tolmar::viewer {

// The bytes of a DICOM export of `sourcePath`: the source file read whole,
// every element copied except those of groups 0002 and 0007, written with
// `layout` (RawDataSet for ".DCM", PartTenImplicit for ".IMG").
//
// Encapsulated pixel data needs its transfer syntax to be read at all: the
// Part 10 form keeps the source's transfer syntax in its meta header for it,
// and the bare data set, which has no place for one, refuses such a source
// unless the suite's compression kind (0500,0001) names the coding.
//
// In `standardForm` the copy is made what other systems read (the suite's
// "ZIP", "ELPEG" and private JPEG syntaxes turned standard, as `tolmar convert
// --standard` does) and written as a Part 10 file with an explicit VR body,
// whichever layout was asked for: a bare data set cannot name the syntax.
bool EncodeDicomExport(const std::string& sourcePath, FileLayout layout, bool standardForm,
                       std::vector<uint8_t>& out, std::string& reason);

}  // namespace tolmar::viewer
