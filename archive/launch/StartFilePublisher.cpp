/*
 * Writes start-file bytes to a fresh file in a temporary folder and returns its path, or empty on
 * failure. A unique name is reserved first, then filled through an atomic save, so the file is
 * complete before the path is handed out. The usable temporary folder is tried before the fallback
 * one. HandOverStartFile then moves a published file onto a fixed path.
 */
#include "archive/launch/StartFilePublisher.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>

#include "suite/TempFiles.h"

namespace tolmar::archive {
namespace {

QString PublishIn(const QString& folder, const QString& prefix, std::span<const uint8_t> bytes) {
  // Reserve the name: O_EXCL, owner-only.
  QTemporaryFile reserved(folder + u'/' + prefix + QStringLiteral("XXXXXX.tmp"));
  // The reservation must survive close so that QSaveFile has a target path to rename over.
  reserved.setAutoRemove(false);
  if (!reserved.open()) return {};
  const QString path = reserved.fileName();
  reserved.close();
  // QSaveFile writes an exclusively created file beside it and renames it
  // over the reservation on commit; the reservation's permissions are kept.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    // The reserved name is removed on any failure, so no empty file is left behind.
    QFile::remove(path);
    return {};
  }
  const auto size = static_cast<qint64>(bytes.size());
  if (file.write(reinterpret_cast<const char*>(bytes.data()), size) != size || !file.commit()) {
    QFile::remove(path);
    return {};
  }
  return path;
}

}  // namespace

QString PublishStartFile(const QString& prefix, std::span<const uint8_t> bytes) {
  const QString temp = suite::UsableTempFolder();
  if (!temp.isEmpty()) {
    const QString path = PublishIn(temp, prefix, bytes);
    // Only a failure in the first folder leads to trying the fallback. An empty folder name is
    // never used.
    if (!path.isEmpty()) return path;
  }
  const QString fallback = suite::FallbackTempFolder();
  return fallback.isEmpty() ? QString() : PublishIn(fallback, prefix, bytes);
}

bool HandOverStartFile(const QString& startFile, const QString& fixedPath) {
  if (fixedPath.isEmpty()) return false;
  // The existing file at the fixed path is set to owner read and write before the move replaces
  // it. The result of that call is not checked.
  QFile::setPermissions(fixedPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return suite::MoveFileReplacing(startFile, fixedPath);
}

}  // namespace tolmar::archive
