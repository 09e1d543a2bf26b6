#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "DicomError.h"

namespace tolmar {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens a file for reading. Only regular files are accepted: a FIFO, a device or a
// socket is refused by name ("is a FIFO, not a regular file"), and the open itself
// never blocks, so a FIFO without a writer cannot hang a reader.
// Answers a descriptor (blocking mode, close-on-exec) or -1 with `reason` set.
int OpenInputDescriptor(const std::string& path, std::string& reason);
// The same as a stdio stream; `size` (when given) receives the file's length.
FilePtr OpenInputFile(const std::string& path, DicomError* error, uint64_t* size = nullptr);

// Writes a file as one step: the content goes to a temporary file beside the target,
// which replaces the target by a rename once every byte is written. A failed write
// (full disk, file size limit, I/O error) removes the temporary file and leaves the
// target as it was. A target that exists keeps its mode and, where the system lets
// us, its owner; a symbolic link is written through to the file it names.
class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement();  // removes the temporary file unless committed
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  bool Begin(const std::string& path, DicomError* error);
  bool Write(const void* data, size_t size);
  bool Write(std::span<const uint8_t> bytes) { return Write(bytes.data(), bytes.size()); }
  // Closes and renames; on failure the temporary file is removed.
  bool Commit(DicomError* error);
  // The file that is written (the symbolic link's target when the path is one).
  const std::string& Target() const { return m_target; }

 private:
  void Discard();

  std::string m_target;
  std::string m_temporary;
  int m_fd = -1;
  int m_errno = 0;  // first failure of Write
};

// Writes `bytes` to `path` through a FileReplacement.
bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes, DicomError* error);

// The temporary name under which the target's content is written: hidden, beside the
// target, "." + name + ".tolmar-partial-" + process id (a name longer than 200 bytes is
// cut and completed by a hash of it).
std::string PartialWriteName(const std::string& target, long processId);
// Whether a file name (without folder) is such a temporary file. Folder walks skip
// them: they are left only by a writer that was killed and are never images.
bool IsPartialWriteName(std::string_view fileName);

// The reason that OpenInputDescriptor and OpenInputFile give when the file exists but
// cannot be opened (no permission, ...): the reason text starts with it.
constexpr std::string_view kCannotOpenReason = "cannot open file";

struct UnreadablePath {
  std::string path;
  std::string reason;
};
// Every regular file below `folder`, sub-folders included (symbolic links to folders are
// not followed), leaving out the temporary files of interrupted writes. A folder that
// cannot be listed goes to `unreadable`; the walk goes on beside it.
void ListFilesBelow(const std::string& folder, std::vector<std::string>& files,
                    std::vector<UnreadablePath>& unreadable);

}  // namespace tolmar
