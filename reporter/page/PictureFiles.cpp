/*
 * Reads and writes image-box pictures as JPEG or bitmap bytes, each with an optional 24-byte
 * marker trailer, and tracks the files this process writes so they can be deleted later. Decode
 * strips and parses the trailer, then tries JPEG before a bitmap. Encode picks the form from
 * Suffix and appends the trailer. PictureFiles::Write records each new path. ReportStored and
 * ReportClosed delete recorded files that the last stored name list lacks, so ReportClosed without
 * an earlier ReportStored deletes every recorded file.
 */
#include "reporter/page/PictureFiles.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QStandardPaths>

#include "dicom/ByteReader.h"
#include "dicom/ByteWriter.h"
#include "reporter/format/AtomicFileWrite.h"
#include "suite/TempFiles.h"

namespace tolmar::reporter {
namespace {

// 256 MiB; Load refuses larger files before reading them into memory.
constexpr qint64 kMaxPictureBytes = qint64{256} << 20;

// Reads the last 24 bytes: the tag, then five 32-bit numbers (the version, then x and y of each
// marker). Any other tag, or a version other than 1, means there is no trailer, and all the bytes
// are taken as picture.
std::optional<std::array<QPoint, 2>> ReadTrailer(const QByteArray& bytes) {
  if (bytes.size() < PictureFile::kTrailerSize) return std::nullopt;
  const QByteArray tail = bytes.right(PictureFile::kTrailerSize);
  if (!tail.startsWith("QVKT")) return std::nullopt;
  ByteReader reader(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(tail.constData()) + 4, 20));
  int32_t version = 0;
  std::array<int32_t, 4> values{};
  if (!reader.I32(version) || version != 1) return std::nullopt;
  for (int32_t& value : values) reader.I32(value);
  return std::array<QPoint, 2>{QPoint(values[0], values[1]), QPoint(values[2], values[3])};
}

QImage ReadImage(const QByteArray& bytes, const char* format) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  // The reader is held to the named format rather than guessing the format from the bytes.
  reader.setDecideFormatFromContent(false);
  return reader.read();
}

}  // namespace

bool PictureFile::Decode(const QByteArray& bytes, PictureFile& out) {
  PictureFile file;
  file.markers = ReadTrailer(bytes);
  const QByteArray body = file.markers ? bytes.left(bytes.size() - kTrailerSize) : bytes;
  QImage image = ReadImage(body, "jpeg");
  if (!image.isNull()) {
    image = image.convertToFormat(QImage::Format_RGB888);
    image.setDotsPerMeterX(100);
    image.setDotsPerMeterY(100);
  } else if (body.startsWith("BM")) {
    // This is tried only when the JPEG read fails and the body begins with "BM"; out is left
    // untouched when both reads fail.
    image = ReadImage(body, "bmp");
  }
  if (image.isNull()) return false;
  file.picture = image;
  out = std::move(file);
  return true;
}

bool PictureFile::Load(const QString& path, PictureFile& out) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPictureBytes) return false;
  return Decode(file.readAll(), out);
}

QString PictureFile::Suffix() const {
  const int depth = picture.depth();
  // For example, a 1-bit or 16-bit picture is kept as a bitmap.
  return depth == 8 || depth == 24 || depth == 32 ? QStringLiteral("jpg") : QStringLiteral("bmp");
}

QByteArray PictureFile::Encode() const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (Suffix() == QStringLiteral("jpg")) {
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(80);
    // An 8-bit picture with a palette is written as what it shows.
    const QImage shown = picture.format() == QImage::Format_Indexed8 && !picture.isGrayscale()
                             ? picture.convertToFormat(QImage::Format_RGB888)
                             : picture;
    // An empty result is the failure signal that Write checks.
    if (!writer.write(shown)) return {};
  } else {
    QImageWriter writer(&buffer, "bmp");
    if (!writer.write(picture)) return {};
  }
  if (markers) {
    ByteWriter trailer;
    trailer.Bytes(std::string_view("QVKT", 4));
    trailer.I32(1);
    for (const QPoint& point : *markers) {
      trailer.I32(point.x());
      trailer.I32(point.y());
    }
    // The 4 tag bytes, 4 version bytes and 16 marker bytes make the 24 that ReadTrailer expects.
    bytes.append(reinterpret_cast<const char*>(trailer.Data().data()),
                 static_cast<qsizetype>(trailer.Data().size()));
  }
  return bytes;
}

PictureFiles::PictureFiles(QString folder)
    : m_folder(folder.isEmpty() ? DefaultFolder() : std::move(folder)) {}

QString PictureFiles::DefaultFolder() {
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return base.isEmpty() ? suite::UsableTempFolder() + QStringLiteral("/tolmar-report-pictures")
                        : base + QStringLiteral("/tolmar/report-pictures");
}

QString PictureFiles::Write(const PictureFile& picture) {
  const QByteArray bytes = picture.Encode();
  if (bytes.isEmpty()) return {};
  const QString path =
      WriteUniqueFile(m_folder, QStringLiteral("HL"), u'.' + picture.Suffix(),
                      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                               static_cast<size_t>(bytes.size())));
  if (!path.isEmpty()) m_made.insert(path);
  return path;
}

void PictureFiles::DeleteUnnamed(const QSet<QString>& named) {
  // Unnamed recorded files are removed from disk and forgotten even if the removal fails; named
  // ones stay recorded for a later pass.
  for (auto it = m_made.begin(); it != m_made.end();) {
    if (named.contains(*it)) {
      ++it;
      continue;
    }
    QFile::remove(*it);
    it = m_made.erase(it);
  }
}

void PictureFiles::ReportStored(const QStringList& namedByReport) {
  // This replaces the earlier set, so a later ReportClosed spares only what the latest stored
  // report names.
  m_storedNames = QSet<QString>(namedByReport.begin(), namedByReport.end());
  DeleteUnnamed(m_storedNames);
}

void PictureFiles::ReportClosed() { DeleteUnnamed(m_storedNames); }

}  // namespace tolmar::reporter
