#pragma once

#include <QWidget>
#include <optional>

#include "viewer/PictoriumViewModel.h"

namespace tolmar::viewer {

// What the view paints besides its cells (the reconstruction's panels and
// cutting lines); it may keep part of the client area for itself.
class ViewDecoration {
 public:
  virtual ~ViewDecoration() = default;
  // The part of the client area the cells are laid out in.
  virtual QRect CellArea(const QRect& client) { return client; }
  // Painted after the cells.
  virtual void Paint(QPainter& painter, const QRect& client, bool fullQuality) = 0;
  // The cursor over a point; nothing for the view's own.
  virtual std::optional<Qt::CursorShape> CursorAt(const QPoint& /*point*/) { return std::nullopt; }
};

// The main image area: paints the visible cells of the view model and turns
// mouse and keyboard input into its commands. Painting while the user drags is
// quick; the idle pass afterwards repaints at full quality.
class PictoriumView : public QWidget {
  Q_OBJECT
 public:
  PictoriumView(PictoriumViewModel& model, QWidget* parent = nullptr);

  PictoriumViewModel& Model() { return m_model; }
  // The idle full-quality repaint (command 32918).
  void RepaintFullQuality();
  // Borrowed; null for none.
  void SetDecoration(ViewDecoration* decoration);

 signals:
  void ReadoutChanged(int row, int column, int value);
  void ContextMenuWanted(const QPoint& globalPosition, bool onDrawingObject);
  void FullScreenToggled();
  void Changed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ModelChanged();
  void SyncCellArea();

  PictoriumViewModel& m_model;
  bool m_fullQuality = true;
  bool m_idlePending = false;
  bool m_firstImageReported = false;
  ViewDecoration* m_decoration = nullptr;
};

}  // namespace tolmar::viewer
