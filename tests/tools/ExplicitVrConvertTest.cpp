// `tolmar convert --layout explicit` of an implicit-VR file: elements read without a VR go
// out with the VR the standard's data dictionary gives them (PatientName PN, Rows US, ...);
// only elements no dictionary knows are written as UN. The expected VRs are the
// standard's (PS3.6), written down here by hand.
#include <gtest/gtest.h>

#include "ToolRunner.h"
#include "dicom/DicomCodec.h"

namespace tolmar {
namespace {

using test::RunTolmar;
using test::ScratchFolder;

struct VrCase {
  const char* name;
  uint16_t group, element;
  char vr[3];
};

// Writes an implicit-VR file whose elements carry no VR at all, as a file from another
// system read by our reader has them.
std::string WriteImplicitFile(const ScratchFolder& folder, uint16_t pixelRepresentation) {
  auto ds = std::make_unique<DicomDataSet>();
  const auto text = [&](uint16_t g, uint16_t e, const std::string& value) {
    ds->AddElement(DicomElement::FromText(g, e, vr::kUnknown, value));
  };
  const auto us = [&](uint16_t g, uint16_t e, uint16_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    ds->AddElement(DicomElement::FromBytes(g, e, vr::kUnknown, bytes));
  };
  text(0x0008, 0x0016, "1.2.840.10008.5.1.4.1.1.2");
  text(0x0008, 0x0018, "1.2.3.4.5.6.7.8");
  text(0x0008, 0x0060, "CT");
  text(0x0009, 0x1001, "PRIVATE VALUE");
  text(0x0010, 0x0010, "DICTIONARY^TEST");
  text(0x0020, 0x0013, "7");
  text(0x0028, 0x0004, "MONOCHROME2");
  us(0x0028, 0x0010, 4);
  us(0x0028, 0x0011, 4);
  text(0x0028, 0x0030, "0.5\\0.5");
  us(0x0028, 0x0100, 16);
  us(0x0028, 0x0103, pixelRepresentation);
  us(0x0028, 0x0106, 0);
  text(0x0040, 0xA160, "free text");
  us(0x6000, 0x0010, 4);
  ds->AddElement(DicomElement::Create(0x6000, 0x3000, vr::kUnknown, 2));
  ds->AddElement(DicomElement::Create(0x7FE0, 0x0010, vr::kUnknown, 32));
  const std::string path = folder.File("implicit.dcm");
  EXPECT_TRUE(WriteDicomFile(path, FileLayout::PartTenImplicit, std::move(ds)));
  return path;
}

class ExplicitVrConvert : public ::testing::TestWithParam<VrCase> {};

TEST_P(ExplicitVrConvert, WritesTheStandardVrOfElementsReadWithoutOne) {
  ScratchFolder folder;
  const std::string in = WriteImplicitFile(folder, 1);
  const std::string out = folder.File("explicit.dcm");
  const auto r = RunTolmar("convert '" + in + "' '" + out + "' --layout explicit");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto ds = ReadDicomFile(out, ReadMode::FullRead);
  ASSERT_TRUE(ds);
  EXPECT_EQ(ds->GetText(0x0002, 0x0010), kExplicitLittleUid);
  const DicomElement* e = ds->FindElement(GetParam().group, GetParam().element);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->vr, MakeVr(GetParam().vr[0], GetParam().vr[1]));
}

INSTANTIATE_TEST_SUITE_P(
    Elements, ExplicitVrConvert,
    ::testing::Values(VrCase{"PatientName", 0x0010, 0x0010, "PN"},
                      VrCase{"Modality", 0x0008, 0x0060, "CS"},
                      VrCase{"SopInstanceUid", 0x0008, 0x0018, "UI"},
                      VrCase{"InstanceNumber", 0x0020, 0x0013, "IS"},
                      VrCase{"Rows", 0x0028, 0x0010, "US"},
                      VrCase{"PixelSpacing", 0x0028, 0x0030, "DS"},
                      VrCase{"SmallestPixelValueSigned", 0x0028, 0x0106, "SS"},
                      VrCase{"TextValue", 0x0040, 0xA160, "UT"},
                      VrCase{"OverlayRows", 0x6000, 0x0010, "US"},
                      VrCase{"OverlayData", 0x6000, 0x3000, "OW"},
                      VrCase{"PixelData", 0x7FE0, 0x0010, "OW"},
                      VrCase{"UnknownPrivate", 0x0009, 0x1001, "UN"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExplicitVrConvertUnsigned, SmallestPixelValueIsUsForUnsignedPixels) {
  ScratchFolder folder;
  const std::string in = WriteImplicitFile(folder, 0);
  const std::string out = folder.File("explicit.dcm");
  ASSERT_EQ(RunTolmar("convert '" + in + "' '" + out + "' --layout explicit").exitCode, 0);
  auto ds = ReadDicomFile(out, ReadMode::FullRead);
  ASSERT_TRUE(ds);
  const DicomElement* e = ds->FindElement(0x0028, 0x0106);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->vr, vr::US);
}

}  // namespace
}  // namespace tolmar
