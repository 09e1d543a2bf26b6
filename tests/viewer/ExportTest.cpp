// Exports read back by outside readers: PIL for BMP and JPEG, ffprobe for
// clips, dcmdump for DICOM, `tolmar dump` for the dump text.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "OracleTools.h"
#include "ViewerFixtures.h"
#include "dicom/DicomCodec.h"
#include "dicom/DicomDataSet.h"
#include "dicom/DicomElement.h"
#include "dicom/PixelCompression.h"
#include "image/GreyImage.h"
#include "viewer/ImageLoader.h"
#include "viewer/export/ExportFileName.h"
#include "viewer/export/ImageExport.h"

namespace tolmar::viewer {
namespace {

using test::RunPil;
using test::RunProgram;

// Folder of the built tolmar program, taken from a compile-time macro; the dump test runs `tolmar
// dump` from here so the exported text can be compared byte for byte.
const QString kProgramFolder = QStringLiteral(TOLMAR_PROGRAM_DIR);

// Defaults for one source image; each test changes only the fields it needs.
struct Picture {
  int columns = 10;  // not a multiple of 4: the bitmap is padded to 12
  int rows = 8;
  int frames = 1;
  // Only the part before "=" reaches a file name: exports of this picture are named DOE^JANE(123)_
  // and then the base name.
  std::string name = "DOE^JANE=\xE5\xBC\xA0";
  // Appears in export names as "(123)", and the DICOM tests look for it in the dcmdump output.
  std::string id = "123";
};

// An 8-bit grey data set: left half 0, right half 255 in every frame.
std::unique_ptr<DicomDataSet> HalvesDataSet(const Picture& picture) {
  // Eight bits allocated means one byte per sample, which is what the pixel vector built below
  // holds.
  test::ImageSpec spec;
  spec.bitsAllocated = 8;
  spec.rows = picture.rows;
  spec.columns = picture.columns;
  auto dataSet = test::MakeImageDataSet(spec);
  dataSet->SetElement(DicomElement::FromText(0x0010, 0x0010, vr::PN, picture.name));
  dataSet->SetElement(DicomElement::FromText(0x0010, 0x0020, vr::LO, picture.id));
  // Window centre 128 with width 2 is a steep window, so the 0 half shows black and the 255 half
  // white. The BMP and JPEG tests expect to read back exactly these two values.
  dataSet->SetElement(DicomElement::FromText(0x0028, 0x1050, vr::DS, "128"));
  dataSet->SetElement(DicomElement::FromText(0x0028, 0x1051, vr::DS, "2"));
  // The frame count is written only for more than one frame, so single-frame sets carry no such
  // element.
  if (picture.frames > 1)
    dataSet->SetElement(
        DicomElement::FromText(0x0028, 0x0008, vr::IS, std::to_string(picture.frames)));
  // A private icon group that the DICOM export leaves behind.
  dataSet->SetElement(DicomElement::FromText(0x0007, 0x0010, vr::LO, "ICON"));
  // Samples go frame by frame, then row by row, then column by column: 80 bytes per frame with the
  // default 10 by 8.
  std::vector<uint8_t> pixels;
  for (int f = 0; f < picture.frames; ++f) {
    for (int y = 0; y < picture.rows; ++y) {
      // Integer halving: with 10 columns, x 0 to 4 get 0 and x 5 to 9 get 255. With 32 columns the
      // split is 0 to 15 and 16 to 31.
      for (int x = 0; x < picture.columns; ++x) pixels.push_back(x < picture.columns / 2 ? 0 : 255);
    }
  }
  dataSet->SetElement(DicomElement::FromBytes(0x7FE0, 0x0010, vr::OB, pixels));
  return dataSet;
}

// Converts the path with QFile::encodeName for the file system. It uses EXPECT rather than ASSERT,
// so the caller gets a null pointer back and decides with its own ASSERT_TRUE.
std::unique_ptr<DicomImage> Load(const QString& path) {
  LoadedFile loaded =
      LoadImageFile(QFile::encodeName(path).toStdString(), SopClassCategories{}, ImageSettings{});
  EXPECT_TRUE(loaded.image) << loaded.reason;
  // Null when loading failed; the failure reason was already reported above.
  return std::move(loaded.image);
}

// Records what the export asked and told.
class RecordingPrompts : public ExportPrompts {
 public:
  // Keeps every failure reason in order and answers with answerContinue. A test sets that to false
  // to check that the export stops.
  bool ContinueAfterFailure(const DicomImage&, const QString& reason) override {
    failures << reason;
    return answerContinue;
  }
  // An empty optional plays the part of a cancelled compression question, as the stop test does
  // with avi.reset().
  std::optional<AviOptions> AviOptionsFor(const QString&) override { return avi; }
  // One position is recorded per call; the clip test expects one call per image.
  void Step(int position) override { steps.push_back(position); }
  QStringList failures;
  bool answerContinue = true;
  // Starts with default options so clip exports go ahead without any setup.
  std::optional<AviOptions> avi = AviOptions{};
  std::vector<int> steps;
};

// QTemporaryDir removes its folder when the fixture is destroyed, so each test starts with empty
// folders and OutFiles sees only that test's exports.
class ExportTest : public ::testing::Test {
 protected:
  // The name may include a subfolder, which must already exist. The path is returned even when
  // writing failed; that failure is recorded by the EXPECT.
  QString WriteSource(const QString& name, const Picture& picture = {},
                      FileLayout layout = FileLayout::PartTenExplicit) {
    const QString path = m_sources.filePath(name);
    EXPECT_TRUE(
        WriteDicomFile(QFile::encodeName(path).toStdString(), layout, HalvesDataSet(picture)));
    return path;
  }
  // Sets only the format and the output folder; every other export option stays at its default.
  ExportSummary Export(const std::vector<DicomImage*>& images, ExportFormat format,
                       RecordingPrompts& prompts) {
    ExportOptions options;
    options.format = format;
    options.folder = m_out.path();
    return RunExport(images, options, prompts);
  }
  // Bare file names sorted by name; an empty list means the export left nothing behind.
  QStringList OutFiles() const { return QDir(m_out.path()).entryList(QDir::Files, QDir::Name); }

  QTemporaryDir m_sources;
  QTemporaryDir m_out;
};

// The label becomes the test name; path, name and id go straight into ExportFileName.
struct NameCase {
  const char* label;
  std::string path, name, id;
  QString expected;
};

class ExportNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ExportNameTest, FollowsTheNamingRule) {
  const NameCase& c = GetParam();
  EXPECT_EQ(ExportFileName(c.path, c.name, c.id), c.expected);
}

// Traced rules: "IM0001.dcm" keeps the text before its last dot, and the name is cut at "=". The
// id " 7 " is trimmed to "7", and ":" becomes a blank. With a backslash path and trailing blanks,
// the last separator and last dot still give "IM.0003", and the id "9=x" is cut to "9". Each
// refused character becomes a blank, and an empty id still leaves "()".
INSTANTIATE_TEST_SUITE_P(
    Names, ExportNameTest,
    ::testing::Values(
        // "ABC", "=", then Chinese characters (GB18030 bytes, as the suite stores them).
        NameCase{"ChineseAfterEquals", "/any/folder/IM0001.dcm", "ABC=\xD5\xC5\xC8\xFD", "123",
                 QStringLiteral("ABC(123)_IM0001")},
        NameCase{"ColonBecomesBlank", "/x/IM0002.dcm", "A:B", " 7 ",
                 QStringLiteral("A B(7)_IM0002")},
        NameCase{"WindowsPathAndLastDot", "C:\\study\\ser.1\\IM.0003.dcm  ", " DOE^J ", "9=x",
                 QStringLiteral("DOE^J(9)_IM.0003")},
        NameCase{"EveryRefusedCharacter", "/x/a.dcm", "a\\b/c*d?e\"f<g>h|i", "",
                 QStringLiteral("a b c d e f g h i()_a")}),
    [](const auto& info) { return std::string(info.param.label); });

// The expected names show that once the plain name is taken, the exports are numbered _1 and _2
// rather than overwriting.
TEST_F(ExportTest, CollidingNamesGetSuffixesAndAnExistingFileIsNeverTouched) {
  // Two series often share base names: both images are IM0001 of the same patient.
  QDir(m_sources.path()).mkpath("a");
  QDir(m_sources.path()).mkpath("b");
  auto first = Load(WriteSource("a/IM0001.dcm"));
  auto second = Load(WriteSource("b/IM0001.dcm"));
  ASSERT_TRUE(first && second);
  // The plain name both exports would otherwise get; note the upper-case .JPG extension.
  const QString taken = m_out.filePath("DOE^JANE(123)_IM0001.JPG");
  {
    // The inner scope closes this file before the export runs.
    QFile existing(taken);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
  }
  RecordingPrompts prompts;
  const ExportSummary summary = Export({first.get(), second.get()}, ExportFormat::Jpeg, prompts);
  EXPECT_EQ(summary.written, (QStringList{m_out.filePath("DOE^JANE(123)_IM0001_1.JPG"),
                                          m_out.filePath("DOE^JANE(123)_IM0001_2.JPG")}));
  // Reopened after the export to show that its bytes are unchanged.
  QFile existing(taken);
  ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
  EXPECT_EQ(existing.readAll(), QByteArray("keep me"));
}

TEST_F(ExportTest, ANameTheFileSystemRefusesFallsBackToTheBaseName) {
  // 238 characters of base name plus the patient part exceed a file name's 255 bytes.
  const QString longBase(238, QLatin1Char('L'));
  // The source name is 242 characters, within the limit. The full export name, however, is 14
  // characters of "DOE^JANE(123)_", plus 238, plus ".BMP": 256 bytes.
  auto image = Load(WriteSource(longBase + ".dcm"));
  ASSERT_TRUE(image);
  RecordingPrompts prompts;
  const ExportSummary summary = Export({image.get()}, ExportFormat::Bmp, prompts);
  // The fallback drops the patient part: 238 plus 4 is 242 bytes, which fits.
  EXPECT_EQ(summary.written, QStringList{m_out.filePath(longBase + ".BMP")});
}

TEST_F(ExportTest, BmpHoldsTheImagesOwnWidthAndItsDisplayedValues) {
  TOLMAR_REQUIRE_ORACLE(test::kPython);
  auto image = Load(WriteSource("IM0001.dcm"));
  ASSERT_TRUE(image);
  RecordingPrompts prompts;
  const ExportSummary summary = Export({image.get()}, ExportFormat::Bmp, prompts);
  ASSERT_EQ(summary.written.size(), 1);
  // PIL reports a width of 10 although each stored row is padded to 12 bytes. Pixel (0,3) lies in
  // the dark half and (9,3) in the bright half.
  EXPECT_EQ(RunPil("import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                   "print(im.size[0], im.size[1], im.getpixel((0, 3)), im.getpixel((9, 3)))",
                   summary.written.first()),
            QStringLiteral("10 8 0 255"));
}

struct JpegCase {
  const char* label;
  bool invert;
  bool pseudoColour;
  QString expected;  // left and right colour, as PIL reads them back
};

class JpegColourTest : public ExportTest, public ::testing::WithParamInterface<JpegCase> {};

TEST_P(JpegColourTest, ComesOutAsShown) {
  TOLMAR_REQUIRE_ORACLE(test::kPython);
  const JpegCase& c = GetParam();
  // At 32 by 16, the sampled points (3,8) and (28,8) sit 13 and 12 columns from the split at 16,
  // and 3 columns from their edges.
  Picture wide;
  wide.columns = 32;
  wide.rows = 16;
  auto image = Load(WriteSource("IM0001.dcm", wide));
  ASSERT_TRUE(image);
  // Inverting swaps the halves, so the expected colours trade places.
  if (c.invert) image->ToggleInvert();
  if (c.pseudoColour) {
    // Palette entries 200 up to the end red: the bright half shows red.
    PaletteSegments red{{PaletteSegment::kIndexKind, 200, 256, 0x0000FF, 0x0000FF}};
    // The argument only points at the local segment list, which lives until RunCommand returns.
    CommandArgument argument;
    argument.segments = &red;
    ASSERT_TRUE(image->RunCommand(image_command::kSetSegments, argument));
  }
  RecordingPrompts prompts;
  const ExportSummary summary = Export({image.get()}, ExportFormat::Jpeg, prompts);
  ASSERT_EQ(summary.written.size(), 1);
  // Away from the edge, where quality 100 leaves the flat halves within a step or two.
  const QString colours = RunPil(
      "import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert('RGB'); "
      "q = lambda p: tuple(round(v / 16) * 16 for v in p); "
      "print(im.mode, q(im.getpixel((3, 8))), q(im.getpixel((28, 8))))",
      summary.written.first());
  EXPECT_EQ(colours, c.expected);
}

// Each expected string is the mode, then the left and right colours after the rounding of 16.
INSTANTIATE_TEST_SUITE_P(
    Palettes, JpegColourTest,
    ::testing::Values(
        JpegCase{"Plain", false, false, QStringLiteral("RGB (0, 0, 0) (256, 256, 256)")},
        JpegCase{"Inverted", true, false, QStringLiteral("RGB (256, 256, 256) (0, 0, 0)")},
        JpegCase{"PseudoColour", false, true, QStringLiteral("RGB (0, 0, 0) (256, 0, 0)")}),
    [](const auto& info) { return std::string(info.param.label); });

// The rectangles read as left, top, right, bottom. {2,1,7,5} gives 7−2 by 5−1 = 5 by 4. {6,2,40,9}
// is cut at column 10 and row 8, giving 4 by 6. A rectangle entirely outside falls back to the
// whole 10 by 8.
TEST_F(ExportTest, JpegKeepsTheCropRectangleCutToTheImage) {
  TOLMAR_REQUIRE_ORACLE(test::kPython);
  auto image = Load(WriteSource("IM0001.dcm"));
  ASSERT_TRUE(image);
  struct Crop {
    ImageRect rect;
    QString size;
  };
  // Inside; reaching past the right edge (cut to the 10 columns, not the
  // padded 12); entirely outside (the whole image).
  for (const Crop& crop :
       {Crop{{2, 1, 7, 5}, "5 4"}, Crop{{6, 2, 40, 9}, "4 6"}, Crop{{50, 50, 60, 60}, "10 8"}}) {
    // Fresh options and prompts on each pass; the format is left at its default.
    ExportOptions options;
    options.folder = m_out.path();
    options.crop = crop.rect;
    RecordingPrompts prompts;
    const ExportSummary summary = RunExport({image.get()}, options, prompts);
    ASSERT_EQ(summary.written.size(), 1);
    EXPECT_EQ(RunPil("import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                     "print(im.size[0], im.size[1])",
                     summary.written.first()),
              crop.size);
  }
}

struct ClipCase {
  const char* label;
  int frames;  // per image
  int images;
  AviCodec codec;
  // ffprobe prints these fields comma-separated in this order because of -of csv=p=0.
  QString expected;  // codec, width, height, rate, frames read
};

class ClipTest : public ExportTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(ClipTest, FfprobeReadsTheFramesSizeAndRate) {
  TOLMAR_REQUIRE_ORACLE("ffprobe");
  const ClipCase& c = GetParam();
  Picture picture;
  picture.frames = c.frames;
  // The unique pointers own the images for the whole test; the raw pointers are what the export
  // borrows.
  std::vector<std::unique_ptr<DicomImage>> images;
  std::vector<DicomImage*> pointers;
  for (int i = 0; i < c.images; ++i) {
    images.push_back(Load(WriteSource(QStringLiteral("IM%1.dcm").arg(i + 1), picture)));
    ASSERT_TRUE(images.back());
    pointers.push_back(images.back().get());
  }
  RecordingPrompts prompts;
  // The codec comes from the case; the second value is passed through unchanged.
  prompts.avi = AviOptions{c.codec, 90};
  const ExportSummary summary = Export(pointers, ExportFormat::Avi, prompts);
  // If no clip was written, the recorded failure reasons are printed to show why.
  ASSERT_EQ(summary.written.size(), 1) << prompts.failures.join("; ").toStdString();
  // One step per image, not per frame: the five-frame case expects a single step.
  EXPECT_EQ(prompts.steps.size(), static_cast<size_t>(c.images)) << "a step for every image";
  // -count_frames makes ffprobe decode the stream, so nb_read_frames counts the frames it actually
  // read rather than a header value.
  const test::ProgramRun probe = RunProgram(
      "ffprobe", {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                  "stream=codec_name,width,height,r_frame_rate,nb_read_frames", "-of", "csv=p=0",
                  summary.written.first()});
  EXPECT_EQ(probe.exitCode, 0) << probe.err.toStdString();
  EXPECT_EQ(QString::fromUtf8(probe.out).trimmed(), c.expected);
}

// One image of 5 frames gives 5 clip frames, and three single-frame images give 3. Both report 10
// by 8, not the padded width, at 20/1.
INSTANTIATE_TEST_SUITE_P(
    Clips, ClipTest,
    ::testing::Values(ClipCase{"MultiFrameMotionJpeg", 5, 1, AviCodec::MotionJpeg,
                               QStringLiteral("mjpeg,10,8,20/1,5")},
                      ClipCase{"CellRunUncompressed", 1, 3, AviCodec::Uncompressed,
                               QStringLiteral("rawvideo,10,8,20/1,3")}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ExportTest, ASingleFrameOrAClipStillBeingReadFailsAndLeavesNoFile) {
  auto single = Load(WriteSource("SINGLE.dcm"));
  ASSERT_TRUE(single);
  // A clip whose reader has delivered two of its five frames so far.
  Picture clip;
  clip.frames = 5;
  // Only the header is kept, so the image's frames come solely from AppendRawFrame.
  auto header = HalvesDataSet(clip);
  header->RemoveElement(0x7FE0, 0x0010);
  std::string reason;
  auto reading = BuildImage("reading.dcm", *header, 255, ImageSettings{}, reason, true);
  ASSERT_TRUE(reading);
  // One frame of 10 × 8 = 80 samples, all 255.
  const std::vector<uint8_t> frame(static_cast<size_t>(clip.columns * clip.rows), 255);
  ASSERT_TRUE(reading->AppendRawFrame(frame));
  ASSERT_TRUE(reading->AppendRawFrame(frame));
  // Two of the five frames have arrived, so the image counts as still being read.
  ASSERT_FALSE(reading->AllFramesLoaded());

  RecordingPrompts prompts;
  const ExportSummary summary = Export({single.get(), reading.get()}, ExportFormat::Avi, prompts);
  EXPECT_TRUE(summary.written.isEmpty());
  // Each of the two images fails on its own; neither is silently skipped.
  EXPECT_EQ(summary.failed, 2);
  EXPECT_EQ(prompts.failures.size(), 2) << "message 370 for each";
  // A failed export leaves no partial file; on failure the file names are printed.
  EXPECT_TRUE(OutFiles().isEmpty()) << OutFiles().join(", ").toStdString();
}

// Declining after the first failure sets stopped, and even the three-frame image yields no clip.
TEST_F(ExportTest, DecliningToGoOnAfterAFailureStopsTheExport) {
  auto single = Load(WriteSource("A.dcm"));
  Picture clip;
  clip.frames = 3;
  auto multi = Load(WriteSource("B.dcm", clip));
  ASSERT_TRUE(single && multi);
  RecordingPrompts prompts;
  prompts.answerContinue = false;
  const ExportSummary summary = Export({single.get(), multi.get()}, ExportFormat::Avi, prompts);
  EXPECT_TRUE(summary.stopped);
  EXPECT_TRUE(OutFiles().isEmpty());
  // A cancelled compression question fails the clip.
  prompts.answerContinue = true;
  // With no options returned, the compression question counts as cancelled.
  prompts.avi.reset();
  EXPECT_EQ(Export({multi.get()}, ExportFormat::Avi, prompts).failed, 1);
  EXPECT_TRUE(OutFiles().isEmpty());
}

struct DicomCase {
  const char* label;
  ExportFormat format;
  const char* metaLine;  // what dcmdump shows of the meta header
};

class DicomExportTest : public ExportTest, public ::testing::WithParamInterface<DicomCase> {};

TEST_P(DicomExportTest, DcmdumpReadsTheCopyWithoutGroups0002And0007OfTheSource) {
  TOLMAR_REQUIRE_ORACLE("dcmdump");
  auto image = Load(WriteSource("IM0001.dcm"));
  ASSERT_TRUE(image);
  RecordingPrompts prompts;
  const ExportSummary summary = Export({image.get()}, GetParam().format, prompts);
  ASSERT_EQ(summary.written.size(), 1);
  const test::ProgramRun dump = RunProgram("dcmdump", {summary.written.first()});
  ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
  const QString text = QString::fromUtf8(dump.out);
  EXPECT_TRUE(text.contains(GetParam().metaLine)) << text.toStdString();
  // The private 0007 icon group of the source does not reach the copy.
  EXPECT_FALSE(text.contains("(0007,")) << "the icon group stays behind";
  // The source was written as explicit Part 10; that explicit syntax must not head the copy's data
  // set in the dump.
  EXPECT_FALSE(text.contains("Little Endian Explicit\n# Dicom-Data-Set"));
  // Matched only up to "123", since dcmdump may show the value padded.
  EXPECT_TRUE(text.contains("(0010,0020) LO [123")) << text.toStdString();
  EXPECT_TRUE(text.contains("(7fe0,0010)")) << "the pixels are copied";
}

// The bare form has no meta header, so dcmdump opens with the data set. Part 10 declares implicit
// little endian.
INSTANTIATE_TEST_SUITE_P(Modes, DicomExportTest,
                         ::testing::Values(DicomCase{"BareDataSet", ExportFormat::Dicom,
                                                     "# Dicom-Data-Set"},
                                           DicomCase{"PartTen", ExportFormat::DicomPart10,
                                                     "(0002,0010) UI =LittleEndianImplicit"}),
                         [](const auto& info) { return std::string(info.param.label); });

// dcmcjpeg re-encodes the plain file; the dump later must name JPEGLossless.
TEST_F(ExportTest, EncapsulatedPixelDataKeepsItsTransferSyntaxOrIsRefused) {
  TOLMAR_REQUIRE_ORACLE("dcmcjpeg");
  TOLMAR_REQUIRE_ORACLE("dcmdump");
  test::ImageSpec spec;
  spec.rows = spec.columns = 16;
  const QString plain = m_sources.filePath("PLAIN.dcm");
  ASSERT_TRUE(test::WriteImageFile(plain, spec));
  const QString jpeg = m_sources.filePath("JPEG.dcm");
  const test::ProgramRun encode = RunProgram("dcmcjpeg", {"+e1", plain, jpeg});
  ASSERT_EQ(encode.exitCode, 0) << encode.err.toStdString();
  auto image = Load(jpeg);
  ASSERT_TRUE(image);

  RecordingPrompts prompts;
  // The bare form fails this image, and the failure is counted.
  EXPECT_EQ(Export({image.get()}, ExportFormat::Dicom, prompts).failed, 1)
      << "a bare data set has no place for the JPEG transfer syntax";
  const ExportSummary summary = Export({image.get()}, ExportFormat::DicomPart10, prompts);
  ASSERT_EQ(summary.written.size(), 1);
  const test::ProgramRun dump = RunProgram("dcmdump", {summary.written.first()});
  EXPECT_EQ(dump.exitCode, 0) << dump.err.toStdString();
  EXPECT_TRUE(dump.out.contains("=JPEGLossless")) << dump.out.toStdString();
  // The Part 10 copy must load again through the same LoadImageFile path as any source.
  EXPECT_TRUE(Load(summary.written.first())) << "the suite reads its own export back";
}

TEST_F(ExportTest, TheStandardFormIsAPartTenFileWithAnExplicitBodyWhicheverLayout) {
  TOLMAR_REQUIRE_ORACLE("dcmdump");
  // A source the suite compressed with "ZIP": no transfer syntax tells a peer about it.
  auto dataSet = HalvesDataSet({});
  // "ZIP" is the suite's own compression, written here into an implicit Part 10 file.
  ASSERT_TRUE(CompressPixelData(*dataSet, "ZIP"));
  const QString zipped = m_sources.filePath("ZIP.dcm");
  ASSERT_TRUE(WriteDicomFile(QFile::encodeName(zipped).toStdString(), FileLayout::PartTenImplicit,
                             std::move(dataSet)));
  auto image = Load(zipped);
  ASSERT_TRUE(image);
  ExportOptions options;
  options.format = ExportFormat::Dicom;
  options.folder = m_out.path();
  // With standardForm the bare Dicom format still yields a Part 10 file, ending in .DCM.
  options.standardForm = true;
  RecordingPrompts prompts;
  const ExportSummary summary = RunExport({image.get()}, options, prompts);
  ASSERT_EQ(summary.written.size(), 1) << prompts.failures.join("; ").toStdString();
  EXPECT_TRUE(summary.written.first().endsWith(".DCM"));
  const test::ProgramRun dump = RunProgram("dcmdump", {summary.written.first()});
  ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
  // Explicit little endian, although the source was written implicit.
  EXPECT_TRUE(dump.out.contains("(0002,0010) UI =LittleEndianExplicit")) << dump.out.toStdString();
  // This element from the compressed source must not reach the standard copy.
  EXPECT_FALSE(dump.out.contains("(0500,0001)"));
  // Ten columns by eight rows of 8-bit samples, decoded.
  EXPECT_TRUE(dump.out.contains("80, 1 PixelData")) << dump.out.toStdString();
}

TEST_F(ExportTest, DumpTextIsWhatTolmarDumpPrints) {
  auto image = Load(WriteSource("IM0001.dcm"));
  ASSERT_TRUE(image);
  RecordingPrompts prompts;
  const ExportSummary summary = Export({image.get()}, ExportFormat::Dump, prompts);
  ASSERT_EQ(summary.written.size(), 1);
  // Unlike the upper-case .JPG, .BMP and .DCM, the dump gets a lower-case .txt.
  EXPECT_TRUE(summary.written.first().endsWith("DOE^JANE(123)_IM0001.txt"));
  const test::ProgramRun dump =
      RunProgram(kProgramFolder + "/tolmar", {"dump", image->Path().c_str()});
  ASSERT_EQ(dump.exitCode, 0);
  QFile written(summary.written.first());
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // Must match byte for byte, including line ends.
  EXPECT_EQ(written.readAll(), dump.out);
}

TEST_F(ExportTest, ImagesWithoutADicomFileFailEachDicomFormat) {
  // The image has no file to copy or dump.
  auto image = test::MakeImage({});  // built in memory: its path names no file
  ASSERT_TRUE(image);
  for (const ExportFormat format :
       {ExportFormat::Dicom, ExportFormat::DicomPart10, ExportFormat::Dump}) {
    RecordingPrompts prompts;
    // All three formats that need the source file fail the image, and each asks the prompt exactly
    // once.
    EXPECT_EQ(Export({image.get()}, format, prompts).failed, 1);
    EXPECT_EQ(prompts.failures.size(), 1);
  }
  // None of the three attempts leaves a file.
  EXPECT_TRUE(OutFiles().isEmpty());
}

}  // namespace
}  // namespace tolmar::viewer
