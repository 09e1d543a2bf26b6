#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "dicom/MultiFrameReader.h"
#include "image/DicomImage.h"

namespace tolmar::viewer {

// The background reader of a multi-frame file: reads the frames after the
// first one, one at a time, and appends each to its image as soon as it is
// whole, so the first frame is on the screen while the rest arrive. Stopped by
// a flag it looks at between frames and joined, never killed; the image owns
// it and stops it before the image goes.
class CLoadMultiframeThread : public FrameFeed {
 public:
  // `reader` is open and past the frames the image already holds.
  CLoadMultiframeThread(DicomImage& image, std::unique_ptr<MultiFrameReader> reader);
  ~CLoadMultiframeThread() override;
  CLoadMultiframeThread(const CLoadMultiframeThread&) = delete;
  CLoadMultiframeThread& operator=(const CLoadMultiframeThread&) = delete;

  // False when the thread could not be started (the image then keeps the
  // frames it has and reports the reading as failed).
  bool Start();
  void RequestStop() override { m_stop = true; }
  void Join() override;

 private:
  void Run();

  DicomImage& m_image;
  std::unique_ptr<MultiFrameReader> m_reader;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

// Initialises the frames of an image built from a multi-frame file's header:
// the first frame is read at once, the others by a CLoadMultiframeThread the
// image then owns. False (reason set) when the file cannot be opened as frames
// or its first frame cannot be read or converted: the image has no frames.
bool StartFrameReading(DicomImage& image, const std::string& path, std::string& reason);

}  // namespace tolmar::viewer
