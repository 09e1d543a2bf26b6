#pragma once

#include <QImage>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace tolmar::reporter {

// An image box's picture as it is kept in a file: JPEG (8, 24 and 32 bits per
// pixel, quality 80) or a bitmap file, optionally followed by the markers'
// trailer: "QVKT", the 32-bit number 1 and the left and top of each of the
// two markers relative to the box (24 bytes, little-endian).
struct PictureFile {
  static constexpr int kTrailerSize = 24;

  QImage picture;
  std::optional<std::array<QPoint, 2>> markers;

  // JPEG first (a 24-bit picture at 100 pixels per metre), then a bitmap file
  // (it must start with "BM"). False when neither reads.
  static bool Load(const QString& path, PictureFile& out);
  static bool Decode(const QByteArray& bytes, PictureFile& out);
  QByteArray Encode() const;
  // "jpg" or "bmp": the form Encode writes.
  QString Suffix() const;
};

// The picture files of the open report that this process made. A file is
// deleted only when this process made it and only once the report that no
// longer names it has been stored; files the report was opened with, or that
// another process made, are never deleted here.
class PictureFiles {
 public:
  // Pictures go to `folder`, a lasting place (a report names its files
  // for as long as it is kept); empty means the user's data folder.
  explicit PictureFiles(QString folder = {});

  QString Folder() const { return m_folder; }
  // Writes a new file with a unique name (prefix "HL"); empty on failure.
  QString Write(const PictureFile& picture);
  bool MadeHere(const QString& path) const { return m_made.contains(path); }
  // A file of the report that this process made elsewhere (a dictation
  // recording) follows the same rule from now on.
  void Adopt(const QString& path) {
    if (!path.isEmpty()) m_made.insert(path);
  }

  // The report as stored names these files: the ones this process made and
  // the stored report no longer names go now.
  void ReportStored(const QStringList& namedByReport);
  // The report closes without being stored again: the files this process made
  // that the last stored report does not name go.
  void ReportClosed();

  static QString DefaultFolder();

 private:
  void DeleteUnnamed(const QSet<QString>& named);

  QString m_folder;
  QSet<QString> m_made;
  QSet<QString> m_storedNames;
};

}  // namespace tolmar::reporter
