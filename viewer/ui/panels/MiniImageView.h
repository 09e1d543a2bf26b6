#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>

namespace tolmar::viewer {

class MainFrame;
class ThumbnailMaker;

// The thumbnail bar (CMiniImageView): every cell of the document in the
// automatic grid, starting with the first cell, each image drawn as its
// thumbnail over the background colour (made off the user-interface thread,
// see ThumbnailMaker; a grey box stands in until it is there). A press makes
// the cell and image current with the view's selection rules, a double-click
// brings the current cell into the view, the wheel scrolls the view.
class MiniImageView : public QWidget {
  Q_OBJECT
 public:
  explicit MiniImageView(MainFrame& frame, QWidget* parent = nullptr);
  ~MiniImageView() override;

  ThumbnailMaker& Maker() { return *m_maker; }
  QSize sizeHint() const override { return m_hint; }
  void SetSizeHint(QSize size) { m_hint = size; }
  // The cell and image under a point; false when there is none.
  bool HitTest(const QPoint& point, int& cellIndex, int& imageIndex) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  QRect CellRect(int index) const;
  // Repaints at most every kRepaintMs: cells arrive in bursts while a series
  // loads, and each repaint would take the user-interface thread from the loader.
  void ScheduleRepaint();
  static constexpr int kRepaintMs = 100;
  QTimer m_repaint;

  MainFrame& m_frame;
  std::unique_ptr<ThumbnailMaker> m_maker;
  QSize m_hint{160, 160};
};

}  // namespace tolmar::viewer
