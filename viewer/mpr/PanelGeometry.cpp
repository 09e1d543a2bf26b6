/*
 * Divides the client rectangle into the slice panel and two plane panels, keeping 4-pixel gaps
 * between them; Off gives the whole area to the slice, Beside stacks the planes on the right and
 * Below puts them side by side at the bottom.
 */
#include "viewer/mpr/PanelGeometry.h"

#include <algorithm>

namespace tolmar::viewer {
namespace {

// A rectangle from its edges (right and bottom exclusive), never negative in size.
QRect Edges(int left, int top, int right, int bottom) {
  return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

}  // namespace

PanelLayout LayoutPanels(ReconstructionMode mode, const QRect& client) {
  PanelLayout layout;
  const int l = client.left();
  const int t = client.top();
  const int r = client.left() + client.width();
  const int b = client.top() + client.height();
  switch (mode) {
    case ReconstructionMode::Off:
      layout.slice = client;
      break;
    case ReconstructionMode::Beside: {
      // Example: a 1000 by 600 client gives s = min(498, 298) = 298; the slice spans x 0 .. 698,
      // the planes x 702 .. 1000 at y 0 .. 298 and 302 .. 600, and the gaps fill what is left.
      const int s = std::max(0, std::min((r - l - 4) / 2, (b - t - 4) / 2));
      const int h = std::max(0, (b - t - 4) / 2);
      layout.slice = Edges(l, t, r - s - 4, b);
      layout.plane1 = Edges(r - s, t, r, t + h);
      layout.plane2 = Edges(r - s, b - h, r, b);
      layout.gaps = {Edges(r - s - 4, t, r - s, b), Edges(r - s, t + h, r, b - h)};
      break;
    }
    case ReconstructionMode::Below: {
      const int w = std::max(0, (r - l - 4) / 2);
      // Each plane is half the width less the gap, but no taller than it is wide.
      const int h = std::max(0, std::min((b - t - 4) / 2, w));
      layout.slice = Edges(l, t, r, b - h - 4);
      layout.plane1 = Edges(l, b - h, l + w, b);
      layout.plane2 = Edges(r - w, b - h, r, b);
      layout.gaps = {Edges(l, b - h - 4, r, b - h), Edges(l + w, b - h, r - w, b)};
      break;
    }
  }
  return layout;
}

}  // namespace tolmar::viewer
