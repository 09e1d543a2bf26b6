#pragma once

#include <QRect>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "viewer/PictoriumViewModel.h"
#include "viewer/mpr/CuttingLines.h"
#include "viewer/mpr/PanelGeometry.h"
#include "viewer/mpr/SliceStack.h"

namespace tolmar::viewer {

// Multiplanar reconstruction in the view: the slices of one series, sorted
// by location, cut along two lines drawn on the slice shown; the two planes
// under the lines are rebuilt whenever a line, the crossing point, or the
// slices' orientation change, and follow the window, zoom and pan of the
// slice. The slices are kept by their serial numbers, so cells that go or
// arrive meanwhile never leave a dangling slice.
class Reconstruction : public ViewParticipant {
 public:
  explicit Reconstruction(PictoriumViewModel& view);
  ~Reconstruction() override;
  Reconstruction(const Reconstruction&) = delete;
  Reconstruction& operator=(const Reconstruction&) = delete;

  // Settings "QuickMPR": one plane row per slice rather than rows spread by
  // slice location. Taken at the next start.
  void SetQuick(bool quick) { m_quickSetting = quick; }

  enum class StartOutcome { Started, Refused, Busy };
  // 32924: with cells and a current image, in mode Off, and no loader adding
  // cells (Busy otherwise); Refused (message 355) when the cells fail the
  // check. Started: the cells sorted by slice location, mode Beside, the
  // lines centred on the current image with their last angles, one cell a
  // screen, both planes built.
  bool CanStart();
  StartOutcome Start();
  // 32926.
  bool End();
  // 32929: between Beside and Below.
  void ToggleMode();
  ReconstructionMode Mode() const { return m_mode; }
  bool Active() const { return m_mode != ReconstructionMode::Off; }
  StackCheck LastCheck() const { return m_lastCheck; }

  // View message 1034: plane 1, plane 2, or both (0).
  void Rebuild(int which);
  // Null when the plane could not be built (an empty segment, a colour slice).
  DicomImage* Plane(int number) { return m_planes[static_cast<size_t>(number - 1)].get(); }
  CuttingLines& Lines() { return m_lines; }
  // The slice the lines are drawn on: the current image when it is one of
  // the slices, else the first slice still there; null when none is.
  DicomImage* Reference();
  // The slices still there, in location order.
  std::vector<const DicomImage*> Slices();
  PanelLayout Layout(const QRect& client) const { return LayoutPanels(m_mode, client); }
  // Where the reference is painted and how its pixels map there; nothing
  // when it is not on the screen.
  std::optional<CellPlacement> ReferencePlacement();
  DragZone ZoneAt(const QPoint& viewPoint);
  DragZone Dragging() const { return m_drag; }

  // ViewParticipant.
  bool OnPress(MouseButton button, const QPoint& point) override;
  void OnDrag(const QPoint& point) override;
  void OnRelease(const QPoint& point) override;
  void OnOperation(int code, const OperationArgument& argument, int secondCode,
                   const OperationArgument& second) override;

 private:
  PictoriumViewModel& m_view;
  ReconstructionMode m_mode = ReconstructionMode::Off;
  bool m_quickSetting = true;
  bool m_quick = true;
  StackCheck m_lastCheck = StackCheck::Ok;
  std::vector<uint64_t> m_slices;
  std::array<std::unique_ptr<DicomImage>, 2> m_planes;
  CuttingLines m_lines;
  DragZone m_drag = DragZone::None;
  QPointF m_previous;
};

}  // namespace tolmar::viewer
