/*
 * Routes mouse events on an annotated image to a DrawTool. Each screen point is mapped into image
 * pixels through the placement PlaceImage gives for the image's rectangle, and the tool's answer
 * says whether to repaint. The tool is replaced whenever the shape changes and holds the text
 * prompt and the selection. Selected and DeleteSelected check that selection against the image's
 * DrawObjList before using it, while the static helpers work on the list alone.
 */
#include "viewer/ViewDrawing.h"

#include <cmath>

#include "annotation/DrawObjList.h"
#include "image/CellPainter.h"

namespace tolmar::viewer {

void ViewDrawing::SetShape(int shape) {
  // A number below 0 or above ClipRect's value falls back to Select.
  const auto drawShape = shape >= 0 && shape <= static_cast<int>(DrawShape::ClipRect)
                             ? static_cast<DrawShape>(shape)
                             : DrawShape::Select;
  // Choosing the shape already in use keeps the tool, and with it any selection or shape in
  // progress.
  if (m_tool && m_tool->Shape() == drawShape) return;
  m_tool = std::make_unique<DrawTool>(drawShape);
  // A new tool gets the stored prompt, so a prompt set earlier survives shape changes.
  m_tool->askText = m_prompt;
}

// m_tool is never null: it starts as a Select tool and SetShape only replaces it.
int ViewDrawing::Shape() const { return static_cast<int>(m_tool->Shape()); }

void ViewDrawing::SetTextPrompt(std::function<bool(std::string&)> prompt) {
  m_prompt = std::move(prompt);
  m_tool->askText = m_prompt;
}

bool ViewDrawing::ToImagePoint(const DicomImage& image, const QRect& imageRect,
                               const QPoint& point, QPoint& imagePoint, DrawContext& context) {
  // QRect's right and bottom are inclusive, so one is added to each: a 512-wide rectangle at left
  // 0 has right 511 and becomes 0 to 512.
  const auto placement = PlaceImage(
      image, ImageRect{imageRect.left(), imageRect.top(), imageRect.right() + 1,
                       imageRect.bottom() + 1});
  // Without a placement the point cannot be mapped; imagePoint and context stay untouched and the
  // event is ignored.
  if (!placement) return false;
  const QPointF p = placement->ToImage(point.x(), point.y());
  // floor rather than truncation, so a point at x = -0.5 maps to pixel -1 instead of 0.
  imagePoint = QPoint(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
  context.imageToCell = placement->ImageToCell();
  return true;
}

bool ViewDrawing::Press(DicomImage& image, const QRect& imageRect, const QPoint& point) {
  QPoint p;
  DrawContext context;
  if (!ToImagePoint(image, imageRect, point, p, context)) return false;
  // Only the press passes the context with the image-to-cell mapping; the other tool calls take
  // the image point alone.
  return m_tool->ButtonDown(image, p, context);
}

bool ViewDrawing::Move(DicomImage& image, const QRect& imageRect, const QPoint& point) {
  QPoint p;
  DrawContext context;
  if (!ToImagePoint(image, imageRect, point, p, context)) return false;
  return m_tool->MouseMove(image, p);
}

bool ViewDrawing::Release(DicomImage& image, const QRect& imageRect, const QPoint& point) {
  QPoint p;
  DrawContext context;
  if (!ToImagePoint(image, imageRect, point, p, context)) return false;
  return m_tool->ButtonUp(image, p);
}

bool ViewDrawing::DoubleClick(DicomImage& image, const QRect& imageRect, const QPoint& point) {
  QPoint p;
  DrawContext context;
  if (!ToImagePoint(image, imageRect, point, p, context)) return false;
  return m_tool->DoubleClick(image, p);
}

CDrawObj* ViewDrawing::Selected(DicomImage& image) const {
  CDrawObj* selected = m_tool->Selected();
  if (!selected) return nullptr;
  DrawObjList* list = DrawObjList::Find(image);
  // The tool's selection is returned only while the image's list still holds that object.
  return list && list->Contains(selected) ? selected : nullptr;
}

bool ViewDrawing::DeleteSelected(DicomImage& image) {
  CDrawObj* selected = Selected(image);
  if (!selected) return false;
  // The tool is deselected before the removal, so it no longer refers to the object the list
  // removes.
  m_tool->Deselect();
  DrawObjList& list = DrawObjList::Of(image);
  list.Remove(selected);
  list.SetModified(true);
  return true;
}

void ViewDrawing::Deselect() { m_tool->Deselect(); }

bool ViewDrawing::HasObjects(DicomImage& image) {
  const DrawObjList* list = DrawObjList::Find(image);
  return list && list->Size() > 0;
}

bool ViewDrawing::ObjectAt(DicomImage& image, const QRect& imageRect, const QPoint& point) {
  return ObjectUnder(image, imageRect, point) != nullptr;
}

CDrawObj* ViewDrawing::ObjectUnder(DicomImage& image, const QRect& imageRect,
                                   const QPoint& point) {
  DrawObjList* list = DrawObjList::Find(image);
  if (!list || list->Size() == 0) return nullptr;
  QPoint p;
  DrawContext context;
  // The list is checked first, so an image without objects needs no placement.
  return ToImagePoint(image, imageRect, point, p, context) ? list->TopmostAt(p) : nullptr;
}

bool ViewDrawing::DeleteAll(DicomImage& image) {
  DrawObjList* list = DrawObjList::Find(image);
  // False when there is nothing to clear, so the modified flag is set only when objects are really
  // removed.
  if (!list || list->Size() == 0) return false;
  list->Clear();
  list->SetModified(true);
  return true;
}

}  // namespace tolmar::viewer
