#include "viewer/cine/CLoadMultiframeThread.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>
#include <vector>

namespace tolmar::viewer {

CLoadMultiframeThread::CLoadMultiframeThread(DicomImage& image,
                                             std::unique_ptr<MultiFrameReader> reader)
    : m_image(image), m_reader(std::move(reader)) {}

CLoadMultiframeThread::~CLoadMultiframeThread() {
  RequestStop();
  Join();
}

bool CLoadMultiframeThread::Start() {
  if (m_thread.joinable()) return false;
  try {
    m_thread = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    m_image.FeedEnded(false);
    return false;
  }
  return true;
}

void CLoadMultiframeThread::Join() {
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

void CLoadMultiframeThread::Run() {
  std::vector<uint8_t> raw;
  bool complete = true;
  while (!m_stop && m_reader->FramesRead() < m_reader->FrameCount()) {
    if (!m_reader->NextFrame(raw) || !m_image.FeedRawFrame(raw)) {
      complete = false;
      break;
    }
  }
  if (m_stop && m_reader->FramesRead() < m_reader->FrameCount()) complete = false;
  // The file is closed as soon as the frames are in, not when the image goes.
  m_reader.reset();
  if (!m_stop || complete) m_image.FeedEnded(complete);
}

bool StartFrameReading(DicomImage& image, const std::string& path, std::string& reason) {
  auto reader = std::make_unique<MultiFrameReader>();
  DicomError error;
  if (!reader->Open(path, &error)) {
    reason = "frames cannot be read: " + error.ToString();
    return false;
  }
  if (reader->FrameSize() != image.FrameSize()) {
    reason = "the file's frame size does not match its pixel description";
    return false;
  }
  std::vector<uint8_t> first;
  if (!reader->NextFrame(first, &error)) {
    reason = "first frame cannot be read: " + error.ToString();
    return false;
  }
  if (!image.AppendRawFrame(first)) {
    reason = "first frame cannot be converted: " + image.Failure();
    return false;
  }
  const long total = reader->FrameCount();
  if (total <= 1) return true;
  // Every frame takes at least a few bytes of the file, so a header promising
  // more frames than the file can hold gets slots only for what it can; the
  // reader ends (failed) where the slots end.
  struct stat info {};
  const long long fileSize = stat(path.c_str(), &info) == 0 ? info.st_size : 0;
  const long long smallest =
      std::max<long long>(1, std::min<long long>(static_cast<long long>(reader->FrameSize()), 8));
  const long slotCount = static_cast<long>(std::min<long long>(total, fileSize / smallest + 1));
  auto thread = std::make_unique<CLoadMultiframeThread>(image, std::move(reader));
  CLoadMultiframeThread* started = thread.get();
  image.AttachFrameFeed(std::move(thread), static_cast<int>(std::min<long>(slotCount, 1 << 30)));
  started->Start();
  return true;
}

}  // namespace tolmar::viewer
