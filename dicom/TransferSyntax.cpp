#include <array>

#include "DicomCodec.h"

namespace tolmar {

namespace {
struct TransferSyntaxRow {
  std::string_view uid;
  Encoding encoding;
  // The standard's compressed syntaxes: their pixel data is written only encapsulated.
  bool encapsulated = true;
};

// Searched in order; the end of the table means "not supported".
constexpr std::array<TransferSyntaxRow, 28> kTransferSyntaxes{{
    {"1.2.840.10008.1.2", Encoding::ImplicitLittle, false},
    {"1.2.840.10008.1.2.1", Encoding::ExplicitLittle, false},
    {"1.2.840.10008.1.2.2", Encoding::ExplicitBig, false},
    {"1.2.840.10008.1.2.5", Encoding::ExplicitLittle},
    {"1.2.840.10008.1.2.4.50", Encoding::ExplicitLittle},
    {"1.2.840.10008.1.2.4.51", Encoding::ExplicitLittle},
    {"1.2.840.10008.1.2.4.52", Encoding::ExplicitLittle},
    {"1.2.840.10008.1.2.4.53", Encoding::ExplicitLittle},
    {"1.2.840.10008.1.2.4.54", Encoding::ExplicitLittle},
    {"1.2.840.10008.1.2.4.55", Encoding::ExplicitLittle},
    {"1.2.840.10008.1.2.4.56", Encoding::ExplicitLittle},
    {"1.2.840.10008.1.2.4.57", Encoding::ExplicitLittle},
    {"1.2.840.10008.1.2.4.58", Encoding::ExplicitLittle},
    {"1.2.840.10008.1.2.4.59", Encoding::ExplicitLittle},
    {"1.2.840.10008.1.2.4.60", Encoding::ExplicitLittle},
    {"1.2.840.10008.1.2.4.61", Encoding::ExplicitLittle},
    {"1.2.840.10008.1.2.4.62", Encoding::ExplicitLittle},
    {"1.2.840.10008.1.2.4.63", Encoding::ExplicitLittle},
    {"1.2.840.10008.1.2.4.64", Encoding::ExplicitLittle},
    {"1.2.840.10008.1.2.4.65", Encoding::ExplicitLittle},
    {"1.2.840.10008.1.2.4.66", Encoding::ExplicitLittle},
    {"1.2.840.10008.1.2.4.70", Encoding::ExplicitLittle},
    // The suite's own JPEG syntaxes: encapsulated pixel data in an implicit VR body; their
    // pixel data may be decoded in place, marked by the compression kind (0500,0001) "NONE".
    {"1.2.840.780701.1.2.4.50", Encoding::ImplicitLittle, false},
    {"1.2.840.780701.1.2.4.70", Encoding::ImplicitLittle, false},
    // JPEG-LS (lossless, near-lossless) and JPEG 2000 (lossless only, any): read and decoded
    // through the decoder plug-in; written only with their encapsulated pixel data kept.
    {"1.2.840.10008.1.2.4.80", Encoding::ExplicitLittle},
    {"1.2.840.10008.1.2.4.81", Encoding::ExplicitLittle},
    {"1.2.840.10008.1.2.4.90", Encoding::ExplicitLittle},
    {"1.2.840.10008.1.2.4.91", Encoding::ExplicitLittle},
}};
}  // namespace

bool IsEncapsulatedSyntax(std::string_view uid) {
  for (const auto& row : kTransferSyntaxes) {
    if (row.uid == uid) return row.encapsulated;
  }
  return false;
}

bool LookupTransferSyntax(std::string_view uid, Encoding& encoding) {
  for (const auto& row : kTransferSyntaxes) {
    if (row.uid == uid) {
      encoding = row.encoding;
      return true;
    }
  }
  return false;
}

}  // namespace tolmar
