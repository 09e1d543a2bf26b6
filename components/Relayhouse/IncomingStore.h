#pragma once

#include <QString>
#include <atomic>
#include <vector>

namespace tolmar::relay {

// A file received from a DICOM node, in its place in an image folder.
struct ReceivedFile {
  QString path;
  QString studyUid;
  QString seriesUid;
  QString sopUid;
};

// Files received from peers are written under a temporary name in the image
// folder's ".incoming" folder and renamed into place
// (<folder>/<study UID>/<series UID>/<SOP UID>.dcm) only when complete, so a
// transfer that breaks off leaves no half-written file where readers look.
// Identifiers that are not plain UIDs are replaced by a digest in the names.
class IncomingStore {
 public:
  explicit IncomingStore(QString folder) : m_folder(std::move(folder)) {}

  const QString& Folder() const { return m_folder; }
  // Creates the folders; removes temporary files a stopped server left behind.
  bool Prepare(QString& error);
  // A fresh temporary path for one incoming file.
  QString NewTemporaryPath();
  // Reads the complete file's header and renames it into place, replacing an
  // older copy of the same image. On failure the temporary file is removed.
  bool Commit(const QString& temporaryPath, ReceivedFile& file, QString& error);
  // The final path of an image by its identifiers.
  QString PathFor(const QString& studyUid, const QString& seriesUid, const QString& sopUid) const;

  // A UID as a safe file name part.
  static QString NamePart(const QString& uid);

 private:
  QString m_folder;
  std::atomic<unsigned> m_counter{0};
};

}  // namespace tolmar::relay
