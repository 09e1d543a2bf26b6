/*
 * Reads a film job laid out as consecutive records, each a 32-bit type and a 32-bit length ahead
 * of its contents. After a leading busy word come a folder text, a study block of fixed size and
 * an image list of cells, then two zero words. ByteReader hands out the bytes in order and reports
 * false on a short read. Each record's type and length are therefore checked before its contents
 * are taken, and the first failure returns false with the reason and the byte position.
 */
#include "FilmJobReader.h"

#include "dicom/ByteReader.h"

namespace pellicor {
namespace {

constexpr uint32_t kFolderRecord = 0x05050004;
constexpr uint32_t kStudyRecord = 0x05050002;
constexpr uint32_t kImageListRecord = 0x05050006;
constexpr uint32_t kStudyBlockSize = 1412;
constexpr uint32_t kCellRecordSize = 16;

// Always false, so a caller can set the reason and return in one step.
bool Fail(QString& reason, const QString& why, size_t at) {
  reason = QStringLiteral("%1 at byte %2").arg(why).arg(at);
  return false;
}

}  // namespace

bool ReadFilmJob(std::span<const uint8_t> bytes, FilmJobRecord& job, QString& reason) {
  tolmar::ByteReader r(bytes);
  uint32_t busy = 0, type = 0, length = 0;
  if (!r.U32(busy) || !r.U32(type) || type != kFolderRecord || !r.U32(length) ||
      length > r.Remaining())
    return Fail(reason, QStringLiteral("no folder record"), r.Position());
  std::vector<uint8_t> folder;
  r.Bytes(length, folder);
  job.folderText = QByteArray(reinterpret_cast<const char*>(folder.data()),
                              static_cast<qsizetype>(folder.size()));
  if (!r.U32(type) || type != kStudyRecord || !r.U32(length) || length != kStudyBlockSize ||
      !r.Bytes(length, job.studyBlock))
    return Fail(reason, QStringLiteral("no study record"), r.Position());
  uint32_t count = 0;
  if (!r.U32(type) || type != kImageListRecord || !r.U32(length) ||
      length > r.Remaining() || !r.U32(count))
    return Fail(reason, QStringLiteral("no image list record"), r.Position());
  // The list length counts from the cell count on: step back four bytes from the position after
  // the count, then forward length bytes. The check that follows needs 20 bytes per cell, so a
  // length of 104 allows at most 5 cells.
  const size_t listEnd = r.Position() - 4 + length;
  // Every cell takes at least its record and image count.
  if (count > length / (kCellRecordSize + 4))
    return Fail(reason, QStringLiteral("more cells than the list can hold"), r.Position());
  job.cells.clear();
  job.cells.reserve(count);
  for (uint32_t c = 0; c < count; ++c) {
    uint32_t version = 0, recordLength = 0, images = 0;
    int32_t rows = 0, columns = 0;
    // Each image needs at least its two 4-byte lengths, so a count above an eighth of the
    // remaining bytes cannot fit and is refused before any allocation.
    if (!r.U32(version) || !r.U32(recordLength) || !r.I32(rows) ||
        !r.I32(columns) || !r.U32(images) || images > r.Remaining() / 8)
      return Fail(reason, QStringLiteral("cell %1 is damaged").arg(c + 1), r.Position());
    JobCell cell;
    cell.rows = rows;
    cell.columns = columns;
    for (uint32_t i = 0; i < images; ++i) {
      JobImage image;
      uint32_t pathLength = 0, stateLength = 0;
      if (!r.U32(pathLength) || pathLength > kMaxPathLength ||
          !r.Bytes(pathLength, image.path) || !r.U32(stateLength) ||
          !r.Bytes(stateLength, image.state))
        return Fail(reason, QStringLiteral("image %1 of cell %2 is damaged").arg(i + 1).arg(c + 1),
                    r.Position());
      cell.images.push_back(std::move(image));
    }
    job.cells.push_back(std::move(cell));
  }
  // Refuses a list whose declared length disagrees with the bytes its cells actually took.
  if (r.Position() != listEnd)
    return Fail(reason, QStringLiteral("the image list length does not match its cells"),
                r.Position());
  uint32_t end1 = 1, end2 = 1;
  // The end record is two zero words; bytes after them are not examined.
  if (!r.U32(end1) || !r.U32(end2) || end1 != 0 || end2 != 0)
    return Fail(reason, QStringLiteral("no end record"), r.Position());
  return true;
}

}  // namespace pellicor
