/*
 * Counts uses of program-written files per path under one mutex, and deletes a file from disk once
 * its hand-over hold has ended and no image counts it. Adopt starts the hold and Handed ends it;
 * Acquire and Release count the images. Both ways of letting go pass through DeleteIfUnused.
 */
#include "OwnedFiles.h"

#include <cstdio>

namespace tolmar {

OwnedFiles& OwnedFiles::Program() {
  // Never destroyed: images of static lifetime may release files after exit begins.
  static auto* files = new OwnedFiles;
  return *files;
}

void OwnedFiles::Adopt(const std::string& path) {
  std::lock_guard lock(m_mutex);
  // Adopting a path again resets its count to zero and restores the hand-over hold.
  m_files[path] = Use{};
}

void OwnedFiles::Handed(const std::string& path) {
  std::lock_guard lock(m_mutex);
  auto it = m_files.find(path);
  // Only the first Handed for an adopted path has an effect; an unknown path or a repeated call
  // does nothing.
  if (it == m_files.end() || !it->second.handOver) return;
  it->second.handOver = false;
  DeleteIfUnused(it);
}

bool OwnedFiles::Acquire(const std::string& path) {
  std::lock_guard lock(m_mutex);
  auto it = m_files.find(path);
  // Paths that were never adopted are not counted, so a Release for them does nothing.
  if (it == m_files.end()) return false;
  ++it->second.images;
  return true;
}

void OwnedFiles::Release(const std::string& path) {
  std::lock_guard lock(m_mutex);
  auto it = m_files.find(path);
  // A Release with no images counted is ignored, so an extra release cannot drive the count
  // negative.
  if (it == m_files.end() || it->second.images == 0) return;
  --it->second.images;
  DeleteIfUnused(it);
}

bool OwnedFiles::Owns(const std::string& path) const {
  std::lock_guard lock(m_mutex);
  return m_files.count(path) != 0;
}

int OwnedFiles::Users(const std::string& path) const {
  std::lock_guard lock(m_mutex);
  auto it = m_files.find(path);
  return it == m_files.end() ? 0 : it->second.images;
}

void OwnedFiles::DeleteIfUnused(std::map<std::string, Use>::iterator it) {
  if (it->second.images > 0 || it->second.handOver) return;
  // Uses std::remove from cstdio to delete the file; its result is not checked, and the entry is
  // dropped either way.
  std::remove(it->first.c_str());
  m_files.erase(it);
}

}  // namespace tolmar
