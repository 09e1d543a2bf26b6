#pragma once

#include <memory>
#include <vector>

#include "viewer/DisplayCell.h"

namespace tolmar::viewer {

// Why the cells cannot be reconstructed; anything but Ok is message 355.
enum class StackCheck {
  Ok,
  TooFew,           // fewer than two cells
  NotSingleImages,  // a cell holds more or fewer than one image
  Mixed,            // series, spacing, thickness, size or pixel kind differ
  Repeated,         // two images share an image number or a slice location
};

// The start check of the reconstruction: at least two cells, one image each,
// the same series number, row and column spacing and slice thickness (exact
// comparison), and the same rows, columns, bits allocated and samples per
// pixel, so that every slice can be read at the same points; no two images
// with the same image number or slice location.
StackCheck CheckStack(const std::vector<std::unique_ptr<DisplayCell>>& cells);

// Orders the cells by slice location, ascending: the smallest remaining cell
// is taken each time (the first of equals).
void SortBySliceLocation(std::vector<std::unique_ptr<DisplayCell>>& cells);

}  // namespace tolmar::viewer
