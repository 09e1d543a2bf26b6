// The standard form: which standard JPEG syntax a bitstream belongs to (DCMTK's dcmcjpeg
// names the syntax of what it writes: that is the oracle), and what the conversion does
// to data sets the suite writes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "CompressionFixtures.h"
#include "dicom/PixelCompression.h"
#include "dicom/StandardForm.h"
#include "MissingOracle.h"

namespace tolmar {
namespace {

using test::CtLikePixels;
using test::ImageSpec;
using test::MakeImage;

// A missing outside oracle fails on the build machines (CI set) and skips elsewhere.
#define REQUIRE_PROGRAM(name)                                       \
  if (!test::ProgramInstalled(name)) {                              \
    if (std::getenv("CI")) FAIL() << (name) << " is not installed"; \
    TOLMAR_ORACLE_MISSING() << (name) << " is not installed";                  \
  }

// One dcmcjpeg run: the bit depth of the image it compresses and the command-line options that
// pick the JPEG process.
struct DcmtkProcessCase {
  const char* name;
  int bitsStored;
  const char* options;  // dcmcjpeg options that choose the JPEG process
};

class JpegSyntaxTest : public testing::TestWithParam<DcmtkProcessCase> {};

// Compresses a native image with dcmcjpeg, then checks that StandardJpegSyntax, given only the
// first fragment's bytes, names the same transfer syntax UID that dcmcjpeg stored in (0002,0010).
TEST_P(JpegSyntaxTest, NamesTheSyntaxDcmtkWritesForTheProcess) {
  REQUIRE_PROGRAM("dcmcjpeg");
  const DcmtkProcessCase& c = GetParam();
  ImageSpec shape;
  // Depths above 8 need 16 allocated bits, so 12 stored bits allocate 16 and 8 stored bits
  // allocate 8.
  shape.bitsAllocated = c.bitsStored > 8 ? 16 : 8;
  shape.bitsStored = c.bitsStored;
  test::TempFolder folder;
  const std::string native = folder.File("native.dcm");
  const std::string jpeg = folder.File("jpeg.dcm");
  ASSERT_TRUE(
      WriteDicomFile(native, FileLayout::PartTenExplicit, MakeImage(shape, CtLikePixels(shape))));
  // The file paths are wrapped in single quotes so that the shell passes each one as a single
  // argument.
  ASSERT_TRUE(
      test::RunQuietly("dcmcjpeg " + std::string(c.options) + " '" + native + "' '" + jpeg + "'"));

  auto ds = ReadDicomFile(jpeg, ReadMode::FullRead);
  ASSERT_NE(ds, nullptr);
  // Encapsulated pixel data keeps the offset table in item 0, so at least two items are needed
  // before item 1 can be read as the first fragment.
  const DicomElement* pixels = ds->FindElement(0x7FE0, 0x0010);
  ASSERT_TRUE(pixels && pixels->ItemCount() >= 2);
  const DicomElement* fragment = (*pixels->Items())[1]->FindElement(0xFFFE, 0xE000);
  ASSERT_TRUE(fragment && fragment->HasValue());
  // The read data set must be the oracle here, because the UID in (0002,0010) is whatever dcmcjpeg
  // wrote for its options.
  EXPECT_EQ(StandardJpegSyntax(fragment->Value(), fragment->length), ds->GetText(0x0002, 0x0010));
}

// Each instance is named after its case; the lossless and extended cases use 12 stored bits, and
// the others use 8.
INSTANTIATE_TEST_SUITE_P(Processes, JpegSyntaxTest,
                         testing::Values(DcmtkProcessCase{"Baseline", 8, "+eb"},
                                         DcmtkProcessCase{"Extended12Bit", 12, "+ee"},
                                         DcmtkProcessCase{"SpectralSelection", 8, "+es"},
                                         DcmtkProcessCase{"FullProgression", 8, "+ep"},
                                         DcmtkProcessCase{"LosslessFirstOrder", 12, "+e1"},
                                         DcmtkProcessCase{"LosslessPredictor6", 12, "+el +sv 6"},
                                         DcmtkProcessCase{"LosslessPointTransform", 12,
                                                          "+el +sv 1 +pt 2"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A byte stream that StandardJpegSyntax must reject by returning an empty string.
struct NotStandardCase {
  const char* name;
  std::vector<uint8_t> bytes;
};

class NotStandardJpegTest : public testing::TestWithParam<NotStandardCase> {};

TEST_P(NotStandardJpegTest, HasNoStandardSyntax) {
  const auto& bytes = GetParam().bytes;
  EXPECT_EQ(StandardJpegSyntax(bytes.data(), bytes.size()), "");
}

// Frame header of one 8-bit component, then a scan header; `frame` is the SOF marker.
std::vector<uint8_t> Stream(uint8_t frame, bool withScan = true) {
  // The SOF marker chosen by the caller goes at index 3, so the streams differ only in their frame
  // type and in whether a scan follows.
  std::vector<uint8_t> s = {0xFF, 0xD8, 0xFF, frame, 0x00, 0x0B, 0x08, 0x00,
                            0x10, 0x00, 0x10, 0x01,  0x01, 0x11, 0x00};
  // Without a scan header the stream has a frame but no scan, which is the NoScan case.
  if (withScan) s.insert(s.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x01, 0x00, 0x00});
  // A few data bytes and the closing marker end every stream, with or without a scan.
  s.insert(s.end(), {0x12, 0x34, 0xFF, 0xD9});
  return s;
}

// RawPixels has no JPEG markers at all; SegmentPastTheEnd declares a segment length longer than
// the bytes that remain; OnlyStartOfImage stops right after its first marker.
INSTANTIATE_TEST_SUITE_P(
    Streams, NotStandardJpegTest,
    testing::Values(NotStandardCase{"RawPixels", {0x12, 0x00, 0x13, 0x00, 0x14, 0x00}},
                    NotStandardCase{"ArithmeticCoding", Stream(0xC9)},
                    NotStandardCase{"Hierarchical", Stream(0xC5)},
                    NotStandardCase{"NoScan", Stream(0xC0, false)},
                    NotStandardCase{"SegmentPastTheEnd",
                                    {0xFF, 0xD8, 0xFF, 0xC0, 0x7F, 0xFF, 0x08}},
                    NotStandardCase{"OnlyStartOfImage", {0xFF, 0xD8}}),
    [](const auto& info) { return std::string(info.param.name); });

// A compression kind the converter does not know must give an error that names it and leave the
// data set exactly as it was.
TEST(StandardForm, UnknownCompressionKindFailsAndChangesNothing) {
  ImageSpec shape;
  auto ds = MakeImage(shape, CtLikePixels(shape));
  ds->SetElement(DicomElement::FromText(0x0500, 0x0001, vr::CS, "WAVELET"));
  // The pixel length is saved first so that any decoding or rewriting of the pixels would show up
  // as a change.
  const uint32_t length = ds->FindElement(0x7FE0, 0x0010)->length;
  DicomError error;
  EXPECT_FALSE(ConvertToStandardForm(*ds, &error));
  EXPECT_NE(error.what.find("WAVELET"), std::string::npos) << error.what;
  EXPECT_EQ(ds->GetText(0x0500, 0x0001), "WAVELET");
  EXPECT_EQ(ds->FindElement(0x7FE0, 0x0010)->length, length);
  // A failed conversion must not add a transfer syntax element.
  EXPECT_EQ(ds->FindElement(0x0002, 0x0010), nullptr);
}

TEST(StandardForm, ElementsReadWithoutVrTakeTheDictionaryVr) {
  // An implicit-VR body as the suite writes it: read back, its elements carry no VR.
  ImageSpec shape;
  // Signed pixels, which are what make the dictionary choose SS over US for (0028,0106).
  shape.pixelRepresentation = 1;
  auto image = MakeImage(shape, CtLikePixels(shape));
  test::PutText(*image, 0x0008, 0x0060, vr::CS, "CT");
  test::PutText(*image, 0x0010, 0x0010, vr::PN, "LI^NA");
  const uint8_t smallest[2] = {0x00, 0x80};  // -32768 when signed
  image->SetElement(DicomElement::FromBytes(0x0028, 0x0106, vr::SS, smallest));
  image->SetElement(DicomElement::FromText(0x0009, 0x1001, vr::LO, "vendor"));
  test::TempFolder folder;
  ASSERT_TRUE(
      WriteDicomFile(folder.File("implicit.dcm"), FileLayout::PartTenImplicit, std::move(image)));
  auto ds = ReadDicomFile(folder.File("implicit.dcm"), ReadMode::FullRead);
  ASSERT_NE(ds, nullptr);
  // This confirms that the implicit read really lost the VRs; otherwise the checks below would
  // prove nothing about the dictionary lookup.
  ASSERT_EQ(ds->FindElement(0x0008, 0x0060)->vr, vr::kUnknown);

  // The call is made without an error pointer, and the conversion must still succeed.
  ASSERT_TRUE(ConvertToStandardForm(*ds));
  EXPECT_EQ(ds->FindElement(0x0008, 0x0060)->vr, vr::CS);
  EXPECT_EQ(ds->FindElement(0x0010, 0x0010)->vr, vr::PN);
  EXPECT_EQ(ds->FindElement(0x0028, 0x0010)->vr, vr::US);
  EXPECT_EQ(ds->FindElement(0x0028, 0x0106)->vr, vr::SS);        // signed pixels
  EXPECT_EQ(ds->FindElement(0x7FE0, 0x0010)->vr, vr::OW);        // 16 bits allocated
  EXPECT_EQ(ds->FindElement(0x0009, 0x1001)->vr, vr::kUnknown);  // private: written as UN
  EXPECT_EQ(ds->GetText(0x0002, 0x0010), kExplicitLittleUid);
  // An odd text is padded with a blank, not the NUL the suite's writer uses.
  EXPECT_EQ(ds->FindElement(0x0010, 0x0010)->Text(), "LI^NA ");
  EXPECT_EQ(ds->FindElement(0x0008, 0x0060)->Text(), "CT");
}

// Conversion is needed when there is a compression-kind element, even one whose value is NONE, or
// a transfer syntax UID outside the standard set; a plain native image and a standard JPEG UID
// need none.
TEST(StandardForm, ReportsWhatNeedsConverting) {
  ImageSpec shape;
  auto plain = MakeImage(shape, CtLikePixels(shape));
  EXPECT_FALSE(NeedsStandardForm(*plain));
  auto zip = MakeImage(shape, CtLikePixels(shape));
  zip->SetElement(DicomElement::FromText(0x0500, 0x0001, vr::CS, "NONE"));
  EXPECT_TRUE(NeedsStandardForm(*zip));
  auto ownJpeg = MakeImage(shape, CtLikePixels(shape));
  // A UID that looks like the JPEG one but sits under a different root still counts as needing
  // conversion.
  ownJpeg->SetElement(DicomElement::FromText(0x0002, 0x0010, vr::UI, "1.2.840.780701.1.2.4.70"));
  EXPECT_TRUE(NeedsStandardForm(*ownJpeg));
  auto standardJpeg = MakeImage(shape, CtLikePixels(shape));
  standardJpeg->SetElement(
      DicomElement::FromText(0x0002, 0x0010, vr::UI, "1.2.840.10008.1.2.4.70"));
  EXPECT_FALSE(NeedsStandardForm(*standardJpeg));
}

}  // namespace
}  // namespace tolmar
