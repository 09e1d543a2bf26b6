#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tolmar::viewer {

// The base name of a source path: the part after the last folder separator
// ('\\' or '/') and before the last full stop, trimmed on the right.
QString ExportBaseName(const std::string& sourcePath);

// Name + "(" + ID + ")_" + base name, where name and ID are cut at their first
// "=" and trimmed, and each of \ / : * ? " < > | is replaced by a blank.
// Texts that are not UTF-8 are read as GB18030, the suite's code page.
QString ExportFileName(const std::string& sourcePath, const std::string& patientName,
                       const std::string& patientId);

// The name with every character other than a letter, a digit, "(", ")" or "_"
// replaced by a blank: the second try when a file system refuses the first.
QString PlainExportFileName(const QString& name);

// A file an export writes into. It is created exclusively: an existing file is
// never opened, truncated or removed. When the name is taken, "_1", "_2", ...
// is added before the extension; when the file system refuses the name, the
// plain name and then the base name are tried. A file that is not committed
// (the write failed part-way) is removed again when this goes away, so a
// failed export leaves nothing behind.
class ExportFile {
 public:
  // `folder` with or without a trailing separator. Null with the reason when
  // no name could be created.
  static std::unique_ptr<ExportFile> Create(const QString& folder, const QString& name,
                                            const QString& baseName, const QString& extension,
                                            QString* reason = nullptr);
  ~ExportFile();
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;

  const QString& Path() const { return m_path; }
  // Appends; false (and stays failed) on a short or failed write.
  bool Write(std::span<const uint8_t> bytes);
  // Overwrites bytes already written (headers patched once their sizes are known).
  bool WriteAt(uint64_t offset, std::span<const uint8_t> bytes);
  uint64_t Size() const { return m_size; }
  // Closes the file and keeps it; false when a write failed or closing did.
  bool Commit();
  const QString& Error() const { return m_error; }

 private:
  ExportFile(int fd, QString path) : m_fd(fd), m_path(std::move(path)) {}

  int m_fd = -1;
  QString m_path;
  uint64_t m_size = 0;
  bool m_failed = false;
  bool m_committed = false;
  QString m_error;
};

// Writes a whole file exclusively (see ExportFile); the written path, or empty
// with the reason.
QString WriteExportFile(const QString& folder, const QString& name, const QString& baseName,
                        const QString& extension, std::span<const uint8_t> bytes,
                        QString* reason = nullptr);

}  // namespace tolmar::viewer
