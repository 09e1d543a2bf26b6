#pragma once

#include <map>
#include <mutex>
#include <string>

namespace tolmar {

// Files the program wrote itself for its images (frames split from a clip,
// reconstructed stacks). Such a file lives as long as an image read from it:
// it is held while it is handed to the loader, then by every image built from
// it (duplicates included), and deleted when the last of them goes. No other
// file is ever deleted, whatever its name. Safe from any thread.
class OwnedFiles {
 public:
  static OwnedFiles& Program();

  // A file just created by the program, held for its hand-over to the loader.
  void Adopt(const std::string& path);
  // The loader has dealt with the file (an image was made or not): the
  // hand-over hold ends, and a file no image uses is deleted.
  void Handed(const std::string& path);
  // An image read from `path` begins or ends using it. Acquire answers whether
  // the program owns the file (only then is Release due).
  bool Acquire(const std::string& path);
  void Release(const std::string& path);

  bool Owns(const std::string& path) const;
  // Images using the file (for tests).
  int Users(const std::string& path) const;

 private:
  struct Use {
    int images = 0;
    bool handOver = true;
  };
  void DeleteIfUnused(std::map<std::string, Use>::iterator it);

  mutable std::mutex m_mutex;
  std::map<std::string, Use> m_files;
};

}  // namespace tolmar
