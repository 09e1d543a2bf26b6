/*
 * Runs multiplanar reconstruction as a participant of the view model, registered for the object's
 * whole life. Start checks and sorts the document's cells, keeps the slices as serial numbers,
 * centres the lines and builds both planes. Slices and Reference turn those serials back into live
 * images on each use, so each rebuild works on whatever slices remain. Left-button presses and
 * drags move the lines and rebuild the affected planes. Other view operations are replayed on the
 * planes, and a transform rebuilds them.
 */
#include "viewer/mpr/Reconstruction.h"

#include <algorithm>
#include <unordered_map>

#include "image/CellPainter.h"
#include "viewer/mpr/PlaneBuilder.h"

namespace tolmar::viewer {

Reconstruction::Reconstruction(PictoriumViewModel& view) : m_view(view) {
  m_view.AddParticipant(this);
}

Reconstruction::~Reconstruction() { m_view.RemoveParticipant(this); }

bool Reconstruction::CanStart() {
  return m_mode == ReconstructionMode::Off && m_view.Document().CellCount() > 0 &&
         m_view.CurrentImage() != nullptr && !m_view.Document().LoaderRunning();
}

Reconstruction::StartOutcome Reconstruction::Start() {
  if (m_mode != ReconstructionMode::Off || m_view.Document().CellCount() == 0 ||
      !m_view.CurrentImage())
    return StartOutcome::Busy;
  // Cells still arriving would change the stack under the check.
  if (m_view.Document().LoaderRunning()) return StartOutcome::Busy;
  auto& cells = m_view.Document().Cells();
  m_lastCheck = CheckStack(cells);
  // Refused leaves the reason in m_lastCheck for LastCheck().
  if (m_lastCheck != StackCheck::Ok) return StartOutcome::Refused;
  DicomImage* current = m_view.CurrentImage();
  SortBySliceLocation(cells);
  m_slices.clear();
  // The serials are in ascending slice location, the order GatherPlane expects.
  for (const auto& cell : cells) m_slices.push_back(cell->Image(0).Serial());
  // The sort moved the cells, so the cell holding the image that was current before is found by
  // address and made current again.
  for (int i = 0; i < m_view.Document().CellCount(); ++i) {
    if (&m_view.Document().Cell(i).Image(0) == current) m_view.MakeCurrent(i);
  }
  // The setting is read only here; changes take effect at the next start.
  m_quick = m_quickSetting;
  m_mode = ReconstructionMode::Beside;
  m_lines.Reset(current->Columns(), current->Rows());
  m_drag = DragZone::None;
  m_view.SetLayout(1, 1);
  m_view.BringIntoView(m_view.CurrentIndex(), false);
  Rebuild(0);
  m_view.NotifyChanged();
  return StartOutcome::Started;
}

bool Reconstruction::End() {
  if (!Active()) return false;
  m_mode = ReconstructionMode::Off;
  m_drag = DragZone::None;
  m_slices.clear();
  for (auto& plane : m_planes) plane.reset();
  m_view.NotifyChanged();
  return true;
}

void Reconstruction::ToggleMode() {
  if (!Active()) return;
  m_mode =
      m_mode == ReconstructionMode::Beside ? ReconstructionMode::Below : ReconstructionMode::Beside;
  m_view.NotifyChanged();
}

std::vector<const DicomImage*> Reconstruction::Slices() {
  // Maps the serial of every image in every cell, so a slice found in any cell still counts;
  // serials no longer present are skipped, and the location order of m_slices is kept.
  std::unordered_map<uint64_t, const DicomImage*> live;
  for (auto& cell : m_view.Document().Cells()) {
    for (int i = 0; i < cell->ImageCount(); ++i) live[cell->Image(i).Serial()] = &cell->Image(i);
  }
  std::vector<const DicomImage*> slices;
  for (const uint64_t serial : m_slices) {
    if (auto it = live.find(serial); it != live.end()) slices.push_back(it->second);
  }
  return slices;
}

DicomImage* Reconstruction::Reference() {
  if (!Active()) return nullptr;
  DicomImage* current = m_view.CurrentImage();
  // Otherwise the first live slice is used, which is the lowest location left.
  if (current && std::find(m_slices.begin(), m_slices.end(), current->Serial()) != m_slices.end())
    return current;
  const auto slices = Slices();
  return slices.empty() ? nullptr : const_cast<DicomImage*>(slices.front());
}

void Reconstruction::Rebuild(int which) {
  if (!Active()) return;
  DicomImage* reference = Reference();
  const std::vector<const DicomImage*> slices = Slices();
  for (int number = 1; number <= 2; ++number) {
    if (which != 0 && which != number) continue;
    auto& plane = m_planes[static_cast<size_t>(number - 1)];
    // The old plane goes first, so a plane that fails to build stays null rather than showing a
    // stale cut.
    plane.reset();
    if (!reference) continue;
    PlaneSamples samples;
    const LineSegment segment = m_lines.Line(number, reference->Columns(), reference->Rows());
    if (GatherPlane(*reference, slices, segment, m_quick, samples))
      plane = MakePlaneImage(*reference, std::move(samples), number == 2);
  }
}

std::optional<CellPlacement> Reconstruction::ReferencePlacement() {
  DicomImage* reference = Reference();
  if (!reference) return std::nullopt;
  CPictoriumDoc& doc = m_view.Document();
  for (int i = 0; i < doc.CellCount(); ++i) {
    DisplayCell& cell = doc.Cell(i);
    const int index = cell.IndexOf(reference);
    if (index < 0) continue;
    const QRect cellRect = m_view.CellRectangle(i);
    if (cellRect.isEmpty()) return std::nullopt;
    const QRect rect = cell.ImageRectangle(index, cellRect);
    // QRect's right() and bottom() are inclusive, so 1 is added to pass edges one past the last
    // pixel.
    return PlaceImage(*reference, {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1});
  }
  return std::nullopt;
}

DragZone Reconstruction::ZoneAt(const QPoint& viewPoint) {
  DicomImage* reference = Reference();
  const auto placement = ReferencePlacement();
  if (!reference || !placement) return DragZone::None;
  return m_lines.ZoneAt(viewPoint, *placement, reference->Columns(), reference->Rows());
}

bool Reconstruction::OnPress(MouseButton button, const QPoint& point) {
  // The left button takes the lines; the others keep their window and pan roles.
  if (!Active() || button != MouseButton::Left) return false;
  const DragZone zone = ZoneAt(point);
  const auto placement = ReferencePlacement();
  if (zone == DragZone::None || !placement) return false;
  m_drag = zone;
  // The press point in image coordinates, against which the first move is measured.
  m_previous = placement->ToImage(point.x(), point.y());
  return true;
}

void Reconstruction::OnDrag(const QPoint& point) {
  const auto placement = ReferencePlacement();
  if (m_drag == DragZone::None || !placement) return;
  const QPointF at = placement->ToImage(point.x(), point.y());
  // The crossing before the drag, compared afterwards to see whether a band drag moved it.
  const QPoint centre = m_lines.Centre();
  m_lines.Drag(m_drag, at, m_previous);
  // A band moves by whole pixels: the part of a small move that did not move
  // it yet counts with the next one.
  const bool band = m_drag == DragZone::Line1Band || m_drag == DragZone::Line2Band;
  if (!band || m_lines.Centre() != centre) m_previous = at;
  // Only the planes PlanesAfterDrag names for the zone are rebuilt.
  Rebuild(PlanesAfterDrag(m_drag));
}

void Reconstruction::OnRelease(const QPoint&) { m_drag = DragZone::None; }

void Reconstruction::OnOperation(int code, const OperationArgument& argument, int secondCode,
                                 const OperationArgument& second) {
  if (!Active()) return;
  if (code == operation::kTransform) {
    // The slices turned: the crossing goes back inside them when it fell out.
    if (DicomImage* reference = Reference()) {
      const QPoint c = m_lines.Centre();
      // A crossing outside the turned slice's columns or rows resets the lines; one still inside
      // keeps its place.
      if (c.x() < 0 || c.y() < 0 || c.x() >= reference->Columns() || c.y() >= reference->Rows())
        m_lines.Reset(reference->Columns(), reference->Rows());
    }
    Rebuild(0);
    return;
  }
  // Filters are not passed on to the planes.
  if (code == operation::kFilter) return;
  for (auto& plane : m_planes) {
    if (!plane) continue;
    // Each plane runs on its own copies of the arguments, so both planes start from the same
    // input.
    OperationArgument a = argument;
    RunImageOperation(*plane, code, a);
    if (secondCode != 0) {
      OperationArgument b = second;
      RunImageOperation(*plane, secondCode, b);
    }
  }
}

}  // namespace tolmar::viewer
