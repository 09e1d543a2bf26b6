// The JPEG codec library against files written by other software: DCMTK's dcmcjpeg and
// GDCM's gdcmconv applied at test time, and pydicom's JPEG test files. Our decoded pixels
// must equal what DCMTK's dcmdjpeg decodes (bit-exact for lossless).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "CompressionFixtures.h"
#include "dicom/PixcodecLibrary.h"
#include "dicom/PixelCompression.h"
#include "MissingOracle.h"

namespace tolmar {
namespace {

using test::CtLikePixels;
using test::ImageSpec;
using test::MakeImage;
using test::PixelBytes;

// Largest difference between two pixel buffers of the same layout (16-bit samples when wide).
int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, bool wide) {
  // Scans both buffers at the same offsets and keeps the largest absolute difference, starting
  // from 0, so two identical buffers give 0. Callers assert that both sizes equal the original's
  // before calling, because only the size of a bounds the loop.
  int worst = 0;
  // For wide data the bound i + 1 < size stops before a lone trailing byte; for 8-bit data every
  // byte is its own sample.
  for (size_t i = 0; i + (wide ? 1 : 0) < a.size(); i += wide ? 2 : 1) {
    // Wide samples are put together little endian, low byte first: the bytes 0x34, 0x12 give
    // 0x1234 = 4660.
    const int x = wide ? a[i] | (a[i + 1] << 8) : a[i];
    const int y = wide ? b[i] | (b[i + 1] << 8) : b[i];
    worst = std::max(worst, std::abs(x - y));
  }
  return worst;
}

// A failed read is recorded as a failure through EXPECT_NE but does not stop the test. The empty
// vector returned then fails the callers' size or emptiness assertions.
std::vector<uint8_t> DecodedPixels(const std::string& path) {
  DicomError error;
  auto ds = ReadDicomImage(path, ReadMode::FullRead, &error);
  EXPECT_NE(ds, nullptr) << path << ": " << error.ToString();
  return ds ? PixelBytes(*ds) : std::vector<uint8_t>{};
}

struct OracleCase {
  const char* name;
  ImageSpec shape;
  const char* program;
  const char* options;  // between the program and IN OUT
  // The value 1 << 30 is larger than any 16-bit difference, so a case with it checks only that
  // both decodes succeed and have the original's size.
  int tolerance;        // against dcmdjpeg; 0 also means lossless against the original
};

class JpegFromOtherEncoderTest : public testing::TestWithParam<OracleCase> {};

// The pixels are written uncompressed, encoded by the external program and decoded by dcmdjpeg
// into a reference file. Then our reader decodes both the encoded file and the reference, and the
// two results are compared.
TEST_P(JpegFromOtherEncoderTest, DecodesLikeDcmdjpeg) {
  const OracleCase& c = GetParam();
  if (!test::ProgramInstalled(c.program) || !test::ProgramInstalled("dcmdjpeg")) {
    TOLMAR_ORACLE_MISSING() << c.program << " or dcmdjpeg is not installed";
  }
  if (!PixcodecLibrary()) TOLMAR_ORACLE_MISSING() << "libPixcodec.so is not in the program folder";
  test::TempFolder folder;
  const auto pixels = CtLikePixels(c.shape, 11);
  const std::string original = folder.File("original.dcm");
  const std::string encoded = folder.File("encoded.dcm");
  const std::string reference = folder.File("reference.dcm");
  // The uncompressed Part 10 file is the input that dcmcjpeg or gdcmconv reads.
  ASSERT_TRUE(WriteDicomFile(original, FileLayout::PartTenExplicit, MakeImage(c.shape, pixels)));
  ASSERT_TRUE(
      test::RunQuietly(std::string(c.program) + " " + c.options + " " + original + " " + encoded))
      << c.program << " " << c.options;
  ASSERT_TRUE(test::RunQuietly("dcmdjpeg " + encoded + " " + reference));

  const auto ours = DecodedPixels(encoded);
  const auto theirs = DecodedPixels(reference);
  // Both sizes are checked against the original first, because MaxDifference reads b at every
  // offset of a.
  ASSERT_EQ(ours.size(), pixels.size());
  ASSERT_EQ(theirs.size(), pixels.size());
  // The 16-bit shapes are compared as whole samples and the 8-bit grey and RGB shapes byte by
  // byte.
  const bool wide = c.shape.bitsAllocated > 8;
  EXPECT_LE(MaxDifference(ours, theirs, wide), c.tolerance);
  // With tolerance 0 the case also has to give back the generated pixels exactly, so the file went
  // through a lossless round trip.
  if (c.tolerance == 0) {
    EXPECT_EQ(ours, pixels);
  }
}

const ImageSpec kCt12{96, 80, 16, 12};
const ImageSpec kCt16{64, 72, 16, 16};
const ImageSpec kGrey8{72, 64, 8, 8};
const ImageSpec kRgb8{40, 56, 8, 8, "RGB"};

// The predictor 4 case with a point transform of 2 is not lossless against the original. Its
// tolerance therefore turns the comparison off here, and the next test checks it exactly.
INSTANTIATE_TEST_SUITE_P(
    Encoders, JpegFromOtherEncoderTest,
    testing::Values(
        OracleCase{"DcmtkBaseline", kGrey8, "dcmcjpeg", "+eb", 2},
        OracleCase{"DcmtkBaselineRgbWithoutColourTransform", kRgb8, "dcmcjpeg", "+eb +cr", 2},
        OracleCase{"DcmtkExtended12Bit", kCt12, "dcmcjpeg", "+ee", 2},
        OracleCase{"DcmtkExtended12BitLowQuality", kCt12, "dcmcjpeg", "+ee +q 40", 2},
        OracleCase{"DcmtkProgressive", kGrey8, "dcmcjpeg", "+ep", 2},
        OracleCase{"DcmtkLosslessFirstOrder", kCt12, "dcmcjpeg", "+e1", 0},
        OracleCase{"DcmtkLosslessPredictor6", kCt12, "dcmcjpeg", "+el", 0},
        OracleCase{"DcmtkLosslessPredictor7", kCt12, "dcmcjpeg", "+el +sv 7", 0},
        OracleCase{"DcmtkLosslessPredictor5On16Bits", kCt16, "dcmcjpeg", "+el +sv 5", 0},
        OracleCase{"DcmtkLosslessPredictor2On8Bits", kGrey8, "dcmcjpeg", "+el +sv 2", 0},
        OracleCase{"DcmtkLosslessPredictor3Rgb", kRgb8, "dcmcjpeg", "+el +sv 3", 0},
        OracleCase{"DcmtkLosslessPredictor4PointTransform2", kCt12, "dcmcjpeg", "+el +sv 4 +pt 2",
                   1 << 30},
        OracleCase{"DcmtkLosslessPredictor1On16Bits", kCt16, "dcmcjpeg", "+el +sv 1", 0},
        OracleCase{"GdcmLossless", kCt12, "gdcmconv", "--jpeg", 0},
        OracleCase{"GdcmLosslessRgb", kRgb8, "gdcmconv", "--jpeg", 0},
        OracleCase{"GdcmLossy", kGrey8, "gdcmconv", "--jpeg --lossy -q 85", 2}),
    [](const testing::TestParamInfo<OracleCase>& info) { return std::string(info.param.name); });

// A point transform drops low bits: what we decode equals dcmdjpeg exactly, and equals
// the original with its two low bits cleared.
TEST(JpegFromOtherEncoder, PointTransformDecodesBitExactWithDcmdjpeg) {
  if (!test::ProgramInstalled("dcmcjpeg") || !test::ProgramInstalled("dcmdjpeg")) TOLMAR_ORACLE_MISSING();
  if (!PixcodecLibrary()) TOLMAR_ORACLE_MISSING() << "libPixcodec.so is not in the program folder";
  test::TempFolder folder;
  const auto pixels = CtLikePixels(kCt12, 5);
  ASSERT_TRUE(
      WriteDicomFile(folder.File("o.dcm"), FileLayout::PartTenExplicit, MakeImage(kCt12, pixels)));
  ASSERT_TRUE(test::RunQuietly("dcmcjpeg +el +sv 4 +pt 2 " + folder.File("o.dcm") + " " +
                               folder.File("e.dcm")));
  ASSERT_TRUE(test::RunQuietly("dcmdjpeg " + folder.File("e.dcm") + " " + folder.File("r.dcm")));
  const auto ours = DecodedPixels(folder.File("e.dcm"));
  EXPECT_EQ(ours, DecodedPixels(folder.File("r.dcm")));
  // Each 16-bit sample is stored low byte first, so the even offsets are the low bytes. Clearing
  // their two low bits turns a sample 0x0ABF into 0x0ABC, which is what a point transform of 2
  // keeps.
  auto cleared = pixels;
  for (size_t i = 0; i < cleared.size(); i += 2) cleared[i] &= 0xFC;
  EXPECT_EQ(ours, cleared);
}

struct PydicomCase {
  const char* file;
  int tolerance;
};

class PydicomJpegFileTest : public testing::TestWithParam<PydicomCase> {};

TEST_P(PydicomJpegFileTest, DecodesLikeDcmdjpeg) {
  // The test files are looked for at a fixed system location, and each case is skipped if its file
  // is not there.
  const std::string path =
      std::string("/usr/lib/python3/dist-packages/pydicom/data/test_files/") + GetParam().file;
  if (!std::filesystem::exists(path)) TOLMAR_ORACLE_MISSING() << path << " is not installed";
  if (!test::ProgramInstalled("dcmdjpeg")) TOLMAR_ORACLE_MISSING() << "dcmdjpeg is not installed";
  if (!PixcodecLibrary()) TOLMAR_ORACLE_MISSING() << "libPixcodec.so is not in the program folder";
  test::TempFolder folder;
  // The path is put in single quotes in the shell command, so characters such as + in the test
  // file names reach dcmdjpeg unchanged.
  ASSERT_TRUE(test::RunQuietly("dcmdjpeg '" + path + "' " + folder.File("r.dcm")));
  // Only the header is read here, to get Bits Allocated (0028,0100), which decides whether the
  // comparison works on 16-bit samples or on bytes.
  auto header = ReadDicomFile(path, ReadMode::HeaderOnly);
  ASSERT_NE(header, nullptr);
  const bool wide = header->GetUShort(0x0028, 0x0100) > 8;
  const auto ours = DecodedPixels(path);
  const auto theirs = DecodedPixels(folder.File("r.dcm"));
  // Without this check, two empty results would pass as equal with a difference of 0.
  ASSERT_FALSE(ours.empty());
  ASSERT_EQ(ours.size(), theirs.size());
  EXPECT_LE(MaxDifference(ours, theirs, wide), GetParam().tolerance);
}

// Only SC_rgb_jpeg_gdcm.dcm has to match dcmdjpeg exactly; every other file is allowed a
// difference of up to 2 per sample.
INSTANTIATE_TEST_SUITE_P(Files, PydicomJpegFileTest,
                         testing::Values(PydicomCase{"JPEG-lossy.dcm", 2},
                                         PydicomCase{"JPGExtended.dcm", 2},
                                         PydicomCase{"SC_jpeg_no_color_transform.dcm", 2},
                                         PydicomCase{"SC_jpeg_no_color_transform_2.dcm", 2},
                                         PydicomCase{"SC_rgb_dcmtk_+eb+cr.dcm", 2},
                                         PydicomCase{"SC_rgb_jpeg_app14_dcmd.dcm", 2},
                                         PydicomCase{"SC_rgb_jpeg_lossy_gdcm.dcm", 2},
                                         PydicomCase{"SC_rgb_jpeg_gdcm.dcm", 0}),
                         [](const testing::TestParamInfo<PydicomCase>& info) {
                           // The test name is the file name up to its first dot, with each
                           // non-alphanumeric character replaced by an underscore. For example,
                           // SC_rgb_dcmtk_+eb+cr.dcm becomes SC_rgb_dcmtk__eb_cr.
                           std::string name;
                           for (const char* p = info.param.file; *p && *p != '.'; ++p) {
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

// What DCMCompress writes, other software reads: our lossless frames decode bit-exact
// with dcmdjpeg once the file carries the standard lossless syntax.
TEST(PixcodecOwnEncoder, LosslessFramesDecodeBitExactWithDcmdjpeg) {
  if (!test::ProgramInstalled("dcmdjpeg")) TOLMAR_ORACLE_MISSING() << "dcmdjpeg is not installed";
  if (!PixcodecLibrary()) TOLMAR_ORACLE_MISSING() << "libPixcodec.so is not in the program folder";
  // Each shape gets its own folder, so the file names e.dcm and r.dcm can be reused.
  for (const ImageSpec& shape : {kCt12, kCt16, kGrey8, kRgb8}) {
    test::TempFolder folder;
    const auto pixels = CtLikePixels(shape, 21);
    auto ds = MakeImage(shape, pixels);
    ASSERT_TRUE(CompressPixelData(*ds, "JPEGLOSSLESS"));
    // The transfer syntax (0002,0010) is set to 1.2.840.10008.1.2.4.70 after compression and
    // before the file is written, so that dcmdjpeg sees the standard lossless syntax. Element
    // (0500,0001) is removed before writing.
    test::PutText(*ds, 0x0002, 0x0010, vr::UI, "1.2.840.10008.1.2.4.70");
    ds->RemoveElement(0x0500, 0x0001);
    ASSERT_TRUE(WriteDicomFile(folder.File("e.dcm"), FileLayout::PartTenExplicit, std::move(ds)));
    ASSERT_TRUE(test::RunQuietly("dcmdjpeg " + folder.File("e.dcm") + " " + folder.File("r.dcm")));
    // The failure message includes bits stored and the photometric text, which tells the four
    // shapes apart.
    EXPECT_EQ(DecodedPixels(folder.File("r.dcm")), pixels) << shape.bitsStored << shape.photometric;
  }
}

// Restart intervals: PVRG's encoder (another independent writer) puts restart markers
// every N rows; our decoder must agree with dcmdjpeg on such streams.
TEST(JpegFromOtherEncoder, RestartIntervalsDecodeLikeDcmdjpeg) {
  if (!test::ProgramInstalled("pvrg-jpeg") || !test::ProgramInstalled("dcmdjpeg")) {
    TOLMAR_ORACLE_MISSING() << "pvrg-jpeg or dcmdjpeg is not installed";
  }
  if (!PixcodecLibrary()) TOLMAR_ORACLE_MISSING() << "libPixcodec.so is not in the program folder";
  const ImageSpec shape{48, 64, 16, 12};
  const auto pixels = CtLikePixels(shape, 9);
  // Each option set for pvrg-jpeg is run in a fresh folder, on the same generated pixels.
  for (const char* options : {"-k 1 -r 64", "-k 6 -r 128", "-k 7"}) {
    test::TempFolder folder;
    // PVRG reads 16-bit samples big endian.
    std::vector<uint8_t> bigEndian(pixels.size());
    // Swapping each byte pair turns little endian samples into big endian ones: 0x34, 0x12 becomes
    // 0x12, 0x34.
    for (size_t i = 0; i < pixels.size(); i += 2) {
      bigEndian[i] = pixels[i + 1];
      bigEndian[i + 1] = pixels[i];
    }
    {
      // The raw file holds only sample bytes, with no header, so its width, height and precision
      // come from the command line that follows.
      std::FILE* raw = std::fopen(folder.File("c.raw").c_str(), "wb");
      ASSERT_NE(raw, nullptr);
      std::fwrite(bigEndian.data(), 1, bigEndian.size(), raw);
      std::fclose(raw);
    }
    // Changing into the folder lets pvrg-jpeg use the relative names c.raw and s.jpg. The values
    // -iw 64 and -ih 48 match the 64 columns and 48 rows of the shape.
    ASSERT_TRUE(test::RunQuietly("cd " + folder.File("") + " && pvrg-jpeg -iw 64 -ih 48 -p 12 " +
                                 options + " -s s.jpg c.raw"));
    std::vector<uint8_t> stream;
    {
      std::FILE* jpeg = std::fopen(folder.File("s.jpg").c_str(), "rb");
      ASSERT_NE(jpeg, nullptr);
      uint8_t buffer[4096];
      size_t n = 0;
      // The whole JPEG stream is read in blocks of 4096 bytes until fread returns 0.
      while ((n = std::fread(buffer, 1, sizeof buffer, jpeg)) > 0) {
        stream.insert(stream.end(), buffer, buffer + n);
      }
      std::fclose(jpeg);
    }
    auto ds = MakeImage(shape, pixels);
    // The pixel data is built by hand as encapsulated OB. The first item is an empty offset table,
    // and the second item carries the entire pvrg-jpeg stream as a single fragment.
    auto encapsulated = DicomElement::Empty(0x7FE0, 0x0010, vr::OB);
    auto table = std::make_unique<DicomDataSet>();
    table->AddElement(DicomElement::Empty(0xFFFE, 0xE000, vr::kUnknown));
    encapsulated->AppendItem(std::move(table));
    auto item = std::make_unique<DicomDataSet>();
    item->AddElement(DicomElement::FromBytes(0xFFFE, 0xE000, vr::kUnknown, stream));
    encapsulated->AppendItem(std::move(item));
    ds->SetElement(std::move(encapsulated));
    test::PutText(*ds, 0x0002, 0x0010, vr::UI, "1.2.840.10008.1.2.4.70");
    ASSERT_TRUE(WriteDicomFile(folder.File("e.dcm"), FileLayout::PartTenExplicit, std::move(ds)));
    ASSERT_TRUE(test::RunQuietly("dcmdjpeg " + folder.File("e.dcm") + " " + folder.File("r.dcm")));
    // Our decode is compared with dcmdjpeg's output, not with the original pixels.
    const auto ours = DecodedPixels(folder.File("e.dcm"));
    ASSERT_EQ(ours.size(), pixels.size()) << options;
    EXPECT_EQ(ours, DecodedPixels(folder.File("r.dcm"))) << options;
  }
}

// ------------------------------------------------------------------ the exports themselves

TEST(PixcodecExports, AnswerVersionTwo) {
  const PixcodecFunctions* codec = PixcodecLibrary();
  if (!codec) TOLMAR_ORACLE_MISSING() << "libPixcodec.so is not in the program folder";
  EXPECT_EQ(codec->version, 2);
  EXPECT_TRUE(codec->CanCompressLossy());
  EXPECT_TRUE(codec->CanDecompressLossy());
}

// Compressing takes two calls, and their order matters. compressV2 encodes the frame and reports
// the length through its pointer; only after it succeeds does getCompressed copy that many bytes
// into a buffer of that length. A nonzero status from compressV2 gives an empty vector.
std::vector<uint8_t> CompressFrame(const PixcodecFunctions& codec, int columns, int rows, int bits,
                                   const std::vector<uint8_t>& frame, int quality) {
  int length = 0;
  if (codec.compressV2(columns, rows, bits, frame.data(), &length, quality) != 0) return {};
  std::vector<uint8_t> out(static_cast<size_t>(length));
  EXPECT_EQ(codec.getCompressed(bits, out.data()), 0);
  return out;
}

TEST(PixcodecExports, DecompressRefusesAMismatchedFrame) {
  const PixcodecFunctions* codec = PixcodecLibrary();
  if (!codec) TOLMAR_ORACLE_MISSING() << "libPixcodec.so is not in the program folder";
  // The shape has 10 columns and 20 rows of 12 bits in 16-bit samples, which is 200 samples or 400
  // bytes. That byte count is the output size that every successful decompress here expects.
  const ImageSpec shape{20, 10, 16, 12};
  const auto frame = CtLikePixels(shape);
  const auto jpeg = CompressFrame(*codec, 10, 20, 12, frame, 100);
  ASSERT_FALSE(jpeg.empty());
  std::vector<uint8_t> out(frame.size() + 2);
  const int n = static_cast<int>(jpeg.size());
  // At quality 100 the 12-bit frame decodes back exactly. The output buffer is two bytes larger
  // than the frame, so only its first 400 bytes are compared.
  EXPECT_EQ(codec->decompress(10, 20, 12, jpeg.data(), n, out.data(), 400), 0);
  EXPECT_TRUE(std::equal(frame.begin(), frame.end(), out.begin()));
  EXPECT_NE(codec->decompress(10, 20, 12, jpeg.data(), n, out.data(), 402), 0);  // size
  EXPECT_NE(codec->decompress(20, 10, 12, jpeg.data(), n, out.data(), 400), 0);  // shape
  // At 8 bits the frame is 200 bytes, and at 24 bits it is 600 bytes (200 pixels × 3). Each call
  // therefore passes a size that fits its bit depth, so it is the bit depth itself that is
  // rejected.
  EXPECT_NE(codec->decompress(10, 20, 8, jpeg.data(), n, out.data(), 200), 0);   // too narrow
  EXPECT_NE(codec->decompress(10, 20, 24, jpeg.data(), n, out.data(), 600), 0);  // not colour
  EXPECT_NE(codec->decompress(10, 20, 12, jpeg.data(), 0, out.data(), 400), 0);
  EXPECT_NE(codec->compressV2(10, 20, 16, frame.data(), nullptr, 90), 0);
  int length = 0;
  // Even with a valid length pointer, quality 90 on 16-bit samples is refused.
  EXPECT_NE(codec->compressV2(10, 20, 16, frame.data(), &length, 90), 0);  // lossy 16-bit
}

// Damaged streams fail or decode to something; they never read outside the fragment
// (the copy below is exactly as long as the fragment, for the address sanitizer).
TEST(PixcodecExports, DamagedStreamsNeverCrash) {
  const PixcodecFunctions* codec = PixcodecLibrary();
  if (!codec) TOLMAR_ORACLE_MISSING() << "libPixcodec.so is not in the program folder";
  const ImageSpec grey{24, 20, 16, 12};
  const ImageSpec rgb{24, 20, 8, 8, "RGB"};
  struct Stream {
    int bits;
    int quality;
    std::vector<uint8_t> frame;
  };
  // Grey and RGB frames are each compressed at two qualities, and the bits value 24 selects
  // three-byte colour pixels.
  const Stream streams[] = {{12, 100, CtLikePixels(grey)},
                            {24, 100, CtLikePixels(rgb)},
                            {24, 80, CtLikePixels(rgb)},
                            {12, 90, CtLikePixels(grey)}};
  // A fixed seed makes every run apply the same damage, so a crash can be repeated.
  std::mt19937 random(1);
  for (const auto& s : streams) {
    const auto jpeg = CompressFrame(*codec, 20, 24, s.bits, s.frame, s.quality);
    ASSERT_FALSE(jpeg.empty());
    std::vector<uint8_t> out(s.frame.size());
    // Each stream gets 300 damaged copies, and each copy has 1 to 4 random bytes overwritten. The
    // return value of decompress is ignored: the test passes as long as nothing crashes.
    for (int round = 0; round < 300; ++round) {
      std::vector<uint8_t> damaged = jpeg;
      const int edits = 1 + static_cast<int>(random() % 4);
      for (int e = 0; e < edits; ++e)
        damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
      // Every third round also truncates the copy to a random length between 1 byte and its full
      // length.
      if (round % 3 == 0) damaged.resize(random() % damaged.size() + 1);
      // The heap copy is exactly as long as the damaged stream, so any read past its end is caught
      // by the address sanitizer.
      std::unique_ptr<uint8_t[]> exact(new uint8_t[damaged.size()]);
      std::copy(damaged.begin(), damaged.end(), exact.get());
      codec->decompress(20, 24, s.bits, exact.get(), static_cast<int>(damaged.size()), out.data(),
                        static_cast<int>(out.size()));
    }
  }
}

// DCMTK's codecs sit in the companion library beside libPixcodec.so, which opens it only
// for a frame that needs it. A copy of libPixcodec.so alone in a folder (a workstation
// whose companion went missing) still codes lossless and 8-bit lossy frames, and refuses
// 12-bit lossy frames with an error instead of crashing.
TEST(PixcodecExports, WithoutTheDcmtkCompanionOnlyTwelveBitLossyFails) {
  const PixcodecFunctions* full = PixcodecLibrary();
  if (!full) TOLMAR_ORACLE_MISSING() << "libPixcodec.so is not in the program folder";
  const ImageSpec grey{24, 20, 16, 12};
  const ImageSpec rgb{24, 20, 8, 8, "RGB"};
  const auto greyFrame = CtLikePixels(grey);
  const auto rgbFrame = CtLikePixels(rgb);
  // Streams made while the companion is there: the lossy 12-bit one needs it to decode.
  const auto lossy12 = CompressFrame(*full, 20, 24, 12, greyFrame, 90);
  ASSERT_FALSE(lossy12.empty());

  test::TempFolder folder;
  // Copying only libPixcodec.so into an empty folder and rebinding to that copy removes the
  // companion from the library's reach.
  std::filesystem::copy_file(ProgramFolder() + kPixcodecLibraryName, folder.File(kPixcodecLibraryName));
  RebindPixcodecLibraryForTesting(folder.File(kPixcodecLibraryName));
  const PixcodecFunctions* alone = PixcodecLibrary();
  ASSERT_NE(alone, nullptr);
  // A different pointer shows that the rebind really loaded the copy rather than returning the
  // library already in use.
  ASSERT_NE(alone, full);

  std::vector<uint8_t> out(greyFrame.size());
  const auto lossless = CompressFrame(*alone, 20, 24, 12, greyFrame, 100);
  ASSERT_FALSE(lossless.empty());
  EXPECT_EQ(alone->decompress(20, 24, 12, lossless.data(), static_cast<int>(lossless.size()),
                              out.data(), static_cast<int>(out.size())),
            0);
  EXPECT_EQ(out, greyFrame);
  // An 8-bit RGB lossy stream at quality 80 can still be made without the companion.
  const auto lossy8 = CompressFrame(*alone, 20, 24, 24, rgbFrame, 80);
  EXPECT_FALSE(lossy8.empty());

  // The length starts at -1, so the check below can see that the failed call writes 0 into it.
  int length = -1;
  EXPECT_NE(alone->compressV2(20, 24, 12, greyFrame.data(), &length, 90), 0);
  EXPECT_EQ(length, 0);
  EXPECT_NE(alone->decompress(20, 24, 12, lossy12.data(), static_cast<int>(lossy12.size()),
                              out.data(), static_cast<int>(out.size())),
            0);
  // The rebind back to the program folder makes later tests in this run use the full library
  // again.
  RebindPixcodecLibraryForTesting(ProgramFolder() + kPixcodecLibraryName);
}

}  // namespace
}  // namespace tolmar
