/*
 * Duplicates selected single-image cells by reading each image's file again and giving the copy
 * the source's display state, then tags every copy with the number of the call that made it. Each
 * copy gets its own cell right after its source. DeleteDuplicates removes every single-image cell
 * whose image carries a nonzero run number.
 */
#include "viewer/DuplicateRun.h"

#include <QFile>

#include "dicom/ByteWriter.h"
#include "viewer/CPictoriumDoc.h"

namespace tolmar::viewer {
namespace {

// Run numbers start at 1, so 0 stays free for images that are not copies; DeleteDuplicates skips
// images with 0.
int g_lastRun = 0;

// The state record is written from the source and read into the fresh image; if the write fails,
// the copy keeps the defaults it was loaded with.
std::unique_ptr<DicomImage> ReadAgain(CPictoriumDoc& doc, const DicomImage& source) {
  LoadedFile loaded = LoadImageFile(source.Path(), doc.SopClasses(), doc.ImageSettingsInUse());
  if (!loaded.image) return nullptr;
  ByteWriter state;
  source.WriteStateRecord(state);
  if (!state.Failed()) loaded.image->ReadStateRecord(state.Data());
  return std::move(loaded.image);
}

}  // namespace

int DuplicateSelectedImages(CPictoriumDoc& doc) {
  const int run = ++g_lastRun;
  int made = 0;
  for (int i = 0; i < doc.CellCount(); ++i) {
    DisplayCell& cell = doc.Cell(i);
    if (cell.ImageCount() != 1 || !cell.IsSelected(0)) continue;
    auto copy = ReadAgain(doc, cell.Image(0));
    if (!copy) continue;
    copy->MarkDuplicate(run);
    auto twin = std::make_unique<DisplayCell>(std::move(copy));
    doc.InsertCell(i + 1, std::move(twin));
    // Without this step the loop would reach the new twin at i + 1, find it selected and copy it
    // again.
    ++i;  // the twin is not a source of this run
    ++made;
  }
  if (made > 0) doc.UpdateAllViews(UpdateHint::Refresh);
  return made;
}

int DeleteDuplicates(CPictoriumDoc& doc) {
  int deleted = 0;
  // Walks from the end, so removing a cell never shifts the cells that are still to be visited.
  for (int i = doc.CellCount() - 1; i >= 0; --i) {
    DisplayCell& cell = doc.Cell(i);
    if (cell.ImageCount() != 1 || cell.Image(0).DuplicateRun() == 0) continue;
    doc.RemoveCell(i);
    ++deleted;
  }
  if (deleted > 0) doc.UpdateAllViews(UpdateHint::Refresh);
  return deleted;
}

}  // namespace tolmar::viewer
