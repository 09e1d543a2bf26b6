/*
 * Writes byte buffers to disk so that no reader sees a partial file. Both functions first write a
 * hidden temporary file in the target folder, then either rename it over the target or hard-link
 * it to a fresh unique name.
 */
#include "reporter/format/AtomicFileWrite.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>

namespace tolmar::reporter {
namespace {

QString WriteTemporary(const QString& pattern, std::span<const uint8_t> bytes, QString* error) {
  QTemporaryFile file(pattern);
  // The file must outlive this object so the caller can rename or link it; each failure path
  // removes it explicitly.
  file.setAutoRemove(false);
  if (!file.open()) {
    if (error) *error = file.errorString();
    return {};
  }
  const qint64 size = static_cast<qint64>(bytes.size());
  if (file.write(reinterpret_cast<const char*>(bytes.data()), size) != size || !file.flush()) {
    if (error) *error = file.errorString();
    file.remove();
    return {};
  }
  file.close();
  return file.fileName();
}

}  // namespace

bool WriteFileReplacing(const QString& path, std::span<const uint8_t> bytes, QString* error) {
  const QFileInfo info(path);
  // The temporary sits in the target's own folder, so the rename stays on one file system and
  // replaces the target in a single step.
  const QString written = WriteTemporary(
      info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"),
      bytes, error);
  if (written.isEmpty()) return false;
  if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(path).constData()) !=
      0) {
    if (error) *error = QStringLiteral("cannot rename %1 to %2").arg(written, path);
    QFile::remove(written);
    return false;
  }
  return true;
}

QString WriteUniqueFile(const QString& folder, const QString& prefix, const QString& suffix,
                        std::span<const uint8_t> bytes) {
  if (!QDir().mkpath(folder)) return {};
  // Written under a hidden name first and renamed, so the picture is never seen half written.
  const QString written = WriteTemporary(
      folder + QStringLiteral("/.") + prefix + QStringLiteral("XXXXXX"), bytes, nullptr);
  if (written.isEmpty()) return {};
  const QString hiddenName = QFileInfo(written).fileName();
  // Example: prefix "shot" and suffix ".png" give a temporary ".shotk3Jq9Z" and a final path
  // "shotk3Jq9Z.png". The temporary is removed whether or not the link succeeded.
  const QString finalPath = folder + u'/' + hiddenName.mid(1) + suffix;
  // A hard link never replaces an existing file, so a name another writer took is left alone.
  const bool linked =
      ::link(QFile::encodeName(written).constData(), QFile::encodeName(finalPath).constData()) == 0;
  QFile::remove(written);
  return linked ? finalPath : QString();
}

}  // namespace tolmar::reporter
