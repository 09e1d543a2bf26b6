// The coronal and sagittal stacks of a clip (32970): every pixel of both is
// checked against the frame, row and column it must come from.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>

#include "ViewerFixtures.h"
#include "dicom/DicomCodec.h"
#include "dicom/DicomDataSet.h"
#include "viewer/ImageLoader.h"
#include "viewer/ImageOperations.h"
#include "viewer/mpr/FrameStacks.h"

namespace tolmar::viewer {
namespace {

using namespace std::chrono_literals;

// Five frames of 4 rows by 6 columns, three different sizes, so a swapped axis changes a stack's
// shape and fails the size checks.
constexpr int kFrames = 5, kRows = 4, kColumns = 6;

// Reads the little-endian 16-bit value at (x, y) of a frame, taking Rows and Columns from the data
// set itself so it serves the source and both stacks. In the coronal stack (5 rows, 6 columns),
// frame 1 at x 2, y 3 starts at byte (1 * 30 + 3 * 6 + 2) * 2 = 100.
int Sample(const DicomDataSet& d, int frame, int x, int y) {
  const int rows = d.GetUShort(0x0028, 0x0010);
  const int columns = d.GetUShort(0x0028, 0x0011);
  const DicomElement* pixels = d.FindElement(0x7FE0, 0x0010);
  const size_t at = (static_cast<size_t>(frame) * rows * columns + y * columns + x) * 2;
  return pixels->Value()[at] | (pixels->Value()[at + 1] << 8);
}

class FrameStacks : public ::testing::Test {
 protected:
  // A clip of the fixture's values with 0.5 mm rows, 0.7 mm columns and 3 mm
  // frames; `productCount` is written as the product's frame count when given.
  std::unique_ptr<DicomImage> Clip(const std::string& productCount) {
    test::ClipSpec spec;
    spec.frames = kFrames;
    spec.rows = kRows;
    spec.columns = kColumns;
    auto d = test::MakeClipDataSet(spec);
    // Pixel Spacing gives row spacing 0.5 then column spacing 0.7, and Slice Thickness 3 is the
    // spacing between frames.
    d->SetElement(DicomElement::FromText(0x0028, 0x0030, vr::DS, "0.5\\0.7"));
    d->SetElement(DicomElement::FromText(0x0018, 0x0050, vr::DS, "3"));
    if (!productCount.empty())
      d->SetElement(DicomElement::FromText(0x0501, 0x0011, vr::IS, productCount));
    m_source = QFile::encodeName(m_dir.filePath("clip.dcm")).toStdString();
    // Written as a part-10 explicit file and loaded back, so the stacks are built from the
    // viewer's image rather than from this data set.
    EXPECT_TRUE(WriteDicomFile(m_source, FileLayout::PartTenExplicit, std::move(d)));
    LoadedFile loaded = LoadImageFile(m_source, SopClassCategories{}, ImageSettings{});
    if (loaded.image) {
      EXPECT_EQ(loaded.image->WaitForFrames(10s), FrameReading::Complete);
    }
    return std::move(loaded.image);
  }
  std::unique_ptr<DicomDataSet> Read(const std::string& path) {
    return ReadDicomImage(path, ReadMode::FullRead);
  }

  QTemporaryDir m_dir;
  std::string m_source;
};

TEST_F(FrameStacks, EveryPixelOfBothStacksComesFromItsFrameRowAndColumn) {
  auto image = Clip("5");
  ASSERT_TRUE(image);
  // The sink writes both stacks into the temporary folder under the prefix STACK, which the last
  // test counts.
  FolderSink sink(QFile::encodeName(m_dir.path()).toStdString(), "STACK");
  const FrameStackFiles stacks = WriteFrameStacks(*image, sink);
  ASSERT_TRUE(stacks.failures.empty()) << stacks.failures.front();
  auto coronal = Read(stacks.coronal);
  auto sagittal = Read(stacks.sagittal);
  auto source = Read(m_source);
  ASSERT_TRUE(coronal && sagittal && source);

  // Coronal: frame y is row y of every frame, frames top to bottom.
  EXPECT_EQ(coronal->GetUShort(0x0028, 0x0010), kFrames);
  EXPECT_EQ(coronal->GetUShort(0x0028, 0x0011), kColumns);
  // One coronal frame per source row, and the private frame count follows it at 4.
  EXPECT_EQ(coronal->GetText(0x0028, 0x0008), "4");
  EXPECT_EQ(coronal->GetText(0x0501, 0x0011), "4");
  // The coronal pixel spacing pairs the frame spacing 3 with the column spacing 0.7, and its
  // thickness takes the row spacing 0.5.
  EXPECT_EQ(coronal->GetText(0x0028, 0x0030), "3.000000\\0.700000");
  EXPECT_EQ(coronal->GetText(0x0018, 0x0050), "0.500000");
  // Coronal frame y, row f, column x must equal source frame f, row y, column x.
  for (int y = 0; y < kRows; ++y)
    for (int f = 0; f < kFrames; ++f)
      for (int x = 0; x < kColumns; ++x)
        ASSERT_EQ(Sample(*coronal, y, x, f), test::ClipValue(f, x, y)) << y << f << x;

  // Sagittal: frame x holds column x of every frame, row by row.
  EXPECT_EQ(sagittal->GetUShort(0x0028, 0x0010), kRows);
  // The sagittal image has one column per source frame and one frame per source column, 6 in all.
  EXPECT_EQ(sagittal->GetUShort(0x0028, 0x0011), kFrames);
  EXPECT_EQ(sagittal->GetText(0x0028, 0x0008), "6");
  // Rows keep their 0.5 mm while the frame spacing 3 becomes the column spacing, and the thickness
  // takes the column spacing 0.7.
  EXPECT_EQ(sagittal->GetText(0x0028, 0x0030), "0.500000\\3.000000");
  EXPECT_EQ(sagittal->GetText(0x0018, 0x0050), "0.700000");
  // Sagittal frame x, row y, column f must equal source frame f, row y, column x.
  for (int x = 0; x < kColumns; ++x)
    for (int y = 0; y < kRows; ++y)
      for (int f = 0; f < kFrames; ++f)
        ASSERT_EQ(Sample(*sagittal, x, f, y), test::ClipValue(f, x, y)) << x << y << f;

  // New identifiers for each stack; the window is the image's own.
  const std::string sourceUid = source->GetText(0x0008, 0x0018);
  const std::string sourceSeries = source->GetText(0x0020, 0x000E);
  EXPECT_NE(coronal->GetText(0x0008, 0x0018), sourceUid);
  EXPECT_NE(sagittal->GetText(0x0008, 0x0018), sourceUid);
  EXPECT_NE(coronal->GetText(0x0008, 0x0018), sagittal->GetText(0x0008, 0x0018));
  EXPECT_NE(coronal->GetText(0x0020, 0x000E), sourceSeries);
  EXPECT_NE(coronal->GetText(0x0020, 0x000E), sagittal->GetText(0x0020, 0x000E));
  OperationArgument window;
  // The image's window width, fetched through the operation, must appear as an integer in Window
  // Width.
  RunImageOperation(*image, operation::kGetWindow, window);
  EXPECT_EQ(coronal->GetText(0x0028, 0x1051), std::to_string(static_cast<int>(window.width)));
}

TEST_F(FrameStacks, AFileWithoutTheProductsFrameCountUsesNumberOfFrames) {
  // With the private count absent, the frame count comes from Number of Frames, which is 5.
  auto image = Clip("");
  ASSERT_TRUE(image);
  FolderSink sink(QFile::encodeName(m_dir.path()).toStdString(), "STACK");
  const FrameStackFiles stacks = WriteFrameStacks(*image, sink);
  EXPECT_FALSE(stacks.coronal.empty());
  EXPECT_FALSE(stacks.sagittal.empty());
}

TEST_F(FrameStacks, AFrameCountThePixelDataDoesNotHoldMakesNoStacks) {
  // A count of 7 over pixel data holding five frames writes no stack, and leaves no partly written
  // STACK file in the folder.
  auto image = Clip("7");
  ASSERT_TRUE(image);
  FolderSink sink(QFile::encodeName(m_dir.path()).toStdString(), "STACK");
  const FrameStackFiles stacks = WriteFrameStacks(*image, sink);
  EXPECT_TRUE(stacks.coronal.empty());
  EXPECT_TRUE(stacks.sagittal.empty());
  EXPECT_EQ(QDir(m_dir.path()).entryList({"STACK*"}).size(), 0);
}

}  // namespace
}  // namespace tolmar::viewer
