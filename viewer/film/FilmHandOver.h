#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tolmar::viewer {

class CPictoriumDoc;

// The film hand-over: a buffer of at most 163840 bytes copied to the start of
// the film program's swap area "QV_KT_MFSwapFile". All integers are 32-bit
// little endian:
//   busy flag (1), folder record (0x05050004, n, n bytes of the document's
//   folder text), study record (0x05050002, 1412, the study information
//   block), image list record (0x05050006, length after these 8 bytes, cell
//   count, then per cell whose first image is selected: the cell's state
//   record (1, 12, grid rows, grid columns), its image count, and per image
//   the length and bytes of its source path and of its state record),
//   end record (0, 0).
namespace film {
inline constexpr size_t kBufferSize = 0x28000;
inline constexpr uint32_t kFolderRecord = 0x05050004;
inline constexpr uint32_t kStudyRecord = 0x05050002;
inline constexpr uint32_t kImageListRecord = 0x05050006;
// Cells are added while the image list record is shorter than this.
inline constexpr size_t kImageListLimit = 163640;
inline constexpr size_t kEndRecordSize = 8;
inline constexpr uint32_t kCellRecordVersion = 1;
inline constexpr uint32_t kCellRecordLength = 12;
}  // namespace film

struct FilmJob {
  std::vector<uint8_t> bytes;  // the used part of the buffer, busy flag included
  int cellsWanted = 0;         // cells whose first image is selected
  int cellsWritten = 0;
  bool Cut() const { return cellsWritten < cellsWanted; }
};

// Builds the hand-over of the document's selected cells in a buffer of
// `capacity` bytes (the swap area may be smaller than the usual buffer).
// Cells are written in document order while the image list record stays
// below its limit, the cell crossing it being the last; a cell that would not
// fit together with the end record ends the list. Empty bytes when not even
// the records around the list fit.
FilmJob BuildFilmJob(CPictoriumDoc& doc, size_t capacity = film::kBufferSize);

// The swap area's name: "QV_KT_MFSwapFile", or the name in the environment
// variable TOLMAR_FILM_SWAP_NAME (tests give each run its own).
QString FilmSwapName();

}  // namespace tolmar::viewer
