/*
 * Files received images under the image folder. Prepare makes the .incoming folder and clears
 * abandoned temporary files. NewTemporaryPath hands out a distinct .part name for one transfer.
 * Commit reads the finished file's UIDs, builds the final path through PathFor and renames the
 * file there. Every name part comes from NamePart, and every failing Commit deletes its temporary
 * file.
 */
#include "IncomingStore.h"

#include <signal.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <filesystem>

#include "dicom/DicomCodec.h"
#include "dicom/DicomDataSet.h"

namespace tolmar::relay {
namespace {

const QString kIncoming = QStringLiteral(".incoming");

QString Trimmed(const std::string& text) { return QString::fromLatin1(text).trimmed(); }

}  // namespace

QString IncomingStore::NamePart(const QString& uid) {
  bool plain = !uid.isEmpty() && uid.size() <= 64 && uid.front() != u'.';
  for (QChar c : uid) plain = plain && (c.isDigit() || c == u'.');
  if (plain) return uid;
  return QString::fromLatin1(
      QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha1).toHex());
}

bool IncomingStore::Prepare(QString& error) {
  if (!QDir().mkpath(m_folder + u'/' + kIncoming)) {
    error = QStringLiteral("cannot create the image folder %1").arg(m_folder);
    return false;
  }
  // A temporary file is named after the process that writes it; when that process
  // is gone (or is us, starting), the transfer broke off.
  QDir incoming(m_folder + u'/' + kIncoming);
  for (const QFileInfo& entry : incoming.entryInfoList({QStringLiteral("*.part")}, QDir::Files)) {
    bool isNumber = false;
    // The writer's process id is the text before the first '-', as NewTemporaryPath writes it. A
    // file is treated as abandoned when its name does not start with a number, when the id is our
    // own, or when the signal-0 probe for that id fails.
    const pid_t writer = static_cast<pid_t>(entry.fileName().section(u'-', 0, 0).toInt(&isNumber));
    if (!isNumber || writer == getpid() || kill(writer, 0) != 0)
      QFile::remove(entry.absoluteFilePath());
  }
  return true;
}

QString IncomingStore::NewTemporaryPath() {
  // Names take the form pid-counter-random.part. The atomic counter keeps concurrent receptions in
  // this process apart, and the eight hex digits of randomness separate runs that reuse a process
  // id.
  return QStringLiteral("%1/%2/%3-%4-%5.part")
      .arg(m_folder, kIncoming)
      .arg(getpid())
      .arg(m_counter.fetch_add(1))
      .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

QString IncomingStore::PathFor(const QString& studyUid, const QString& seriesUid,
                               const QString& sopUid) const {
  return QStringLiteral("%1/%2/%3/%4.dcm")
      .arg(m_folder, NamePart(studyUid), NamePart(seriesUid), NamePart(sopUid));
}

bool IncomingStore::Commit(const QString& temporaryPath, ReceivedFile& file, QString& error) {
  DicomError readError;
  const auto header = ReadDicomFile(temporaryPath.toStdString(), ReadMode::HeaderOnly, &readError);
  if (!header) {
    error = QStringLiteral("the received file cannot be read: %1")
                .arg(QString::fromStdString(readError.ToString()));
    QFile::remove(temporaryPath);
    return false;
  }
  // The Study Instance, Series Instance and SOP Instance UID tags, trimmed of surrounding spaces.
  file.studyUid = Trimmed(header->GetText(0x0020, 0x000D));
  file.seriesUid = Trimmed(header->GetText(0x0020, 0x000E));
  file.sopUid = Trimmed(header->GetText(0x0008, 0x0018));
  if (file.studyUid.isEmpty() || file.seriesUid.isEmpty() || file.sopUid.isEmpty()) {
    error = QStringLiteral("the received file has no study, series or SOP instance UID");
    QFile::remove(temporaryPath);
    return false;
  }
  file.path = PathFor(file.studyUid, file.seriesUid, file.sopUid);
  std::error_code ec;
  std::filesystem::create_directories(QFileInfo(file.path).path().toStdString(), ec);
  // The rename replaces an older file of the same image at the final path; on a rename error the
  // temporary file is removed below.
  std::filesystem::rename(temporaryPath.toStdString(), file.path.toStdString(), ec);
  if (ec) {
    error = QStringLiteral("cannot move the received file to %1: %2")
                .arg(file.path, QString::fromStdString(ec.message()));
    QFile::remove(temporaryPath);
    return false;
  }
  return true;
}

}  // namespace tolmar::relay
