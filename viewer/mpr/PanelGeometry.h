#pragma once

#include <QRect>
#include <vector>

namespace tolmar::viewer {

// Reconstruction display modes of the view.
enum class ReconstructionMode : int {
  Off = 0,
  Beside = 1,  // the slice on the left, the two planes stacked on the right
  Below = 2,   // the slice on top, the two planes side by side below
};

// Where the slice and the two planes go in the view's client area, and the
// 4-pixel gaps between them (drawn as raised separators).
struct PanelLayout {
  QRect slice;
  QRect plane1;
  QRect plane2;
  std::vector<QRect> gaps;
};
PanelLayout LayoutPanels(ReconstructionMode mode, const QRect& client);

}  // namespace tolmar::viewer
