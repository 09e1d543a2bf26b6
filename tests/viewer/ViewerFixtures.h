#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "image/DicomImage.h"
#include "image/GreyImage16.h"

namespace tolmar::viewer::test {

struct ImageSpec {
  int series = 1;
  int instance = 1;
  int bitsAllocated = 16;
  std::string photometric = "MONOCHROME2";
  std::string patientId = "P1";
  int rows = 8;
  int columns = 8;
  std::string modality = "CT";
};

// A multi-frame 16-bit clip (12 bits stored) whose pixel (x, y) of frame f
// holds ClipValue(f, x, y).
struct ClipSpec {
  int frames = 10;
  int rows = 16;
  int columns = 20;
  std::string modality = "XA";
  int series = 3;
  std::string intercept;  // (0028,1052) when not empty
  // Bytes of pixel data actually written; -1 for all (a shorter file is cut
  // off inside its pixel data, as a broken transfer leaves it).
  long long pixelBytesWritten = -1;
};
int ClipValue(int frame, int x, int y);
std::unique_ptr<DicomDataSet> MakeClipDataSet(const ClipSpec& clip);
bool WriteClipFile(const QString& path, const ClipSpec& clip);

// Lets the frames of a clip through one by one, as the test says.
class FrameGate {
 public:
  void Allow(int frames);
  void Pass();
  int Passed();

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_allowed = 0;
  int m_passed = 0;
};

// A grey clip whose frame conversion waits at the gate, so a test decides how
// far the background reader has come when it looks.
class GatedClip final : public GreyImage16 {
 public:
  explicit GatedClip(std::shared_ptr<FrameGate> gate);
  // Closing the image mid-read: the frame in conversion finishes, no other starts.
  ~GatedClip() override;
  CategoryOverlay& Overlay() const override;

 protected:
  bool ConvertRawFrame(std::span<const uint8_t> raw, FrameBuffer& stored) override;

 private:
  std::shared_ptr<FrameGate> m_gate;
};
// A clip file opened as the loader opens it, with its reader started.
std::unique_ptr<GatedClip> OpenGated(const QString& path, std::shared_ptr<FrameGate> gate);

// Profiles go to a private configuration folder while this lives.
class PrivateProfileFolder {
 public:
  PrivateProfileFolder();
  ~PrivateProfileFolder();
  QString Path() const { return m_dir.path(); }

 private:
  QTemporaryDir m_dir;
  bool m_hadOld;
  QByteArray m_old;
};

// A small image data set built in code.
std::unique_ptr<DicomDataSet> MakeImageDataSet(const ImageSpec& shape);
// The image the viewer would build from it.
std::unique_ptr<DicomImage> MakeImage(const ImageSpec& shape);
// Writes it as a DICOM file; false when writing failed.
bool WriteImageFile(const QString& path, const ImageSpec& shape);
// A grey-scale softcopy presentation state file.
bool WritePresentationStateFile(const QString& path);

}  // namespace tolmar::viewer::test
