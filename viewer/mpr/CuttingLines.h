#pragma once

#include <QPoint>
#include <QPointF>
#include <Qt>
#include <vector>

#include "image/CellPlacement.h"

namespace tolmar::viewer {

// The part of a line that crosses an image; empty when the line misses it.
struct LineSegment {
  QPoint start;
  QPoint end;
  bool empty = true;
};

// The line through `centre` at `angle` (radians, from the x axis, y down)
// across the image's pixels 0 .. width - 1 and 0 .. height - 1: where it
// meets the left and right columns and, unless it is horizontal, the top and
// bottom rows; the bounding boxes of both meet in the segment, which runs
// from the box's left edge to its right edge, from the top for a slope of 0
// or more and from the bottom otherwise. Fractions are truncated toward zero.
// The last column and row are the image's own, so a walk along the segment
// never reads past the frame.
LineSegment CuttingSegment(QPointF centre, double angle, int width, int height);

// The points of the integer line from `a` to `b`, both ends included: the
// longer axis steps by one each time, the other when the error term drops to
// zero or below.
std::vector<QPoint> WalkLine(QPoint a, QPoint b);

// What a press on the slice takes hold of.
enum class DragZone : int {
  None = 0,
  Line1Start = 1,
  Line1End = 2,
  Line2End = 3,  // either end of the second line
  Centre = 5,
  Line1Band = 6,
  Line2Band = 7,
};
Qt::CursorShape CursorOf(DragZone zone);

// Which planes a change needs rebuilt: 1, 2, or 0 for both.
int PlanesAfterDrag(DragZone zone);

// The two cutting lines of the reconstruction, in pixels of the slice they
// are drawn on: their crossing point and their angles.
class CuttingLines {
 public:
  static constexpr double kHandleReach = 5;  // screen pixels each side of a handle
  static constexpr double kBandReach = 4;    // screen pixels each side of a line

  QPoint Centre() const { return m_centre; }
  double Angle(int line) const { return line == 1 ? m_angle1 : m_angle2; }
  void SetCentre(QPoint centre) { m_centre = centre; }
  void SetAngle(int line, double angle) { (line == 1 ? m_angle1 : m_angle2) = angle; }
  // The centre goes to the middle of a slice of this size; the angles stay.
  void Reset(int width, int height) { m_centre = QPoint(width / 2, height / 2); }
  LineSegment Line(int line, int width, int height) const;

  // The zone under a point of the cell the slice is painted in: the squares
  // around the centre, the ends of line 1 and the ends of line 2, in that
  // order, then the band of line 1 and the band of line 2.
  DragZone ZoneAt(QPointF cellPoint, const CellPlacement& placement, int width, int height) const;
  // One movement of a drag, in slice pixels (with the previous point). A
  // point on the centre, or straight above it, never divides by zero: the
  // angle stays or becomes vertical; a band moved along a horizontal line
  // keeps the crossing's other coordinate.
  void Drag(DragZone zone, QPointF point, QPointF previous);

 private:
  QPoint m_centre;
  double m_angle1 = 0;
  double m_angle2 = 1.5707963267948966;
};

}  // namespace tolmar::viewer
