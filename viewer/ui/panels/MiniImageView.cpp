/*
 * Draws every cell of the document in a miniature grid, with one thumbnail per image and frames
 * marking the current and participating images. Thumbnails come from a ThumbnailMaker that calls
 * back when new ones are ready; those callbacks and view changes both go through ScheduleRepaint,
 * which coalesces them into one update per timer interval. Clicks select, a double click brings
 * the current image into view and the wheel scrolls. Each of these then asks every view to
 * refresh.
 */
#include "viewer/ui/panels/MiniImageView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "annotation/AnnotationStyle.h"
#include "image/DisplaySettings.h"
#include "viewer/GridGeometry.h"
#include "viewer/panels/ThumbnailMaker.h"
#include "viewer/ui/MainFrame.h"
#include "viewer/ui/PictoriumView.h"

namespace tolmar::viewer {
namespace {

// Thumbnails come in a few square sizes: the grid changes with every cell that
// arrives, and a thumbnail made for one size is drawn into cells of nearby
// sizes rather than made again.
int ThumbnailSide(const QSize& cell) {
  // Doubles from 32 until it reaches the larger cell side, capped at 256. For example, a 100x70
  // cell goes 32, 64, 128, so it gets 128; a 300-pixel cell gets 256; anything up to 32 gets 32.
  const int wanted = std::max(cell.width(), cell.height());
  int side = 32;
  while (side < wanted && side < 256) side *= 2;
  return side;
}

// The largest square centred in `rect`.
QRect CentredSquare(const QRect& rect) {
  // For example, a 100x60 rectangle at the origin gives a 60-pixel square at (20, 0).
  const int side = std::min(rect.width(), rect.height());
  return QRect(rect.left() + (rect.width() - side) / 2, rect.top() + (rect.height() - side) / 2,
               side, side);
}

}  // namespace

MiniImageView::MiniImageView(MainFrame& frame, QWidget* parent) : QWidget(parent), m_frame(frame) {
  setObjectName(QStringLiteral("MiniImageView"));
  // paintEvent fills the whole widget first, so Qt need not erase it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(40, 40);
  m_repaint.setSingleShot(true);
  m_repaint.setInterval(kRepaintMs);
  // qOverload picks update() out of QWidget's overloaded update functions.
  connect(&m_repaint, &QTimer::timeout, this, qOverload<>(&QWidget::update));
  m_maker = std::make_unique<ThumbnailMaker>([this] { ScheduleRepaint(); });
  connect(&m_frame.View(), &PictoriumView::Changed, this, &MiniImageView::ScheduleRepaint);
}

void MiniImageView::ScheduleRepaint() {
  // A running timer is not restarted, so a steady stream of requests still repaints once per
  // interval rather than never.
  if (!m_repaint.isActive()) m_repaint.start();
}

MiniImageView::~MiniImageView() = default;

QRect MiniImageView::CellRect(int index) const {
  const int count = m_frame.Model().Document().CellCount();
  // The grid is recomputed from the current size and cell count on every call, so it follows
  // resizes and added cells.
  const GridSize grid = ShowAllGrid(width(), height(), count);
  return SlotRectangle(rect(), grid, index);
}

bool MiniImageView::HitTest(const QPoint& point, int& cellIndex, int& imageIndex) const {
  CPictoriumDoc& doc = m_frame.Model().Document();
  for (int i = 0; i < doc.CellCount(); ++i) {
    const QRect cellRect = CellRect(i);
    if (!cellRect.contains(point)) continue;
    const int image = doc.Cell(i).ImageAt(point, cellRect);
    // The first cell containing the point decides the result; the outputs are left untouched
    // whenever false is returned.
    if (image < 0) return false;
    cellIndex = i;
    imageIndex = image;
    return true;
  }
  return false;
}

void MiniImageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor background = ColourFromColorRef(CurrentDisplaySettings().background);
  painter.fillRect(rect(), background);
  PictoriumViewModel& model = m_frame.Model();
  CPictoriumDoc& doc = model.Document();
  const DicomImage* current = model.CurrentImage();
  const bool numbers = CurrentDisplaySettings().showImageNumber;
  std::vector<const DicomImage*> live;
  for (int i = 0; i < doc.CellCount(); ++i) {
    DisplayCell& cell = doc.Cell(i);
    const QRect cellRect = CellRect(i);
    for (int j = 0; j < cell.ImageCount(); ++j) {
      DicomImage& image = cell.Image(j);
      // Collected before the size check, so images too small to draw are still listed.
      live.push_back(&image);
      const QRect imageRect = cell.ImageRectangle(j, cellRect).adjusted(1, 1, -1, -1);
      // Images shrunk below 2 pixels after the 1-pixel inset are skipped.
      if (imageRect.width() < 2 || imageRect.height() < 2) continue;
      const int side = ThumbnailSide(imageRect.size());
      const QImage thumbnail = m_maker->Thumbnail(image, QSize(side, side), background);
      if (thumbnail.isNull()) {
        // Placeholder shown until the maker has a thumbnail for this image.
        painter.fillRect(imageRect.adjusted(1, 1, -1, -1), QColor(48, 48, 48));
      } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(CentredSquare(imageRect), thumbnail);
      }
      // The current image is framed in red, and other images for which TakesPart is true are
      // framed in yellow.
      if (&image == current || model.TakesPart(cell, j)) {
        painter.setPen(&image == current ? QColor(Qt::red) : QColor(Qt::yellow));
        painter.drawRect(imageRect.adjusted(0, 0, -1, -1));
      }
    }
    if (numbers) {
      painter.setPen(Qt::white);
      // Cell numbers start at 1.
      painter.drawText(cellRect.adjusted(3, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop,
                       QString::number(i + 1));
    }
  }
  // Handed over after the whole document has been walked, so the list covers every image present
  // at paint time.
  m_maker->Retain(live);
}

void MiniImageView::mousePressEvent(QMouseEvent* event) {
  int cellIndex = -1, imageIndex = -1;
  if (!HitTest(event->position().toPoint(), cellIndex, imageIndex)) return;
  PictoriumViewModel& model = m_frame.Model();
  const auto modifiers = event->modifiers();
  // Only the Shift and Control bits are passed on; other modifiers are masked out.
  model.ClickSelect(cellIndex, imageIndex, modifiers & (Qt::ShiftModifier | Qt::ControlModifier));
  model.Document().UpdateAllViews(UpdateHint::Refresh);
  m_frame.View().update();
  update();
}

void MiniImageView::mouseDoubleClickEvent(QMouseEvent*) {
  // Update hint 5: the view brings the current cell into view.
  PictoriumViewModel& model = m_frame.Model();
  // Works on the current image, not on the point clicked.
  model.BringIntoView(model.CurrentIndex(), false);
  model.Document().UpdateAllViews(UpdateHint::Refresh);
  m_frame.View().update();
}

void MiniImageView::wheelEvent(QWheelEvent* event) {
  // 120 units make one wheel notch; a smaller delta divides to 0 and is ignored.
  const int steps = event->angleDelta().y() / 120;
  if (steps == 0) return;
  // Negated, so for example a delta of 240 scrolls by -2 lines.
  m_frame.Model().ScrollLines(-steps);
  m_frame.Model().Document().UpdateAllViews(UpdateHint::Refresh);
  m_frame.View().update();
}

}  // namespace tolmar::viewer
