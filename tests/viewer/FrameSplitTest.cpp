// Splitting the frames of a clip into single-frame images: the files DCMTK and
// pydicom read back, their identifiers and pixel values, and the life of the
// temporary files the viewer writes for them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <set>

#include "OracleTools.h"
#include "ViewerFixtures.h"
#include "image/OwnedFiles.h"
#include "viewer/CPictoriumDoc.h"
#include "viewer/DuplicateRun.h"
#include "viewer/ImageLoader.h"
#include "viewer/cine/FrameSplit.h"

namespace tolmar::viewer {
namespace {

using namespace std::chrono_literals;

// The value of one element in dcmdump's listing, without brackets.
QString DumpValue(const QByteArray& dump, const QString& tag) {
  // dcmdump prints each element as "(gggg,eeee) VR value # length, name". Skipping the tag plus
  // four characters drops the space, the two-letter VR and the next space. Cutting at '#' drops
  // the length and name. Only the first line that starts with the tag is read.
  for (const QByteArray& raw : dump.split('\n')) {
    const QString line = QString::fromLatin1(raw).trimmed();
    if (!line.startsWith(tag)) continue;
    const QString value = line.mid(tag.size() + 4).section(QLatin1Char('#'), 0, 0).trimmed();
    // Text values are printed in brackets: for "[1.2.3]", indexOf(']') is 6 and mid(1, 5) gives
    // "1.2.3". Numbers such as 16 are returned as they stand.
    return value.startsWith(QLatin1Char('[')) ? value.mid(1, value.indexOf(QLatin1Char(']')) - 1)
                                              : value;
  }
  // An absent tag gives an empty string, which is what the Number of Frames check below relies on.
  return {};
}

// Hounsfield units at (x, y) of a single-frame file as pydicom and the rescale
// formula give them: raw * slope + intercept.
constexpr const char* kUnitsScript = R"(
import struct, sys, pydicom
ds = pydicom.dcmread(sys.argv[1])
for point in sys.argv[2:]:
    x, y = (int(v) for v in point.split(','))
    raw = struct.unpack_from('<H', ds.PixelData, 2 * (y * ds.Columns + x))[0]
    print('%g' % (raw * float(ds.RescaleSlope) + float(ds.RescaleIntercept)))
)";

// Each test gets its own QTemporaryDir, so the clip and every file a FolderSink writes under it go
// away with the fixture.
class FrameSplit : public ::testing::Test {
 protected:
  // Writes the clip as clip.dcm in the temporary folder, loads it and waits until all frames are
  // read, so SplitFrames works on complete pixels. On failure it returns null after recording the
  // failure, and callers stop with ASSERT_TRUE.
  std::unique_ptr<DicomImage> LoadClip(const test::ClipSpec& clip) {
    const QString path = m_dir.filePath("clip.dcm");
    EXPECT_TRUE(test::WriteClipFile(path, clip));
    LoadedFile loaded =
        LoadImageFile(QFile::encodeName(path).toStdString(), SopClassCategories{}, ImageSettings{});
    EXPECT_TRUE(loaded.image) << loaded.reason;
    if (loaded.image) {
      EXPECT_EQ(loaded.image->WaitForFrames(10s), FrameReading::Complete);
    }
    return std::move(loaded.image);
  }
  // Ten frames with an odd column count, so a split that wrote padded rows would show in the
  // Columns check and in the pixel offsets the script computes.
  static test::ClipSpec CtClip() {
    test::ClipSpec clip;
    clip.frames = 10;
    clip.columns = 21;  // padded to 24 in memory; the files keep 21
    clip.modality = "CT";
    clip.intercept = "0";
    return clip;
  }

  QTemporaryDir m_dir;
};

// IsSplitRange takes first, last and frame count, with frames numbered from 1 and both ends
// included. Of 10 frames, 3..5 and 10..10 pass, 0 lies below the first frame, 11 lies past the
// tenth, and 6..5 is reversed.
TEST_F(FrameSplit, RangesOutsideTheClipAreRefused) {
  EXPECT_TRUE(IsSplitRange(3, 5, 10));
  EXPECT_TRUE(IsSplitRange(10, 10, 10));
  EXPECT_FALSE(IsSplitRange(0, 5, 10));
  EXPECT_FALSE(IsSplitRange(3, 11, 10));
  EXPECT_FALSE(IsSplitRange(6, 5, 10));
  auto image = LoadClip(CtClip());
  ASSERT_TRUE(image);
  FolderSink sink(m_dir.filePath("out").toStdString(), "F");
  // The folder exists before the split, so its being empty afterwards shows that the refused range
  // 4..11 wrote none of frames 4 to 10 either.
  QDir().mkpath(m_dir.filePath("out"));
  EXPECT_TRUE(SplitFrames(*image, 4, 11, sink).files.empty());
  EXPECT_TRUE(QDir(m_dir.filePath("out")).isEmpty());
}

TEST_F(FrameSplit, FramesThreeToFiveBecomeNewImagesDcmtkAndPydicomReadBack) {
  TOLMAR_REQUIRE_ORACLE("dcmdump");
  TOLMAR_REQUIRE_ORACLE(test::kPython);
  const test::ClipSpec clip = CtClip();
  auto image = LoadClip(clip);
  ASSERT_TRUE(image);
  const QString out = m_dir.filePath("out");
  ASSERT_TRUE(QDir().mkpath(out));
  FolderSink sink(QFile::encodeName(out).toStdString(), "F");
  const FrameSplitResult split = SplitFrames(*image, 3, 5, sink);
  ASSERT_EQ(split.files.size(), 3u);
  EXPECT_TRUE(split.failures.empty());
  // The new series number is checked only from below.
  EXPECT_GE(split.seriesNumber, 100);

  // The source's dump gives the identifiers that each split file must not share.
  const QByteArray source = test::RunProgram("dcmdump", {m_dir.filePath("clip.dcm")}).out;
  std::set<QString> instanceUids;
  for (int i = 0; i < 3; ++i) {
    const test::ProgramRun dump =
        test::RunProgram("dcmdump", {QString::fromStdString(split.files[i])});
    ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    // Rows, Columns, Number of Frames, Instance Number and Slice Location of the i-th file; the
    // last two carry the source frame number, 3 + i.
    EXPECT_EQ(DumpValue(dump.out, "(0028,0010)"), "16");
    EXPECT_EQ(DumpValue(dump.out, "(0028,0011)"), "21") << "the row padding is not written";
    EXPECT_EQ(DumpValue(dump.out, "(0028,0008)"), "") << "single frames";
    EXPECT_EQ(DumpValue(dump.out, "(0020,0013)"), QString::number(3 + i));
    EXPECT_EQ(DumpValue(dump.out, "(0020,1041)"), QString::number(3 + i));
    EXPECT_EQ(DumpValue(dump.out, "(0020,0011)"), QString::number(split.seriesNumber));
    // dcmdump prints hexadecimal digits in lower case, so the tag is written (0020,000e) here.
    EXPECT_EQ(DumpValue(dump.out, "(0020,000e)"), QString::fromStdString(split.seriesUid));
    EXPECT_NE(DumpValue(dump.out, "(0020,000e)"), DumpValue(source, "(0020,000e)"));
    const QString uid = DumpValue(dump.out, "(0008,0018)");
    EXPECT_TRUE(uid.startsWith("2.25.")) << uid.toStdString();
    EXPECT_NE(uid, DumpValue(source, "(0008,0018)"));
    instanceUids.insert(uid);

    // The values come back in the Hounsfield units of the source frame,
    // although the viewer holds them moved to an intercept of -1000.
    const QPoint points[] = {QPoint(0, 0), QPoint(20, 15), QPoint(7, 9)};
    // The script reads each pixel as a little-endian 16-bit value at 2 * (y * Columns + x) and
    // rescales it. With Columns 21, the point (20, 15) sits at byte 2 * (15 * 21 + 20) = 670,
    // which holds only if rows are stored unpadded.
    const test::ProgramRun units = test::RunProgram(
        test::kPython,
        {"-c", kUnitsScript, QString::fromStdString(split.files[i]), "0,0", "20,15", "7,9"});
    ASSERT_EQ(units.exitCode, 0) << units.err.toStdString();
    const QList<QByteArray> values = units.out.trimmed().split('\n');
    ASSERT_EQ(values.size(), 3);
    for (int k = 0; k < 3; ++k) {
      // ClipValue counts frames from 0, so frame 3 + i of the split is source frame index 2 + i.
      EXPECT_EQ(values[k].trimmed().toInt(), test::ClipValue(2 + i, points[k].x(), points[k].y()))
          << "frame " << 3 + i << " at " << points[k].x() << "," << points[k].y();
    }
  }
  // Three entries in the set show that the three files got distinct instance UIDs.
  EXPECT_EQ(instanceUids.size(), 3u);
}

TEST_F(FrameSplit, EachSplitHasItsOwnSeries) {
  auto image = LoadClip(CtClip());
  ASSERT_TRUE(image);
  QDir().mkpath(m_dir.filePath("a"));
  QDir().mkpath(m_dir.filePath("b"));
  FolderSink first(m_dir.filePath("a").toStdString(), "F");
  FolderSink second(m_dir.filePath("b").toStdString(), "F");
  const FrameSplitResult one = SplitFrames(*image, 1, 1, first);
  const FrameSplitResult two = SplitFrames(*image, 1, 1, second);
  // Each split takes the next series number and a new series UID, even from the same clip.
  EXPECT_EQ(two.seriesNumber, one.seriesNumber + 1);
  EXPECT_NE(one.seriesUid, two.seriesUid);
  // A folder already holding the file is not written over.
  const FrameSplitResult again = SplitFrames(*image, 1, 2, first);
  EXPECT_EQ(again.files.size(), 1u);
  EXPECT_EQ(again.failures.size(), 1u);
}

TEST_F(FrameSplit, SplitFramesArriveAsCellsAndTheirFilesGoWithTheLastImageReadFromThem) {
  auto image = LoadClip(CtClip());
  ASSERT_TRUE(image);
  // TempFileSink chooses the folder itself, and the names of its files must start with "HL".
  TempFileSink sink;
  const FrameSplitResult split = SplitFrames(*image, 3, 5, sink);
  ASSERT_EQ(split.files.size(), 3u);
  for (const std::string& file : split.files) {
    EXPECT_TRUE(QFile::exists(QString::fromStdString(file)));
    EXPECT_TRUE(QString::fromStdString(file).section('/', -1).startsWith("HL"));
  }
  {
    // The document lives only in this block, so its destruction at the closing brace is what the
    // final loop checks.
    CPictoriumDoc doc(QString(), nullptr);
    QStringList files;
    for (const std::string& file : split.files) files << QString::fromStdString(file);
    // HandBatch loads each file as its own cell, and WaitForLoaders waits until all are read
    // before the cells are counted.
    doc.HandBatch(files);
    doc.WaitForLoaders();
    ASSERT_EQ(doc.CellCount(), 3);
    std::vector<int> instances;
    for (auto& cell : doc.Cells()) {
      instances.push_back(cell->Image(0).Geometry().instanceNumber);
      EXPECT_EQ(cell->Image(0).Geometry().seriesNumber, split.seriesNumber);
    }
    // The instance numbers are sorted, so the comparison does not depend on the order of the
    // cells.
    std::sort(instances.begin(), instances.end());
    EXPECT_EQ(instances, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(doc.Cell(0).Image(0).GetPixel(7, 9), image->GetPixel(7, 9, 2)) << "frame 3 as it was";

    // A duplicate reads the file again and holds it too.
    doc.Cell(0).SetSelected(0, true);
    // The file cell 0 was read from, whose users OwnedFiles counts.
    const std::string shared = doc.Cell(0).Image(0).Path();
    ASSERT_EQ(DuplicateSelectedImages(doc), 1);
    // Two users: the cell and its duplicate.
    EXPECT_EQ(OwnedFiles::Program().Users(shared), 2);
    // Removing the first user leaves the file in place while the duplicate still counts.
    doc.RemoveCell(0);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(shared))) << "the duplicate still uses it";
  }
  // With the document gone every user is released, so each split file is deleted.
  for (const std::string& file : split.files)
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file))) << file;
}

// The name looks like the viewer's temporary files, but the file was not written by the viewer, so
// it must outlive the document.
TEST_F(FrameSplit, AFileTheViewerDidNotWriteIsNeverDeletedWhateverItsName) {
  const QString path = m_dir.filePath("HLVIEW.TMP");
  ASSERT_TRUE(test::WriteImageFile(path, {}));
  {
    CPictoriumDoc doc(QString(), nullptr);
    ASSERT_GE(doc.LoadFileNow(path), 0);
  }
  EXPECT_TRUE(QFile::exists(path));
}

TEST_F(FrameSplit, WrittenFilesTheLoaderNeverReachedAreDeleted) {
  auto image = LoadClip(CtClip());
  ASSERT_TRUE(image);
  TempFileSink sink;
  const FrameSplitResult split = SplitFrames(*image, 1, 2, sink);
  ASSERT_EQ(split.files.size(), 2u);
  {
    CPictoriumDoc doc(QString(), nullptr);
    QStringList files;
    for (const std::string& file : split.files) files << QString::fromStdString(file);
    doc.HandBatch(files);
    // The loaders are cancelled before they reach the files, yet the document must still delete
    // them when it ends.
    doc.CancelLoaders();
  }
  for (const std::string& file : split.files)
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file))) << file;
}

}  // namespace
}  // namespace tolmar::viewer
