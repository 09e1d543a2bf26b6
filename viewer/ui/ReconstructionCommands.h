#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "viewer/mpr/Reconstruction.h"
#include "viewer/ui/PictoriumView.h"

class QAction;
class QMenu;

namespace tolmar::suite {
class ProfileStore;
class StringTable;
}  // namespace tolmar::suite

namespace tolmar::viewer {

class MainFrame;

// The main frame's reconstruction: 32924 start (message 355 when the cells do
// not make a stack), 32926 end, 32929 the display mode, 32970 the coronal and
// sagittal stacks of a clip; a start runs the frame's 32925, which hides the
// thumbnail bar. It paints
// the two planes beside or below the slice and the cutting lines over it, and
// gives the cursor of the drag zone under the mouse. Every action carries its
// command number as object name.
class ReconstructionCommands : public QObject, public ViewDecoration {
 public:
  ReconstructionCommands(MainFrame& frame, suite::ProfileStore* profile,
                         const suite::StringTable& strings);
  ~ReconstructionCommands() override;

  Reconstruction& Model() { return *m_reconstruction; }
  // 32924; shows message 355 when refused.
  void StartReconstruction();
  // 32970 on the current image; the stacks are handed to the loader.
  void ReconstructFrames();

  // ViewDecoration.
  QRect CellArea(const QRect& client) override;
  void Paint(QPainter& painter, const QRect& client, bool fullQuality) override;
  std::optional<Qt::CursorShape> CursorAt(const QPoint& point) override;

 private:
  QAction* Add(QMenu* menu, int id, std::function<void()> run);
  void PaintCuttingLines(QPainter& painter);

  MainFrame& m_frame;
  suite::ProfileStore* m_profile;
  const suite::StringTable& m_strings;
  std::unique_ptr<Reconstruction> m_reconstruction;
};

}  // namespace tolmar::viewer
