/*
 * Serialises the document's selected cells in the layout the film program reads from its swap
 * area. BuildFilmJob writes the busy flag, the folder and study records, and the image list
 * header, whose length and count are placeholders. It then appends one CellRecord for each cell
 * whose first image is selected, patches the header and adds the end record, stopping early at the
 * list limit or the capacity. FilmSwapName picks the name of the area.
 */
#include "viewer/film/FilmHandOver.h"

#include "dicom/ByteWriter.h"
#include "suite/Gb18030.h"
#include "suite/SharedMemory.h"
#include "viewer/CPictoriumDoc.h"

namespace tolmar::viewer {
namespace {

// Each image entry is length-prefixed twice, first for its path bytes and then for the state
// record that DicomImage writes.
std::vector<uint8_t> CellRecord(const DisplayCell& cell) {
  ByteWriter w;
  w.U32(film::kCellRecordVersion);
  w.U32(film::kCellRecordLength);
  w.I32(cell.GridRows());
  w.I32(cell.GridColumns());
  w.U32(static_cast<uint32_t>(cell.ImageCount()));
  for (int i = 0; i < cell.ImageCount(); ++i) {
    const DicomImage& image = cell.Image(i);
    w.U32(static_cast<uint32_t>(image.Path().size()));
    w.Bytes(std::span(reinterpret_cast<const uint8_t*>(image.Path().data()), image.Path().size()));
    ByteWriter state;
    image.WriteStateRecord(state);
    w.U32(static_cast<uint32_t>(state.Size()));
    w.Bytes(state.Data());
  }
  return w.Take();
}

}  // namespace

FilmJob BuildFilmJob(CPictoriumDoc& doc, size_t capacity) {
  FilmJob job;
  // A swap area larger than the usual buffer still gets at most kBufferSize bytes.
  capacity = std::min(capacity, film::kBufferSize);
  const QByteArray folder = suite::ToGb18030(doc.FolderText());
  ByteWriter w;
  w.U32(1);  // busy flag
  w.U32(film::kFolderRecord);
  w.U32(static_cast<uint32_t>(folder.size()));
  w.Bytes(std::span(reinterpret_cast<const uint8_t*>(folder.constData()),
                    static_cast<size_t>(folder.size())));
  w.U32(film::kStudyRecord);
  w.U32(static_cast<uint32_t>(doc.StudyBlock().size()));
  w.Bytes(doc.StudyBlock());
  // The record's start is kept so that its length at +4 and its cell count at +8 can be patched
  // once the cells are known.
  const size_t listStart = w.Size();
  w.U32(film::kImageListRecord);
  w.U32(0);  // length, patched below
  w.U32(0);  // cell count, patched below
  for (auto& cell : doc.Cells()) {
    // Cells wanted are counted before any fit is checked, so Cut() still reports the shortfall
    // when the header alone is too large.
    if (cell->ImageCount() > 0 && cell->IsSelected(0)) ++job.cellsWanted;
  }
  // When even the header and end record do not fit, the bytes stay empty while cellsWanted is
  // kept.
  if (w.Size() + film::kEndRecordSize > capacity) return job;
  for (auto& cell : doc.Cells()) {
    if (cell->ImageCount() == 0 || !cell->IsSelected(0)) continue;
    // The limit is checked before a cell is added, so the cell that crosses it is the last one
    // written.
    if (w.Size() - listStart >= film::kImageListLimit) break;
    const std::vector<uint8_t> record = CellRecord(*cell);
    // A cell too large ends the list; later, smaller cells are not tried.
    if (w.Size() + record.size() + film::kEndRecordSize > capacity) break;
    w.Bytes(record);
    ++job.cellsWritten;
  }
  // The length counts what follows the type and length fields; with no cells written it is 4, the
  // count field alone.
  w.PatchU32(listStart + 4, static_cast<uint32_t>(w.Size() - listStart - 8));
  w.PatchU32(listStart + 8, static_cast<uint32_t>(job.cellsWritten));
  w.U32(0);
  w.U32(0);
  job.bytes = w.Take();
  return job;
}

QString FilmSwapName() {
  const QString name = qEnvironmentVariable("TOLMAR_FILM_SWAP_NAME");
  return name.isEmpty() ? suite::SharedMemory::kFilmSwapName : name;
}

}  // namespace tolmar::viewer
