/*
 * Adds the reconstruction menu to the main frame and installs itself as the view's decoration,
 * which the destructor removes again. Each menu action runs its command and then updates the view.
 * The menu's enabled and checked states are refreshed from the Reconstruction model each time the
 * menu opens. While a reconstruction is active, the view's cells are limited to the slice area.
 * The two plane panels, the raised gaps between areas and the red cutting lines with their handles
 * are painted after the cells.
 */
#include "viewer/ui/ReconstructionCommands.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>

#include "suite/ProfileStore.h"
#include "suite/StringTable.h"
#include "viewer/CellPaint.h"
#include "viewer/mpr/FrameStacks.h"
#include "viewer/ui/MainFrame.h"

namespace tolmar::viewer {
namespace {

// String-table id of the warning shown when a start is refused.
constexpr int kRefusedMessage = 355;
// Command number of the frame's action that hides the thumbnail bar, looked up by object name.
constexpr int kHideThumbnails = 32925;

// With no profile, quick mode is on. Otherwise Settings/QuickMPR defaults to 1, and any non-zero
// value means quick.
bool ReadQuick(suite::ProfileStore* profile) {
  return !profile ||
         profile->GetProfileInt(QStringLiteral("Settings"), QStringLiteral("QuickMPR"), 1) != 0;
}

// A 4-pixel gap drawn raised: highlight above and left, shadow below and right.
void PaintGap(QPainter& painter, const QRect& gap) {
  // An empty gap rectangle, as a layout without gaps gives, draws nothing.
  if (gap.isEmpty()) return;
  const QPalette palette = QApplication::palette();
  painter.fillRect(gap, palette.color(QPalette::Button));
  painter.setPen(palette.color(QPalette::Light));
  painter.drawLine(gap.topLeft(), gap.topRight());
  painter.drawLine(gap.topLeft(), gap.bottomLeft());
  painter.setPen(palette.color(QPalette::Dark));
  painter.drawLine(gap.bottomLeft(), gap.bottomRight());
  painter.drawLine(gap.topRight(), gap.bottomRight());
}

}  // namespace

ReconstructionCommands::ReconstructionCommands(MainFrame& frame, suite::ProfileStore* profile,
                                               const suite::StringTable& strings)
    : QObject(&frame), m_frame(frame), m_profile(profile), m_strings(strings) {
  // Created before the menu, because the action lambdas and the aboutToShow handler dereference
  // it.
  m_reconstruction = std::make_unique<Reconstruction>(frame.Model());
  QMenu* menu = frame.menuBar()->addMenu(QStringLiteral("重建"));
  QAction* start = Add(menu, 32924, [this] { StartReconstruction(); });
  QAction* end = Add(menu, 32926, [this] { m_reconstruction->End(); });
  QAction* mode = Add(menu, 32929, [this] { m_reconstruction->ToggleMode(); });
  mode->setCheckable(true);
  menu->addSeparator();
  QAction* frames = Add(menu, 32970, [this] { ReconstructFrames(); });
  // The states are recomputed each time the menu opens, so they follow the current image and the
  // reconstruction without extra signals.
  connect(menu, &QMenu::aboutToShow, this, [this, start, end, mode, frames] {
    Reconstruction& r = *m_reconstruction;
    start->setEnabled(r.CanStart());
    end->setEnabled(r.Active());
    mode->setEnabled(r.Active());
    mode->setChecked(r.Mode() == ReconstructionMode::Beside);
    DicomImage* image = m_frame.Model().CurrentImage();
    // The same test ReconstructFrames repeats: a grey image whose larger frame count is above 1.
    frames->setEnabled(image && image->Type() == PixelType::Grey &&
                       std::max(image->FrameCount(), image->NumberOfFrames()) > 1);
  });
  // From here on the view lays out its cells in CellArea and calls Paint and CursorAt.
  frame.View().SetDecoration(this);
}

ReconstructionCommands::~ReconstructionCommands() { m_frame.View().SetDecoration(nullptr); }

QAction* ReconstructionCommands::Add(QMenu* menu, int id, std::function<void()> run) {
  QAction* action = menu->addAction(m_strings.Text(id));
  // The command number as object name lets other code find the action with findChild, as this
  // class does for 32925.
  action->setObjectName(QString::number(id));
  connect(action, &QAction::triggered, this, [this, run = std::move(run)] {
    run();
    // Every command is followed by a view update, so panels and lines match the new state.
    m_frame.View().update();
  });
  return action;
}

void ReconstructionCommands::StartReconstruction() {
  // The profile is read on each start, so a changed QuickMPR setting applies to the next
  // reconstruction.
  m_reconstruction->SetQuick(ReadQuick(m_profile));
  switch (m_reconstruction->Start()) {
    case Reconstruction::StartOutcome::Refused:
      QMessageBox::warning(&m_frame, QString(), m_strings.Text(kRefusedMessage));
      return;
    case Reconstruction::StartOutcome::Busy:
      return;
    case Reconstruction::StartOutcome::Started:
      // The hide action is triggered rather than called directly. If the frame has no such action,
      // the thumbnail bar stays as it is.
      if (QAction* hide = m_frame.findChild<QAction*>(QString::number(kHideThumbnails)))
        hide->trigger();
      m_frame.View().update();
      return;
  }
}

void ReconstructionCommands::ReconstructFrames() {
  DicomImage* image = m_frame.Model().CurrentImage();
  // The guard repeats the menu's enable test, because this can be called without the menu.
  if (!image || image->Type() != PixelType::Grey ||
      std::max(image->FrameCount(), image->NumberOfFrames()) <= 1)
    return;
  // The wait cursor covers only the file writing and is restored before the loader gets the files.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TempFileSink sink;
  const FrameStackFiles stacks = WriteFrameStacks(*image, sink);
  QApplication::restoreOverrideCursor();
  QStringList files;
  // Coronal comes before sagittal. An empty name means that stack was not written and is skipped,
  // and with neither written nothing is handed over.
  for (const std::string* file : {&stacks.coronal, &stacks.sagittal}) {
    if (!file->empty()) files << QFile::decodeName(file->c_str());
  }
  if (!files.isEmpty()) m_frame.Model().Document().HandBatch(files);
}

QRect ReconstructionCommands::CellArea(const QRect& client) {
  // The view lays its cells out in the layout's slice rectangle.
  return m_reconstruction->Layout(client).slice;
}

void ReconstructionCommands::Paint(QPainter& painter, const QRect& client, bool fullQuality) {
  Reconstruction& r = *m_reconstruction;
  // Nothing is painted while no reconstruction is active.
  if (!r.Active()) return;
  const PanelLayout layout = r.Layout(client);
  for (const QRect& gap : layout.gaps) PaintGap(painter, gap);
  const QRect panels[] = {layout.plane1, layout.plane2};
  // Plane numbers are 1-based, matching Reconstruction::Plane; panels[0] belongs to plane 1.
  for (int number = 1; number <= 2; ++number) {
    const QRect& panel = panels[number - 1];
    // A panel is filled black even when it has no plane yet, so its area never shows stale pixels.
    painter.fillRect(panel, Qt::black);
    if (DicomImage* plane = r.Plane(number); plane && !panel.isEmpty()) {
      ImagePaintOptions options;
      options.fullQuality = fullQuality;
      PaintImage(painter, *plane, panel, options);
    }
  }
  PaintCuttingLines(painter);
}

void ReconstructionCommands::PaintCuttingLines(QPainter& painter) {
  Reconstruction& r = *m_reconstruction;
  DicomImage* reference = r.Reference();
  const auto placement = r.ReferencePlacement();
  if (!reference || !placement) return;
  // save/restore keeps the antialiasing, clip, pen and brush set here from reaching later
  // painting.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QRect destination(placement->destination.left, placement->destination.top,
                          placement->destination.Width(), placement->destination.Height());
  // Clipping to the reference image's destination keeps lines and handles from spilling onto the
  // panels.
  painter.setClipRect(destination);
  auto onCell = [&placement](QPoint p) { return placement->ToCell(p.x(), p.y()); };
  // The centre handle is always drawn. Each non-empty line adds its two ends, giving 1, 3 or 5
  // circles.
  std::vector<QPointF> handles{onCell(r.Lines().Centre())};
  painter.setPen(QPen(QColor(255, 0, 0), 2));
  for (int line = 1; line <= 2; ++line) {
    // Line ends are in reference pixel coordinates, bounded by its columns and rows, and onCell
    // maps them to the cell.
    const LineSegment segment = r.Lines().Line(line, reference->Columns(), reference->Rows());
    if (segment.empty) continue;
    painter.drawLine(onCell(segment.start), onCell(segment.end));
    handles.push_back(onCell(segment.start));
    handles.push_back(onCell(segment.end));
  }
  painter.setPen(QPen(Qt::white, 1));
  painter.setBrush(Qt::NoBrush);
  for (const QPointF& handle : handles) painter.drawEllipse(handle, 5, 5);
  painter.restore();
}

std::optional<Qt::CursorShape> ReconstructionCommands::CursorAt(const QPoint& point) {
  // Inactive, or outside any drag zone, the view keeps its own cursor.
  if (!m_reconstruction->Active()) return std::nullopt;
  const DragZone zone = m_reconstruction->ZoneAt(point);
  if (zone == DragZone::None) return std::nullopt;
  return CursorOf(zone);
}

}  // namespace tolmar::viewer
