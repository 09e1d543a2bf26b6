#include "viewer/mpr/CuttingLines.h"

#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace tolmar::viewer {
namespace {

// pi / 2, the angle a line takes when it is dragged straight above or below the centre.
constexpr double kHalfPi = 1.5707963267948966;

struct Box {
  double left, top, right, bottom;
};

Box Normalised(double x0, double y0, double x1, double y1) {
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

// Truncates toward zero; a value a rounding error away from a whole number is
// that number (tan(pi / 2) is finite, tan(pi / 4) a shade below 1, and a
// vertical or diagonal line must not lose a pixel to that).
double Truncated(double value) {
  const double whole = std::round(value);
  // Example: 99.9999999 is within 1e-6 of 100 and gives 100, while 99.6 truncates to 99.
  return std::abs(value - whole) < 1e-6 ? whole : std::trunc(value);
}

// Rounds half away from zero.
int RoundAway(double value) {
  // Example: 2.5 gives 3 and -2.5 gives -3, so equal moves up and down shift the centre equally.
  return static_cast<int>(value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5));
}

// A band of `reach` pixels each side of the segment a..b, as a quadrilateral.
QPolygonF Band(QPointF a, QPointF b, double reach) {
  const QPointF along = b - a;
  const double length = std::hypot(along.x(), along.y());
  if (length == 0) return {};
  // The unit normal of the segment scaled by `reach`; a segment of zero length has no normal, so
  // its band is empty and contains no point.
  const QPointF across(-along.y() / length * reach, along.x() / length * reach);
  return QPolygonF({a + across, b + across, b - across, a - across});
}

bool Near(QPointF point, QPointF handle, double reach) {
  // A square of side 2 * reach around the handle, not a circle.
  return std::abs(point.x() - handle.x()) <= reach && std::abs(point.y() - handle.y()) <= reach;
}

}  // namespace

LineSegment CuttingSegment(QPointF centre, double angle, int width, int height) {
  LineSegment segment;
  if (width <= 0 || height <= 0 || !std::isfinite(angle)) return segment;
  // Indices of the last column and row; the boxes use these, not the size.
  const double w = width - 1;
  const double h = height - 1;
  const double cx = centre.x();
  const double cy = centre.y();
  const double t = std::tan(angle);
  // The slice itself bounds the segment too: a line that passes beside it
  // gives nothing rather than points outside the frame.
  std::vector<Box> boxes{{0, 0, w, h}};
  // The line meets x = 0 at y = cy - t * cx and x = w at y = cy + t * (w - cx); a near-vertical
  // line skips this box, whose values would be huge, and relies on the row box.
  if (std::abs(t) < 100000) {
    boxes.push_back(Normalised(0, Truncated(cy - t * cx), w, Truncated(cy + t * (w - cx))));
  }
  // The line meets y = 0 at x = cx - cy / t and y = h at x = cx + (h - cy) / t; a horizontal line
  // never meets those rows.
  if (t != 0) {
    boxes.push_back(Normalised(Truncated(cx - cy / t), 0, Truncated(cx + (h - cy) / t), h));
  }
  // Example: a 101 by 101 slice, centre (50, 50), slope 0.5: the column box spans y 25 .. 75, the
  // row box x -50 .. 150, and the intersection with the frame gives x 0 .. 100, y 25 .. 75.
  Box box = boxes.front();
  for (const Box& other : boxes) {
    box = {std::max(box.left, other.left), std::max(box.top, other.top),
           std::min(box.right, other.right), std::min(box.bottom, other.bottom)};
  }
  if (box.left > box.right || box.top > box.bottom) return segment;
  const int left = static_cast<int>(box.left);
  const int right = static_cast<int>(box.right);
  const int top = static_cast<int>(box.top);
  const int bottom = static_cast<int>(box.bottom);
  // With y down, a slope of 0 or more falls left to right, so the example runs from (0, 25) to
  // (100, 75).
  segment.start = t >= 0 ? QPoint(left, top) : QPoint(left, bottom);
  segment.end = t >= 0 ? QPoint(right, bottom) : QPoint(right, top);
  segment.empty = false;
  return segment;
}

// Example: (0, 0) to (4, 2) gives (0, 0), (1, 1), (2, 1), (3, 2), (4, 2); the error starts at half
// the longer span, so the minor steps are centred.
std::vector<QPoint> WalkLine(QPoint a, QPoint b) {
  const int dx = std::abs(b.x() - a.x());
  const int dy = std::abs(b.y() - a.y());
  const int sx = b.x() >= a.x() ? 1 : -1;
  const int sy = b.y() >= a.y() ? 1 : -1;
  const bool alongX = dx >= dy;
  const int longer = alongX ? dx : dy;
  const int shorter = alongX ? dy : dx;
  std::vector<QPoint> points;
  points.reserve(static_cast<size_t>(longer) + 1);
  int x = a.x();
  int y = a.y();
  int error = longer / 2;
  for (int i = 0; i <= longer; ++i) {
    points.emplace_back(x, y);
    error -= shorter;
    // With no minor span (a straight or one-point line) the error could reach zero and step
    // sideways; the `shorter != 0` test forbids that.
    if (error <= 0 && shorter != 0) {
      (alongX ? y : x) += alongX ? sy : sx;
      error += longer;
    }
    (alongX ? x : y) += alongX ? sx : sy;
  }
  return points;
}

Qt::CursorShape CursorOf(DragZone zone) {
  switch (zone) {
    case DragZone::Line1Start:
    case DragZone::Line1End:
      return Qt::SizeFDiagCursor;
    case DragZone::Line2End:
      return Qt::SizeBDiagCursor;
    case DragZone::Centre:
      return Qt::SizeAllCursor;
    case DragZone::Line1Band:
      return Qt::SizeVerCursor;
    case DragZone::Line2Band:
      return Qt::SizeHorCursor;
    case DragZone::None:
      break;
  }
  return Qt::ArrowCursor;
}

int PlanesAfterDrag(DragZone zone) {
  switch (zone) {
    case DragZone::Line1Start:
    case DragZone::Line1End:
    case DragZone::Line1Band:
      return 1;
    case DragZone::Line2End:
    case DragZone::Line2Band:
      return 2;
    default:
      // The centre and None both give 0, which rebuilds both planes.
      return 0;
  }
}

LineSegment CuttingLines::Line(int line, int width, int height) const {
  return CuttingSegment(m_centre, Angle(line), width, height);
}

DragZone CuttingLines::ZoneAt(QPointF cellPoint, const CellPlacement& placement, int width,
                              int height) const {
  const LineSegment one = Line(1, width, height);
  const LineSegment two = Line(2, width, height);
  // Segments are in slice pixels; handles are compared after mapping into the cell, so the reaches
  // are screen pixels whatever the zoom.
  auto onCell = [&placement](QPoint image) { return placement.ToCell(image.x(), image.y()); };
  // The centre lies on both lines, so it is tested first to stay reachable; ends come before
  // bands, so a press at an end that is also inside a band takes the end.
  if (Near(cellPoint, onCell(m_centre), kHandleReach)) return DragZone::Centre;
  if (!one.empty) {
    if (Near(cellPoint, onCell(one.start), kHandleReach)) return DragZone::Line1Start;
    if (Near(cellPoint, onCell(one.end), kHandleReach)) return DragZone::Line1End;
  }
  if (!two.empty && (Near(cellPoint, onCell(two.start), kHandleReach) ||
                     Near(cellPoint, onCell(two.end), kHandleReach)))
    return DragZone::Line2End;
  if (!one.empty && Band(onCell(one.start), onCell(one.end), kBandReach)
                        .containsPoint(cellPoint, Qt::OddEvenFill))
    return DragZone::Line1Band;
  if (!two.empty && Band(onCell(two.start), onCell(two.end), kBandReach)
                        .containsPoint(cellPoint, Qt::OddEvenFill))
    return DragZone::Line2Band;
  return DragZone::None;
}

void CuttingLines::Drag(DragZone zone, QPointF point, QPointF previous) {
  const double dx = point.x() - m_centre.x();
  const double dy = point.y() - m_centre.y();
  auto angleTowards = [&](double current) {
    // atan returns -pi / 2 .. pi / 2, so a point on either side of the centre gives the same line.
    // Example: centre (50, 50), point (60, 40) gives -pi / 4.
    if (dx == 0 && dy == 0) return current;  // dropped on the centre: no direction
    if (dx == 0) return kHalfPi;
    return std::atan(dy / dx);
  };
  switch (zone) {
    case DragZone::Line1Start:
    case DragZone::Line1End:
      m_angle1 = angleTowards(m_angle1);
      break;
    case DragZone::Line2End:
      m_angle2 = angleTowards(m_angle2);
      break;
    case DragZone::Centre:
      // The centre stays on whole pixels.
      m_centre = QPoint(RoundAway(point.x()), RoundAway(point.y()));
      break;
    case DragZone::Line1Band: {
      // Line 1 moves up or down; the crossing stays on line 2.
      const double step = point.y() - previous.y();
      const double slope = std::tan(m_angle2);
      const int across = std::abs(slope) < 1e-9 ? 0 : RoundAway(step / slope);
      m_centre += QPoint(across, RoundAway(step));
      break;
    }
    case DragZone::Line2Band: {
      // Line 2 moves sideways; the crossing stays on line 1.
      const double step = point.x() - previous.x();
      const double rise = std::tan(m_angle1) * step;
      m_centre += QPoint(RoundAway(step), std::abs(rise) > 1000 ? 0 : RoundAway(rise));
      break;
    }
    case DragZone::None:
      break;
  }
}

}  // namespace tolmar::viewer
