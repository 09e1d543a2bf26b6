/*
 * Paints the view model's visible cells and turns the widget's mouse and key events into
 * view-model calls. Each paint draws every shown image into an off-screen picture, then copies it
 * to the screen in one step. A model change drops the view to quick painting and emits Changed. A
 * quick paint arms one short timer that calls RepaintFullQuality, so a burst of changes ends in a
 * single full-quality pass. That pass is skipped while a mouse button is held, and the release
 * handler runs it instead.
 */
#include "viewer/ui/PictoriumView.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "viewer/CellPaint.h"
#include "viewer/ui/StartTiming.h"

namespace tolmar::viewer {
namespace {

// Wait after a quick paint before the full-quality pass; m_idlePending keeps only one such timer
// armed at a time.
constexpr int kIdleDelayMs = 30;
// Repaint interval while any shown image is still reading frames.
constexpr int kFramesArrivingRepaintMs = 200;

// Buttons other than left, right and middle give nullopt, so press and release handlers ignore
// them.
std::optional<MouseButton> ButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return MouseButton::Left;
    case Qt::RightButton:
      return MouseButton::Right;
    case Qt::MiddleButton:
      return MouseButton::Middle;
    default:
      return std::nullopt;
  }
}

}  // namespace

PictoriumView::PictoriumView(PictoriumViewModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(64, 64);
  // Every model change goes through ModelChanged, so quick painting and the Changed signal follow
  // any edit the model reports.
  m_model.SetChangedCallback([this] { ModelChanged(); });
}

// The next paint is quick and schedules the idle full-quality pass; update() only queues the
// paint, so several changes in one event burst paint once.
void PictoriumView::ModelChanged() {
  m_fullQuality = false;
  update();
  emit Changed();
}

// The flag is cleared first so a later quick paint can arm a new timer. While a button is held the
// view stays at quick quality, and the mouse release calls this again. repaint() paints at once,
// unlike update().
void PictoriumView::RepaintFullQuality() {
  m_idlePending = false;
  if (m_model.ButtonHeld()) return;
  m_fullQuality = true;
  repaint();
}

void PictoriumView::paintEvent(QPaintEvent*) {
  // One off-screen picture copied in one step, so the cells never flicker.
  QImage canvas(size(), QImage::Format_RGB32);
  canvas.fill(Qt::black);
  bool framesArriving = false;
  {
    QPainter painter(&canvas);
    CPictoriumDoc& doc = m_model.Document();
    const DicomImage* current = m_model.CurrentImage();
    // The page is clipped to the cell count: with FirstShown 8, PageSize 4 and 10 cells, last is
    // 10, so only cells 8 and 9 are painted.
    const int last = std::min(doc.CellCount(), m_model.FirstShown() + m_model.PageSize());
    for (int i = m_model.FirstShown(); i < last; ++i) {
      const QRect cellRect = m_model.CellRectangle(i);
      // Cells the model lays out with no area are not painted.
      if (cellRect.isEmpty()) continue;
      DisplayCell& cell = doc.Cell(i);
      for (int j = 0; j < cell.ImageCount(); ++j) {
        if (cell.Image(j).ReadingState() == FrameReading::Reading) framesArriving = true;
        ImagePaintOptions options;
        options.fullQuality = m_fullQuality;
        // The current image's border wins over selection: an image that is both current and taking
        // part gets Active.
        options.border = &cell.Image(j) == current    ? ImageBorder::Active
                         : m_model.TakesPart(cell, j) ? ImageBorder::Selected
                                                      : ImageBorder::Other;
        PaintImage(painter, cell.Image(j), cell.ImageRectangle(j, cellRect), options);
      }
    }
  }
  QPainter screen(this);
  screen.drawImage(0, 0, canvas);
  // The timing is reported once, on the first paint that has any cell, even if that paint is a
  // quick one.
  if (!m_firstImageReported && m_model.Document().CellCount() > 0) {
    m_firstImageReported = true;
    ReportTiming("first-image-ms");
  }
  // A clip on the screen still being read shows its frame counter growing.
  if (framesArriving) QTimer::singleShot(kFramesArrivingRepaintMs, this, qOverload<>(&QWidget::update));
  // Only quick paints arm the idle timer. After a full-quality paint m_fullQuality stays true
  // until the next model change, so repaints from resizing or arriving frames stay at full
  // quality.
  if (!m_fullQuality && !m_idlePending) {
    // Idle: once the events of a burst (a drag, cells arriving) have been handled.
    m_idlePending = true;
    QTimer::singleShot(kIdleDelayMs, this, &PictoriumView::RepaintFullQuality);
  }
}

void PictoriumView::resizeEvent(QResizeEvent*) {
  // The model recomputes its cell rectangles from the new client rectangle before the queued paint
  // uses them.
  m_model.SetClientRect(rect());
  update();
}

void PictoriumView::mousePressEvent(QMouseEvent* event) {
  const auto button = ButtonOf(event->button());
  if (!button) return;
  const auto modifiers = event->modifiers();
  // Shift and Ctrl are passed as separate flags; other modifiers are dropped.
  m_model.MousePress(*button, event->position().toPoint(), modifiers & Qt::ShiftModifier,
                     modifiers & Qt::ControlModifier);
}

void PictoriumView::mouseMoveEvent(QMouseEvent* event) {
  m_model.MouseMove(event->position().toPoint(), event->modifiers() & Qt::ControlModifier);
  const PixelReadout& readout = m_model.Document().Readout();
  // The readout is emitted on every move, whether or not the document's values changed.
  emit ReadoutChanged(readout.row, readout.column, readout.value);
}

void PictoriumView::mouseReleaseEvent(QMouseEvent* event) {
  const auto button = ButtonOf(event->button());
  if (!button) return;
  // Release goes to the model first, and the full-quality repaint follows, because the idle pass
  // was held back during the drag.
  const auto result = m_model.MouseRelease(*button, event->position().toPoint(),
                                           event->modifiers() & Qt::ControlModifier);
  if (result.openContextMenu)
    emit ContextMenuWanted(event->globalPosition().toPoint(), result.onDrawingObject);
  RepaintFullQuality();
}

void PictoriumView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_model.DoubleClick(event->position().toPoint());
}

// Left and Up both step back, Right and Down both step forward. Keys with no case here go to the
// base handler unhandled.
void PictoriumView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageUp:
      m_model.Navigate(Navigation::PreviousScreen);
      break;
    case Qt::Key_PageDown:
      m_model.Navigate(Navigation::NextScreen);
      break;
    case Qt::Key_Home:
      m_model.Navigate(Navigation::First);
      break;
    case Qt::Key_End:
      m_model.Navigate(Navigation::Last);
      break;
    case Qt::Key_Left:
    case Qt::Key_Up:
      m_model.Navigate(Navigation::Previous);
      break;
    case Qt::Key_Right:
    case Qt::Key_Down:
      m_model.Navigate(Navigation::Next);
      break;
    case Qt::Key_Escape:
      emit FullScreenToggled();
      break;
    case Qt::Key_Delete:
      // Ctrl+Del deletes images (a menu shortcut); Del alone the selected drawing object.
      if (event->modifiers() & Qt::ControlModifier) {
        // Returning before the switch ends keeps Ctrl+Del from also deleting the selected drawing
        // object.
        QWidget::keyPressEvent(event);
        return;
      }
      m_model.DeleteSelectedObject();
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
}

}  // namespace tolmar::viewer
