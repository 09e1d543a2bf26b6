/*
 * Builds export file names from a source path and the patient's name and ID, and creates the
 * export file without touching an existing one. Create tries the full name, then its plain form,
 * then the base name, each with numbered suffixes, using an exclusive open. Write and WriteAt fill
 * the file, and Commit closes it. The destructor removes any file that was not committed, so
 * WriteExportFile, and callers that stop on an error, leave no partial file.
 */
#include "viewer/export/ExportFileName.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>

#include "suite/Gb18030.h"

namespace tolmar::viewer {
namespace {

// Suffixes tried when a name is taken; a folder holding this many copies of
// one name is not one an export should keep filling.
constexpr int kMaxSuffix = 9999;

QString DecodeText(const std::string& bytes) {
  const QByteArray raw = QByteArray::fromStdString(bytes);
  // A strict stateless decode: any byte sequence that is not valid UTF-8 sets the error flag, and
  // the whole text is then read as GB18030 instead.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(raw);
  if (!utf8.hasError()) return text;
  return suite::FromGb18030(raw);
}

QString CutAtEquals(const QString& text) {
  // A DICOM person name carries further component groups after "=", and only the first is kept:
  // "Doe^John=..." gives "Doe^John".
  const qsizetype equals = text.indexOf(QLatin1Char('='));
  return (equals < 0 ? text : text.left(equals)).trimmed();
}

QString TrimmedRight(QString text) {
  while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
  return text;
}

QString WithSeparator(const QString& folder) {
  if (folder.endsWith(QLatin1Char('/'))) return folder;
  return folder + QLatin1Char('/');
}

// Errors that no other name in the same folder would avoid.
bool FolderError(int error) {
  return error == ENOENT || error == ENOTDIR || error == EACCES || error == EPERM ||
         error == EROFS || error == ENOSPC || error == EDQUOT || error == EMFILE || error == ENFILE;
}

}  // namespace

QString ExportBaseName(const std::string& sourcePath) {
  const QString path = DecodeText(sourcePath);
  // With no separator both searches give -1 and mid(0) keeps the whole text; "C:\a/b.x.dcm" gives
  // "b.x".
  const qsizetype slash =
      std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
  QString name = path.mid(slash + 1);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // A name whose only dot comes first, such as ".dcm", becomes empty and is then skipped by
  // Create.
  if (dot >= 0) name = name.left(dot);
  return TrimmedRight(name);
}

QString ExportFileName(const std::string& sourcePath, const std::string& patientName,
                       const std::string& patientId) {
  QString name = CutAtEquals(DecodeText(patientName)) + QLatin1Char('(') +
                 CutAtEquals(DecodeText(patientId)) + QStringLiteral(")_") +
                 ExportBaseName(sourcePath);
  static const QString kRefused = QStringLiteral("\\/:*?\"<>|");
  for (QChar& c : name) {
    if (kRefused.contains(c)) c = QLatin1Char(' ');
  }
  return name;
}

QString PlainExportFileName(const QString& name) {
  QString plain = name;
  for (QChar& c : plain) {
    if (!c.isLetterOrNumber() && c != QLatin1Char('(') && c != QLatin1Char(')') &&
        c != QLatin1Char('_')) {
      c = QLatin1Char(' ');
    }
  }
  return plain;
}

std::unique_ptr<ExportFile> ExportFile::Create(const QString& folder, const QString& name,
                                               const QString& baseName, const QString& extension,
                                               QString* reason) {
  const QString directory = WithSeparator(folder);
  QString lastError = QStringLiteral("no usable file name");
  for (const QString& candidate : {name, PlainExportFileName(name), baseName}) {
    if (candidate.isEmpty()) continue;
    for (int suffix = 0; suffix <= kMaxSuffix; ++suffix) {
      const QString path = directory + candidate +
                           (suffix == 0 ? QString() : QStringLiteral("_%1").arg(suffix)) +
                           extension;
      const QByteArray encoded = QFile::encodeName(path);
      // O_EXCL makes the open fail with EEXIST instead of opening or truncating an existing file;
      // the 0644 mode is reduced by the process umask.
      const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd >= 0) return std::unique_ptr<ExportFile>(new ExportFile(fd, path));
      const int error = errno;
      lastError = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
      // A taken name moves on to the next suffix, up to _9999.
      if (error == EEXIST) continue;
      // Errors of the folder itself end the search at once with that reason, since no other name
      // would get past them.
      if (FolderError(error)) {
        if (reason) *reason = lastError;
        return nullptr;
      }
      break;  // the name itself is refused: try the next form of it
    }
  }
  // Every candidate was refused or all its suffixes were taken; the reason names the last path
  // tried.
  if (reason) *reason = lastError;
  return nullptr;
}

ExportFile::~ExportFile() {
  if (m_fd >= 0) ::close(m_fd);
  // The unlink comes after close and removes the partial file whenever Commit did not succeed,
  // including when its close failed.
  if (!m_committed) ::unlink(QFile::encodeName(m_path).constData());
}

bool ExportFile::Write(std::span<const uint8_t> bytes) {
  if (m_failed || m_fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
    // Interrupted writes retry, and a short write continues from where it stopped; a write of zero
    // bytes is reported as ENOSPC.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      m_failed = true;
      m_error = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENOSPC));
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // m_size counts appended bytes only, and it is what WriteAt checks against.
  m_size += bytes.size();
  return true;
}

bool ExportFile::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
  // Only bytes already appended can be overwritten, so a patch never extends the file; m_size is
  // left unchanged.
  if (m_failed || m_fd < 0 || offset + bytes.size() > m_size) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pwrite(m_fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      m_failed = true;
      m_error = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : EIO));
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool ExportFile::Commit() {
  if (m_failed || m_fd < 0) return false;
  const int fd = m_fd;
  // m_fd is cleared before close so the destructor never closes it twice, even when close fails
  // and the file is then removed.
  m_fd = -1;
  if (::close(fd) != 0) {
    m_failed = true;
    m_error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  m_committed = true;
  return true;
}

QString WriteExportFile(const QString& folder, const QString& name, const QString& baseName,
                        const QString& extension, std::span<const uint8_t> bytes, QString* reason) {
  auto file = ExportFile::Create(folder, name, baseName, extension, reason);
  if (!file) return {};
  // On failure the ExportFile is destroyed on return, which unlinks its partial file.
  if (!file->Write(bytes) || !file->Commit()) {
    if (reason) *reason = file->Path() + QStringLiteral(": ") + file->Error();
    return {};
  }
  return file->Path();
}

}  // namespace tolmar::viewer
