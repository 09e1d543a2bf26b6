// The background frame reader of multi-frame files: frames arrive whole while
// the first is already shown, the reader stops cleanly when its image goes,
// and a clip whose frames cannot all be read says so.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ViewerFixtures.h"
#include "dicom/DicomCodec.h"
#include "image/CategoryImage.h"
#include "viewer/ImageLoader.h"
#include "viewer/cine/CLoadMultiframeThread.h"

namespace tolmar::viewer {
namespace {

using namespace std::chrono_literals;
using test::ClipSpec;
using test::ClipValue;

// Lets the frames of a clip through one by one, as the test says.
class FrameGate {
 public:
  void Allow(int frames) {
    std::lock_guard lock(m_mutex);
    m_allowed = frames;
    m_changed.notify_all();
  }
  void Pass() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_passed < m_allowed; });
    ++m_passed;
  }
  int Passed() {
    std::lock_guard lock(m_mutex);
    return m_passed;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_allowed = 0;
  int m_passed = 0;
};

// A grey clip whose frame conversion waits at the gate, so a test decides how
// far the reader has come when it looks.
class GatedClip final : public GreyImage16 {
 public:
  explicit GatedClip(std::shared_ptr<FrameGate> gate)
      : GreyImage16(255, {}), m_gate(std::move(gate)) {}
  ~GatedClip() override {
    // Closing the image mid-read: the frame in conversion finishes, no other starts.
    RequestFrameFeedStop();
    m_gate->Allow(1 << 30);
    StopFrameFeed();
  }
  CategoryOverlay& Overlay() const override { return OverlayOfCategory(255); }

 protected:
  bool ConvertRawFrame(std::span<const uint8_t> raw, FrameBuffer& stored) override {
    m_gate->Pass();
    return GreyImage16::ConvertRawFrame(raw, stored);
  }

 private:
  std::shared_ptr<FrameGate> m_gate;
};

std::unique_ptr<GatedClip> OpenGated(const QString& path, std::shared_ptr<FrameGate> gate) {
  const std::string file = QFile::encodeName(path).toStdString();
  auto header = ReadDicomImage(file, ReadMode::HeaderIfMultiFrame);
  if (!header) return nullptr;
  auto image = std::make_unique<GatedClip>(std::move(gate));
  std::string reason;
  if (!image->Build(file, *header, true) || !StartFrameReading(*image, file, reason))
    return nullptr;
  return image;
}

template <class Condition>
bool Eventually(Condition condition) {
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

bool FrameHoldsClipValues(DicomImage& image, int frame) {
  for (int y = 0; y < image.Rows(); ++y) {
    for (int x = 0; x < image.Columns(); ++x) {
      if (image.GetPixel(x, y, frame) != ClipValue(frame, x, y)) return false;
    }
  }
  return true;
}

class FrameReader : public ::testing::Test {
 protected:
  QString Clip(const ClipSpec& clip) {
    const QString path = m_dir.filePath(QStringLiteral("clip%1.dcm").arg(m_files++));
    EXPECT_TRUE(test::WriteClipFile(path, clip));
    return path;
  }
  LoadedFile Load(const QString& path) {
    return LoadImageFile(QFile::encodeName(path).toStdString(), SopClassCategories{},
                         ImageSettings{});
  }

  QTemporaryDir m_dir;
  int m_files = 0;
};

TEST_F(FrameReader, ReadsEveryFrameOfAClipInTheBackgroundWithItsOwnPixels) {
  ClipSpec clip;
  clip.frames = 40;
  LoadedFile loaded = Load(Clip(clip));
  ASSERT_TRUE(loaded.image) << loaded.reason;
  DicomImage& image = *loaded.image;
  EXPECT_GE(image.FrameCount(), 1) << "the first frame is there at once";
  EXPECT_TRUE(FrameHoldsClipValues(image, 0));
  ASSERT_EQ(image.WaitForFrames(10s), FrameReading::Complete);
  EXPECT_TRUE(image.AllFramesRead());
  ASSERT_EQ(image.FrameCount(), 40);
  for (int f = 0; f < 40; ++f) EXPECT_TRUE(FrameHoldsClipValues(image, f)) << "frame " << f;
}

TEST_F(FrameReader, ShowsOnlyWholeFramesAndStopsCleanlyWhenTheImageGoesMidRead) {
  ClipSpec clip;
  clip.frames = 12;
  auto gate = std::make_shared<FrameGate>();
  gate->Allow(1);  // the first frame, read before the reader starts
  auto image = OpenGated(Clip(clip), gate);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->FrameCount(), 1);
  gate->Allow(4);
  ASSERT_TRUE(Eventually([&] { return image->FrameCount() == 4; }));
  EXPECT_EQ(image->ReadingState(), FrameReading::Reading);
  EXPECT_FALSE(image->AllFramesRead());
  EXPECT_EQ(image->WaitForFrames(20ms), FrameReading::Reading);
  for (int f = 0; f < 4; ++f) EXPECT_TRUE(FrameHoldsClipValues(*image, f)) << "frame " << f;

  ASSERT_TRUE(Eventually([&] { return gate->Passed() == 4; }));
  image.reset();  // the reader is waiting in frame 5's conversion
  const int passed = gate->Passed();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(gate->Passed(), passed) << "no frame is read after the image went";
  EXPECT_LT(passed, clip.frames);
}

TEST_F(FrameReader, StoppingKeepsTheFramesReadAndSaysTheClipIsIncomplete) {
  ClipSpec clip;
  clip.frames = 8;
  auto gate = std::make_shared<FrameGate>();
  gate->Allow(3);
  auto image = OpenGated(Clip(clip), gate);
  ASSERT_TRUE(image);
  ASSERT_TRUE(Eventually([&] { return image->FrameCount() == 3; }));
  image->RequestFrameFeedStop();
  gate->Allow(1 << 30);
  image->StopFrameFeed();
  // The frame being converted when the stop came may still be added.
  const int kept = image->FrameCount();
  EXPECT_TRUE(kept == 3 || kept == 4) << kept;
  EXPECT_EQ(image->ReadingState(), FrameReading::Stopped);
  for (int f = 0; f < kept; ++f) EXPECT_TRUE(FrameHoldsClipValues(*image, f)) << "frame " << f;
}

TEST_F(FrameReader, AClipTurnsOnlyOnceItsReaderHasEnded) {
  ClipSpec clip;
  clip.frames = 5;
  auto gate = std::make_shared<FrameGate>();
  gate->Allow(2);
  auto image = OpenGated(Clip(clip), gate);
  ASSERT_TRUE(image);
  ASSERT_TRUE(Eventually([&] { return image->FrameCount() == 2; }));
  EXPECT_FALSE(image->ApplyTransform(3)) << "a frame list still growing is not moved";
  gate->Allow(1 << 30);
  ASSERT_EQ(image->WaitForFrames(10s), FrameReading::Complete);
  ASSERT_TRUE(image->ApplyTransform(1));
  // Mirrored left to right: what was at column 0 is now at the last column.
  EXPECT_EQ(image->GetPixel(image->PaddedColumns() - 1, 3, 4), ClipValue(4, 0, 3));
}

struct BrokenClipCase {
  const char* name;
  ClipSpec clip;
  int framesKept;
};

class BrokenClips : public FrameReader, public ::testing::WithParamInterface<BrokenClipCase> {};

TEST_P(BrokenClips, EndAsFailedWithTheWholeFramesBeforeTheBreak) {
  LoadedFile loaded = Load(Clip(GetParam().clip));
  ASSERT_TRUE(loaded.image) << loaded.reason;
  DicomImage& image = *loaded.image;
  EXPECT_EQ(image.WaitForFrames(10s), FrameReading::Failed);
  EXPECT_FALSE(image.AllFramesRead());
  EXPECT_EQ(image.FrameCount(), GetParam().framesKept);
  for (int f = 0; f < image.FrameCount(); ++f) EXPECT_TRUE(FrameHoldsClipValues(image, f));
}

ClipSpec CutClip(int frames, int rows, int columns, long long bytes) {
  ClipSpec clip;
  clip.frames = frames;
  clip.rows = rows;
  clip.columns = columns;
  clip.pixelBytesWritten = bytes;
  return clip;
}

INSTANTIATE_TEST_SUITE_P(
    FrameReader, BrokenClips,
    ::testing::Values(
        // 16 x 20 x 2 = 640 bytes a frame; the file ends half way through frame 7.
        BrokenClipCase{"CutInsideTheSeventhFrame", CutClip(10, 16, 20, 640 * 6 + 320), 6},
        // A header promising a million one-pixel frames over a file of a few:
        // the reader gets slots for what the file can hold, not for the promise.
        BrokenClipCase{"PromisingAMillionFramesOfAShortFile", CutClip(1000000, 1, 1, 40), 20}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolmar::viewer
