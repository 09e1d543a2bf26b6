/*
 * Implements the base annotation object: a rectangle in image pixels, an optional attached note,
 * and the shared logic for handles, hit tests, moving, geometric transforms and two byte formats.
 * The record format (LoadHead/SaveHead, LoadRecord/SaveRecord) stores the head as type, top, left,
 * bottom, right. The archive format (Serialize/Deserialize) stores type, left, top, right, bottom,
 * a note flag and then the note. Drawing goes through a DrawContext whose transform maps image
 * pixels to cell pixels, and position changes go through MoveTo, which drags the note along and
 * marks the owner's list modified.
 */
#include "DrawObj.h"

#include <QPainter>
#include <algorithm>

#include "AnnotationStyle.h"
#include "dicom/ByteReader.h"
#include "dicom/ByteWriter.h"
#include "DrawObjList.h"
#include "DrawText.h"
#include "image/DicomImage.h"

namespace tolmar {

QPoint DrawContext::ToCell(QPoint p) const { return imageToCell.map(p); }

// Falls back to the untransformed point when the cell transform cannot be inverted, for example
// when it scales by zero.
QPoint DrawContext::ToImage(QPoint p) const {
  bool invertible = false;
  const QTransform inverse = imageToCell.inverted(&invertible);
  return invertible ? inverse.map(p) : p;
}

// Without a style in the context, the shared measure style is used.
const AnnotationStyle& DrawContext::Style() const { return style ? *style : MeasureStyle(); }

CDrawObj::CDrawObj(int32_t type) : m_type(type) {}

CDrawObj::CDrawObj(int32_t type, DicomImage* owner, const ImageRect& position)
    : m_type(type), m_position(position), m_owner(owner) {}

CDrawObj::~CDrawObj() = default;

// Uses the normalised rectangle, so the centre is the same whichever corner the position was
// dragged from; integer division rounds toward zero, e.g. left 0, right 5 gives x 2.
QPoint CDrawObj::Centre() const {
  const ImageRect r = m_position.Normalised();
  return {r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
}

void CDrawObj::SetOwner(DicomImage* owner) {
  m_owner = owner;
  if (m_note) m_note->SetOwner(owner);
}

// Handles run clockwise from the top-left: 1 to 3 along the top, 4 right middle, 5 to 7 along the
// bottom from right to left, 8 left middle; any other number yields the centre. The raw,
// unnormalised position is used, so handles follow the corners as dragged.
QPoint CDrawObj::GetHandle(int n) const {
  const ImageRect& r = m_position;
  const int cx = r.left + (r.right - r.left) / 2;
  const int cy = r.top + (r.bottom - r.top) / 2;
  switch (n) {
    case 1:
      return {r.left, r.top};
    case 2:
      return {cx, r.top};
    case 3:
      return {r.right, r.top};
    case 4:
      return {r.right, cy};
    case 5:
      return {r.right, r.bottom};
    case 6:
      return {cx, r.bottom};
    case 7:
      return {r.left, r.bottom};
    case 8:
      return {r.left, cy};
    default:
      return {cx, cy};
  }
}

// Opposite handles share a cursor: the diagonal pairs 1/5 and 3/7 and the edge pairs 2/6 and 4/8;
// anything else gets the move-all cursor.
HandleCursor CDrawObj::GetHandleCursor(int n) const {
  switch (n) {
    case 1:
    case 5:
      return HandleCursor::SizeNwSe;
    case 2:
    case 6:
      return HandleCursor::SizeNs;
    case 3:
    case 7:
      return HandleCursor::SizeNeSw;
    case 4:
    case 8:
      return HandleCursor::SizeWe;
    default:
      return HandleCursor::SizeAll;
  }
}

// Reads the fixed 20-byte record head (five 32-bit values) and returns the bytes used. Returns -1
// on short input, a type other than this object's, or any coordinate outside plus or minus
// kMaxCoordinate, and leaves the position untouched in those cases.
int CDrawObj::LoadHead(std::span<const uint8_t> bytes) {
  ByteReader r(bytes);
  int32_t type = 0, top = 0, left = 0, bottom = 0, right = 0;
  r.I32(type);
  r.I32(top);
  r.I32(left);
  r.I32(bottom);
  r.I32(right);
  if (r.Failed() || type != m_type) return -1;
  for (const int32_t v : {top, left, bottom, right}) {
    if (v > kMaxCoordinate || v < -kMaxCoordinate) return -1;
  }
  m_position = {left, top, right, bottom};
  return 20;
}

// Writes the same top, left, bottom, right order that LoadHead expects.
void CDrawObj::SaveHead(ByteWriter& w) const {
  w.I32(m_type);
  w.I32(m_position.top);
  w.I32(m_position.left);
  w.I32(m_position.bottom);
  w.I32(m_position.right);
}

// The owner is set only after the head has been accepted.
int CDrawObj::LoadRecord(DicomImage* image, std::span<const uint8_t> bytes) {
  const int used = LoadHead(bytes);
  if (used < 0) return -1;
  SetOwner(image);
  return used;
}

int CDrawObj::SaveRecord(ByteWriter& writer) const {
  SaveHead(writer);
  return 20;
}

// Archive order differs from the record head: left, top, right, bottom, then 1 or 0 for whether a
// note follows.
void CDrawObj::Serialize(ByteWriter& w) const {
  w.I32(m_type);
  w.I32(m_position.left);
  w.I32(m_position.top);
  w.I32(m_position.right);
  w.I32(m_position.bottom);
  w.U32(m_note ? 1 : 0);
  if (m_note) m_note->Serialize(w);
}

// Rejects any note flag other than 0 or 1. The old note is dropped before a new one is read, so a
// failure while reading the note leaves the object with the new position and no note.
bool CDrawObj::Deserialize(ByteReader& r) {
  int32_t type = 0, left = 0, top = 0, right = 0, bottom = 0;
  uint32_t hasNote = 0;
  r.I32(type);
  r.I32(left);
  r.I32(top);
  r.I32(right);
  r.I32(bottom);
  r.U32(hasNote);
  if (r.Failed() || type != m_type || hasNote > 1) return false;
  for (const int32_t v : {top, left, bottom, right}) {
    if (v > kMaxCoordinate || v < -kMaxCoordinate) return false;
  }
  m_position = {left, top, right, bottom};
  m_note.reset();
  if (hasNote) {
    // A note never carries a note of its own, so nesting stops here.
    if (m_type == draw_type::kNote) return false;
    auto note = std::make_unique<CDrawNote>();
    if (!note->Deserialize(r)) return false;
    note->SetOwner(m_owner);
    m_note = std::move(note);
  }
  return true;
}

QColor CDrawObj::PenColour(const DrawContext& context, bool active) const {
  // Printing always uses white, whatever the active state or style.
  if (context.printing) return Qt::white;
  const AnnotationStyle& s = context.Style();
  return ColourFromColorRef(active ? s.activeColour : s.normalColour);
}

QPen CDrawObj::MakePen(const DrawContext& context, bool active) const {
  const AnnotationStyle& s = context.Style();
  // Pen width is at least 1 even when the style holds 0 or less.
  const int width = std::max(1, active ? s.activePenWidth : s.normalPenWidth);
  const int style = active ? s.activePenStyle : s.normalPenStyle;
  QPen pen(PenColour(context, active));
  pen.setWidth(width);
  // The drawing interface's styles: 0 solid, 1 dash, 2 dot, 3 dash-dot,
  // 4 dash-dot-dot, 5 none, 6 inside frame (drawn solid).
  switch (style) {
    case 1:
      pen.setStyle(Qt::DashLine);
      break;
    case 2:
      pen.setStyle(Qt::DotLine);
      break;
    case 3:
      pen.setStyle(Qt::DashDotLine);
      break;
    case 4:
      pen.setStyle(Qt::DashDotDotLine);
      break;
    case 5:
      pen.setStyle(Qt::NoPen);
      break;
    default:
      pen.setStyle(Qt::SolidLine);
      break;
  }
  return pen;
}

void CDrawObj::Draw(QPainter& painter, const DrawContext& context, bool active) {
  DrawNote(painter, context, active);
}

void CDrawObj::DrawNote(QPainter& painter, const DrawContext& context, bool active) {
  if (m_note) m_note->Draw(painter, context, active);
}

void CDrawObj::DrawTracker(QPainter& painter, const DrawContext& context,
                           TrackerState state) const {
  // Only an object in a non-normal tracker state shows its handles.
  if (state == TrackerState::Normal) return;
  painter.save();
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::white);
  // Handle positions are in image pixels and are mapped to cell pixels before drawing.
  for (int n = 1; n <= GetHandleCount(); ++n) {
    const QPoint p = context.ToCell(GetHandle(n));
    // A 7 x 7 square from x - 3 to x + 4 (the frame is drawn inside).
    painter.drawRect(QRect(p.x() - 3, p.y() - 3, 6, 6));
  }
  painter.restore();
}

// Tests each handle's 6 x 6 cell-pixel zone, from 3 pixels before to 2 after the handle on each
// axis. Returns the number of the first handle hit, or 0 when none is hit.
int CDrawObj::HitTest(QPoint cellPoint, const DrawContext& context) const {
  for (int n = 1; n <= GetHandleCount(); ++n) {
    const QPoint p = context.ToCell(GetHandle(n));
    if (cellPoint.x() >= p.x() - 3 && cellPoint.x() < p.x() + 3 && cellPoint.y() >= p.y() - 3 &&
        cellPoint.y() < p.y() + 3) {
      return n;
    }
  }
  return 0;
}

// Compares normalised rectangles, so reversed corners still overlap correctly.
bool CDrawObj::Intersects(const ImageRect& rect) const {
  const ImageRect a = m_position.Normalised();
  const ImageRect b = rect.Normalised();
  return !a.Intersected(b).IsEmpty();
}

// Marks the whole list of the owning image, and DrawObjList::Of creates that list if it does not
// exist yet.
void CDrawObj::MarkModified() {
  if (m_owner) DrawObjList::Of(*m_owner).SetModified(true);
}

// Moves the note by the same amount as the normalised bottom-right corner, e.g. an old corner at
// (100, 80) and a new one at (110, 75) shift the note box by (10, -5). The leader then restarts at
// the new centre, and the note's own move is not marked modified.
void CDrawObj::FollowNote(const ImageRect& oldPosition) {
  if (!m_note) return;
  const ImageRect oldN = oldPosition.Normalised();
  const ImageRect newN = m_position.Normalised();
  const int dx = newN.right - oldN.right;
  const int dy = newN.bottom - oldN.bottom;
  ImageRect box = m_note->Position();
  box.left += dx;
  box.right += dx;
  box.top += dy;
  box.bottom += dy;
  m_note->MoveTo(box, false);
  m_note->SetLeaderStart(Centre());
}

void CDrawObj::MoveTo(const ImageRect& position, bool markModified) {
  // An unchanged position returns early, so the note is not moved and nothing is marked modified.
  if (position == m_position) return;
  const ImageRect old = m_position;
  m_position = position;
  FollowNote(old);
  if (markModified) MarkModified();
}

// Edits only the coordinates that the handle controls, e.g. handle 2 changes just the top. Numbers
// outside 1 to 8 leave the object unchanged.
void CDrawObj::MoveHandleTo(int n, QPoint p) {
  ImageRect r = m_position;
  switch (n) {
    case 1:
      r.left = p.x();
      r.top = p.y();
      break;
    case 2:
      r.top = p.y();
      break;
    case 3:
      r.right = p.x();
      r.top = p.y();
      break;
    case 4:
      r.right = p.x();
      break;
    case 5:
      r.right = p.x();
      r.bottom = p.y();
      break;
    case 6:
      r.bottom = p.y();
      break;
    case 7:
      r.left = p.x();
      r.bottom = p.y();
      break;
    case 8:
      r.left = p.x();
      break;
    default:
      return;
  }
  MoveTo(r, true);
}

void CDrawObj::UpdateNote() {
  if (m_note) m_note->SetText(MeasureText(), false);
}

// The note starts as a 1 x 1 box at the bottom-right corner, with its leader from the object's
// centre, and its text is filled from MeasureText.
void CDrawObj::CreateNote() {
  const ImageRect r = m_position.Normalised();
  m_note = std::make_unique<CDrawNote>(
      m_owner, ImageRect{r.right, r.bottom, r.right + 1, r.bottom + 1}, Centre());
  UpdateNote();
}

// Maps a point for an image mirror or rotation. Mirrors reflect about the even part of the extent,
// e.g. with 513 padded columns, x becomes 512 - x. Unknown codes return the point unchanged.
QPoint CDrawObj::TransformPoint(QPoint p, int code, int paddedColumns, int rows) {
  switch (code) {
    case image_transform::kMirrorLeftRight:
      return {(paddedColumns & ~1) - p.x(), p.y()};
    case image_transform::kMirrorTopBottom:
      return {p.x(), (rows & ~1) - p.y()};
    case image_transform::kRotateLeft:
      return {p.y(), paddedColumns - p.x()};
    case image_transform::kRotateRight:
      return {rows - p.y(), p.x()};
    default:
      return p;
  }
}

// Both corners are transformed and the result is normalised, because mirroring or rotation can
// swap left with right or top with bottom.
ImageRect CDrawObj::TransformRect(const ImageRect& r, int code, int paddedColumns, int rows) {
  const QPoint a = TransformPoint({r.left, r.top}, code, paddedColumns, rows);
  const QPoint b = TransformPoint({r.right, r.bottom}, code, paddedColumns, rows);
  return ImageRect{a.x(), a.y(), b.x(), b.y()}.Normalised();
}

// The note transforms itself, including its leader line.
void CDrawObj::Transform(int code, int paddedColumns, int rows) {
  m_position = TransformRect(m_position, code, paddedColumns, rows);
  if (m_note) m_note->Transform(code, paddedColumns, rows);
}

}  // namespace tolmar

namespace tolmar {
// Destroys the note; the object keeps its position.
void CDrawObj::RemoveNote() { m_note.reset(); }
}  // namespace tolmar
