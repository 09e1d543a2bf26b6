/*
 * Keeps the program-wide list of loaded images behind one mutex and runs the scout-line loading
 * step on it. ImageLoaded and MakeScout both take the lock and then call LoadedLocked.
 * LoadedLocked either rebuilds a scout's line set from every other image's plane, or adds the new
 * image's line to each image whose line set exists. Images() returns a copy of the list, so
 * callers can walk it without holding the lock.
 */
#include "ImageRegistry.h"

#include <algorithm>

#include "DicomImage.h"

namespace tolmar {

ImageRegistry& ImageRegistry::Program() {
  static ImageRegistry registry;
  return registry;
}

void ImageRegistry::Register(DicomImage* image) {
  std::lock_guard lock(m_mutex);
  // Null pointers and images already listed are ignored, so each image appears in the list at most
  // once.
  if (image && std::find(m_images.begin(), m_images.end(), image) == m_images.end()) m_images.push_back(image);
}

void ImageRegistry::Unregister(DicomImage* image) {
  std::lock_guard lock(m_mutex);
  // Removes every entry equal to the pointer; an image that was never registered leaves the list
  // unchanged.
  m_images.erase(std::remove(m_images.begin(), m_images.end(), image), m_images.end());
}

std::vector<DicomImage*> ImageRegistry::Images() const {
  std::lock_guard lock(m_mutex);
  return m_images;
}

DicomImage* ImageRegistry::Find(uint64_t serial) const {
  std::lock_guard lock(m_mutex);
  // A linear search that returns the first image with the serial.
  for (DicomImage* image : m_images) {
    if (image->Serial() == serial) return image;
  }
  return nullptr;
}

void ImageRegistry::ImageLoaded(DicomImage& image, bool checkFrameUid) {
  std::lock_guard lock(m_mutex);
  LoadedLocked(image, checkFrameUid);
}

void ImageRegistry::LoadedLocked(DicomImage& image, bool checkFrameUid) {
  const ScoutPlane& plane = image.Display().plane;
  if (plane.IsScout()) {
    ScoutLineSet& set = image.Display().scoutLines;
    // The set is cleared before it is rebuilt, so loading a scout again does not duplicate its
    // lines.
    set.Reset(true);
    for (DicomImage* other : m_images) {
      if (other != &image) set.AddLine(plane, other->Display().plane, checkFrameUid);
    }
    return;
  }
  for (DicomImage* other : m_images) {
    // Only images whose line set exists receive a line; the argument order is the receiving
    // image's plane, then the new image's plane.
    if (other != &image && other->Display().scoutLines.Exists()) {
      other->Display().scoutLines.AddLine(other->Display().plane, plane, checkFrameUid);
    }
  }
}

void ImageRegistry::MakeScout(DicomImage& image, bool checkFrameUid) {
  std::lock_guard lock(m_mutex);
  // Planes are read by the loader thread under this lock, so the override
  // changes under it too.
  image.Display().plane.scoutOverride = 1;
  LoadedLocked(image, checkFrameUid);
}

void ImageRegistry::MarkCurrent(const std::string& uid, bool force) {
  std::lock_guard lock(m_mutex);
  for (DicomImage* image : m_images) {
    if (image->Display().scoutLines.Exists()) image->Display().scoutLines.MarkCurrent(uid, force);
  }
}

}  // namespace tolmar
