/*
 * Opens input files only when they are regular files, replaces output files through a temporary
 * sibling that is renamed over the target on commit, and lists the files under a folder. A
 * FileReplacement writes into a hidden temporary named after the resolved target and the writing
 * process id, copies an existing file's owner and mode onto it, and on Commit closes and renames
 * it; destruction or any failure unlinks it. Temporaries left by processes that no longer exist
 * are removed before each new write, and listings skip temporary names.
 */
#include "FileAccess.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace tolmar {

namespace {

constexpr std::string_view kPartialMarker = ".tolmar-partial-";

std::string KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

std::string SystemReason(const char* what, int code) {
  return std::string(what) + ": " + std::strerror(code);
}

bool Fail(DicomError* error, std::string reason) {
  if (error) error->Set(std::move(reason));
  return false;
}

// Examples: "a.dcm" gives ".", "/a.dcm" gives "/", and "x/y/a.dcm" gives "x/y".
std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows a chain of symbolic links to the file they finally name, which need not
// exist yet (a dangling link is written through, creating its target).
bool ResolveLinks(std::string path, std::string& target) {
  // Stops at the first path that is not a link, including one that does not exist, and fails with
  // ELOOP after 40 links. A relative link resolves against the link's own folder, and a link
  // reporting size 0 gets a 256-byte buffer.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      target = path;
      return true;
    }
    std::string link(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n < 0) return false;
    link.resize(static_cast<size_t>(n));
    path = (!link.empty() && link.front() == '/') ? link : FolderOf(path) + "/" + link;
  }
  errno = ELOOP;
  return false;
}

// The part of a temporary file's name that stands for its target: the target's name, or
// for a long one its head and a hash, so that the temporary name stays within the 255
// bytes a file name may have.
std::string PartialKey(const std::string& name) {
  // Example: a 300-byte name becomes its first 191 bytes, '#' and 8 hex digits, 200 bytes in all,
  // leaving room for the leading dot, the 16-byte marker and the process id.
  constexpr size_t kLongest = 200;
  if (name.size() <= kLongest) return name;
  uint32_t hash = 2166136261u;  // FNV-1a
  for (const char c : name) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", hash);
  return name.substr(0, kLongest - 9) + "#" + hex;
}

// Signal 0 only probes; a process counts as gone only on ESRCH, so a live process of another user
// (EPERM) is kept.
bool ProcessIsGone(long pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// Temporary files of earlier writes of the same target whose writer is gone.
void RemoveStalePartials(const std::string& target) {
  const std::string folder = FolderOf(target);
  const std::string prefix = "." + PartialKey(NameOf(target)) + std::string(kPartialMarker);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    // Only names with the exact prefix followed by nothing but decimal digits are candidates.
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
    long pid = 0;
    const auto digits = name.substr(prefix.size());
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (ec != std::errc() || end != digits.data() + digits.size()) continue;
    // Leftovers of the current process are removed as well as those of dead ones.
    if (pid == static_cast<long>(::getpid()) || ProcessIsGone(pid)) {
      ::unlink((folder + "/" + std::string(name)).c_str());
    }
  }
  ::closedir(dir);
}

}  // namespace

int OpenInputDescriptor(const std::string& path, std::string& reason) {
  // O_NONBLOCK keeps the open of a FIFO without a writer from hanging; the file is checked to be
  // regular before any read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    reason = SystemReason(std::string(kCannotOpenReason).c_str(), errno);
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    reason = SystemReason("cannot inspect file", errno);
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    reason = "is " + KindOf(info.st_mode) + ", not a regular file";
    ::close(fd);
    return -1;
  }
  // Regular files never block; reads go back to the ordinary mode.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

FilePtr OpenInputFile(const std::string& path, DicomError* error, uint64_t* size) {
  std::string reason;
  const int fd = OpenInputDescriptor(path, reason);
  if (fd < 0) {
    Fail(error, reason);
    return nullptr;
  }
  if (size) {
    struct stat info {};
    *size = ::fstat(fd, &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
  }
  // On success the FILE owns the descriptor; on failure the descriptor is closed here.
  FilePtr file(::fdopen(fd, "rb"));
  if (!file) {
    Fail(error, SystemReason("cannot open file", errno));
    ::close(fd);
  }
  return file;
}

std::string PartialWriteName(const std::string& target, long processId) {
  const std::string folder = FolderOf(target);
  // Example: target "/data/a.dcm" and process 42 give "/data/.a.dcm.tolmar-partial-42"; a target
  // in "/" gets no doubled slash.
  return (folder == "/" ? "" : folder) + "/." + PartialKey(NameOf(target)) + std::string(kPartialMarker) +
         std::to_string(processId);
}

bool IsPartialWriteName(std::string_view fileName) {
  if (fileName.size() < 2 || fileName.front() != '.') return false;
  // Uses the last marker, which must not stand at index 0, followed by a non-empty all-digit tail:
  // ".a.dcm.tolmar-partial-42" matches, ".tolmar-partial-42" does not.
  const auto at = fileName.rfind(kPartialMarker);
  if (at == std::string_view::npos || at == 0) return false;
  const auto digits = fileName.substr(at + kPartialMarker.size());
  if (digits.empty()) return false;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

FileReplacement::~FileReplacement() { Discard(); }

void FileReplacement::Discard() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  if (!m_temporary.empty()) ::unlink(m_temporary.c_str());
  m_temporary.clear();
}

bool FileReplacement::Begin(const std::string& path, DicomError* error) {
  Discard();
  m_errno = 0;
  m_target.clear();
  struct stat info {};
  const bool exists = ::stat(path.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) return Fail(error, "is a folder, not a file to write");
  if (exists && !S_ISREG(info.st_mode)) {
    // A device or a FIFO (/dev/null, a pipe to another program) is written in place:
    // it has no content to keep and cannot be replaced.
    m_fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) return Fail(error, SystemReason("cannot open for writing", errno));
    m_target = path;
    return true;
  }
  if (!ResolveLinks(path, m_target)) {
    return Fail(error, SystemReason("cannot follow the symbolic link", errno));
  }
  RemoveStalePartials(m_target);
  // Any earlier temporary of this process is unlinked first so that the O_EXCL create can succeed.
  const std::string temporary = PartialWriteName(m_target, static_cast<long>(::getpid()));
  ::unlink(temporary.c_str());
  // When replacing, the temporary is readable and writable only by its owner until the original's
  // owner and mode are copied onto it.
  const mode_t createMode = exists ? S_IRUSR | S_IWUSR : 0666;  // 0666 less the umask
  m_fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
  if (m_fd < 0) return Fail(error, SystemReason("cannot create file", errno));
  m_temporary = temporary;
  if (exists) {
    // Owner first: a change of owner clears the set-id bits that the mode then restores.
    if ((info.st_uid != ::geteuid() || info.st_gid != ::getegid()) &&
        ::fchown(m_fd, info.st_uid, info.st_gid) != 0) {
      // If the full owner cannot be given, only the group is tried, and a failure there is
      // ignored.
      [[maybe_unused]] const int ignored = ::fchown(m_fd, static_cast<uid_t>(-1), info.st_gid);
    }
    // 07777 keeps the permission and set-id bits and drops the file type; failing to apply them
    // abandons the write.
    if (::fchmod(m_fd, info.st_mode & 07777) != 0) {
      const int code = errno;
      Discard();
      return Fail(error, SystemReason("cannot keep the file's mode", code));
    }
  }
  return true;
}

bool FileReplacement::Write(const void* data, size_t size) {
  // Once a write has failed, every later Write fails too, and the first error is kept for Commit.
  if (m_fd < 0 || m_errno != 0) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::write(m_fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      m_errno = errno;
      return false;
    }
    // A zero-byte write makes no progress, so it is recorded as ENOSPC to end the loop.
    if (n == 0) {
      m_errno = ENOSPC;
      return false;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool FileReplacement::Commit(DicomError* error) {
  if (m_fd < 0) return Fail(error, "nothing is being written");
  if (m_errno != 0) {
    const int code = m_errno;
    Discard();
    return Fail(error, SystemReason("cannot write file", code));
  }
  const int fd = m_fd;
  m_fd = -1;
  // m_fd is cleared first so that Discard does not close it again; close can still report a write
  // error.
  if (::close(fd) != 0) {
    const int code = errno;
    Discard();
    return Fail(error, SystemReason("cannot write file", code));
  }
  if (m_temporary.empty()) return true;  // written in place
  // The temporary sits in the target's folder, so the rename replaces the target in one step
  // within the same file system.
  if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
    const int code = errno;
    Discard();
    return Fail(error, SystemReason("cannot replace file", code));
  }
  m_temporary.clear();
  return true;
}

bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes, DicomError* error) {
  FileReplacement file;
  if (!file.Begin(path, error)) return false;
  // The result is not checked here: a failed write is latched and Commit reports it.
  file.Write(bytes);
  return file.Commit(error);
}

void ListFilesBelow(const std::string& folder, std::vector<std::string>& files,
                    std::vector<UnreadablePath>& unreadable) {
  namespace fs = std::filesystem;
  std::vector<fs::path> pending{fs::path(folder)};
  while (!pending.empty()) {
    const fs::path dir = std::move(pending.back());
    pending.pop_back();
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
      std::error_code typeError;
      // Symbolic links are never descended into; a link to a regular file is still listed, because
      // is_regular_file follows it.
      if (it->is_symlink(typeError) ? false : it->is_directory(typeError)) {
        pending.push_back(it->path());
      } else if (it->is_regular_file(typeError) &&
                 !IsPartialWriteName(it->path().filename().native())) {
        files.push_back(it->path().string());
      }
    }
    // A folder that cannot be opened, or that fails partway, is reported with the system's
    // message; entries already found in it are kept.
    if (ec) unreadable.push_back({dir.string(), ec.message()});
  }
}

}  // namespace tolmar
