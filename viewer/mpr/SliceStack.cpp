/*
 * Checks that the document's cells form one stack of matching single slices and orders them by
 * slice location. Start runs CheckStack before SortBySliceLocation, which reads Image(0) of each
 * cell.
 */
#include "viewer/mpr/SliceStack.h"

#include <set>

namespace tolmar::viewer {

StackCheck CheckStack(const std::vector<std::unique_ptr<DisplayCell>>& cells) {
  if (cells.size() < 2) return StackCheck::TooFew;
  for (const auto& cell : cells) {
    if (cell->ImageCount() != 1) return StackCheck::NotSingleImages;
  }
  const DicomImage& first = cells.front()->Image(0);
  const GeometryKeys& a = first.Geometry();
  std::set<int> numbers;
  std::set<double> locations;
  for (const auto& cell : cells) {
    const DicomImage& image = cell->Image(0);
    const GeometryKeys& b = image.Geometry();
    if (b.seriesNumber != a.seriesNumber || b.rowSpacing != a.rowSpacing ||
        b.columnSpacing != a.columnSpacing || b.sliceThickness != a.sliceThickness ||
        image.Rows() != first.Rows() || image.Columns() != first.Columns() ||
        image.BitsAllocated() != first.BitsAllocated() ||
        image.BytesPerPixel() != first.BytesPerPixel() || image.Type() != first.Type())
      return StackCheck::Mixed;
    // insert(...).second is false for a value seen before, so the first repeated image number or
    // location returns Repeated.
    if (!numbers.insert(b.instanceNumber).second || !locations.insert(b.sliceLocation).second)
      return StackCheck::Repeated;
  }
  return StackCheck::Ok;
}

void SortBySliceLocation(std::vector<std::unique_ptr<DisplayCell>>& cells) {
  std::vector<std::unique_ptr<DisplayCell>> sorted;
  sorted.reserve(cells.size());
  // Each pass moves out the smallest location, ties going to the earliest, so locations 5, 2, 5
  // become 2, 5, 5 with equals in their old order; the cost grows quadratically with the cell
  // count.
  while (!cells.empty()) {
    size_t smallest = 0;
    for (size_t i = 1; i < cells.size(); ++i) {
      if (cells[i]->Image(0).Geometry().sliceLocation <
          cells[smallest]->Image(0).Geometry().sliceLocation)
        smallest = i;
    }
    sorted.push_back(std::move(cells[smallest]));
    cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(smallest));
  }
  cells = std::move(sorted);
}

}  // namespace tolmar::viewer
