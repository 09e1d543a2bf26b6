/*
 * Keeps the ordered list of annotation objects attached to one image and converts it to and from
 * bytes. DrawObjList::Of finds or creates the list for an image, and each object added gets that
 * image as owner. There are two byte forms: a record blob (LoadBlob/SaveBlob) holding the simple
 * record types back to back, and an archive (Serialize/Deserialize) with a count followed by
 * objects of any type except a bare note. List order is drawing order, so hit tests walk it
 * backwards to find the topmost object.
 */
#include "DrawObjList.h"

#include <QPainter>
#include <algorithm>

#include "dicom/ByteReader.h"
#include "dicom/ByteWriter.h"
#include "DrawEllipse.h"
#include "DrawLine.h"
#include "DrawPoly.h"
#include "DrawRect.h"
#include "DrawRoundRect.h"
#include "DrawText.h"
#include "ImageAnnotationLoader.h"
#include "image/DicomImage.h"
#include "image/ImageComment.h"

namespace tolmar {

namespace {

// Factory hooked into the image, so annotation lists created elsewhere are of this class.
std::unique_ptr<ImageAnnotations> MakeList(DicomImage& owner) {
  return std::make_unique<DrawObjList>(owner);
}

// The classes an annotation blob may hold.
std::unique_ptr<CDrawObj> CreateRecordObject(int32_t type) {
  // Unknown codes yield null, which ends blob loading.
  switch (type) {
    case draw_type::kRect:
      return std::make_unique<CDrawRect>();
    case draw_type::kLine:
      return std::make_unique<CDrawLine>();
    case draw_type::kRoundRect:
      return std::make_unique<CDrawRoundRect>();
    case draw_type::kEllipse:
      return std::make_unique<CDrawEllipse>();
    case draw_type::kPoly:
      return std::make_unique<CDrawPoly>();
    case draw_type::kText:
      return std::make_unique<CDrawText>();
    case draw_type::kArrow:
      return std::make_unique<CDrawArrow>();
    default:
      return nullptr;
  }
}

// These types are never written to a record blob.
bool IsUnsaved(int32_t type) {
  return type == draw_type::kAngle || type == draw_type::kWCRect || type == draw_type::kClipRect;
}

// True for type codes from kRect to kArrow inclusive, the range the blob loader can read back.
bool IsLoadable(int32_t type) { return type >= draw_type::kRect && type <= draw_type::kArrow; }

}  // namespace

// Tries the blob types first, then the types that exist only in memory or in the archive; unknown
// codes give null.
std::unique_ptr<CDrawObj> CreateDrawObj(int32_t type) {
  if (auto object = CreateRecordObject(type)) return object;
  switch (type) {
    case draw_type::kAngle:
      return std::make_unique<CDrawAngle>();
    case draw_type::kNote:
      return std::make_unique<CDrawNote>();
    case draw_type::kVLine:
      return std::make_unique<CDrawVLine>();
    case draw_type::kWCRect:
      return std::make_unique<CDrawWCRect>();
    case draw_type::kClipRect:
      return std::make_unique<CDrawClipRect>();
    case draw_type::kNarrowPoly:
      return std::make_unique<CDrawNarrowPoly>();
    default:
      return nullptr;
  }
}

void InstallDrawObjects() {
  // Installed once at start-up in practice; the loader thread calls this again,
  // so the hooks are only written when they differ.
  if (GetImageAnnotationsFactory() != &MakeList) SetImageAnnotationsFactory(&MakeList);
  if (GetImageCommentHandler() != &AddCommentText) SetImageCommentHandler(&AddCommentText);
}

DrawObjList::~DrawObjList() { Clear(); }

// Returns the existing list. Otherwise installs the factory hooks and gives the image a fresh
// list, replacing any annotations of another class.
DrawObjList& DrawObjList::Of(DicomImage& image) {
  if (DrawObjList* list = Find(image)) return *list;
  InstallDrawObjects();
  if (!image.Annotations() || !dynamic_cast<DrawObjList*>(image.Annotations())) {
    image.SetAnnotations(std::make_unique<DrawObjList>(image));
  }
  return *static_cast<DrawObjList*>(image.Annotations());
}

// Returns null when the image has no annotations or they are of another class; it never creates a
// list.
DrawObjList* DrawObjList::Find(DicomImage& image) {
  return dynamic_cast<DrawObjList*>(
      const_cast<ImageAnnotations*>(std::as_const(image).Annotations()));
}

// Takes ownership and returns a pointer that stays valid until the object is removed or the list
// is cleared. A null object is ignored.
CDrawObj* DrawObjList::Add(std::unique_ptr<CDrawObj> object) {
  if (!object) return nullptr;
  object->SetOwner(&m_owner);
  m_objects.push_back(std::move(object));
  return m_objects.back().get();
}

bool DrawObjList::Remove(const CDrawObj* object) {
  const auto it = std::find_if(m_objects.begin(), m_objects.end(),
                               [object](const auto& o) { return o.get() == object; });
  if (it == m_objects.end()) return false;
  // Take it out of the list first: a clip object restores the image while it goes.
  auto doomed = std::move(*it);
  m_objects.erase(it);
  doomed.reset();
  m_modified = true;
  return true;
}

// Probes a 3 x 3 pixel square around the point, e.g. (10, 10) gives left 9, top 9, right 12,
// bottom 12. Walks from the end so the last-drawn object wins.
CDrawObj* DrawObjList::TopmostAt(QPoint p) const {
  const ImageRect probe{p.x() - 1, p.y() - 1, p.x() + 2, p.y() + 2};
  for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
    if ((*it)->Intersects(probe)) return it->get();
  }
  return nullptr;
}

bool DrawObjList::Contains(const CDrawObj* object) const {
  return std::any_of(m_objects.begin(), m_objects.end(),
                     [object](const auto& o) { return o.get() == object; });
}

// Removes from the back, and each object leaves the list before it is destroyed, as in Remove.
// Does not set the modified flag.
void DrawObjList::Clear() {
  while (!m_objects.empty()) {
    auto doomed = std::move(m_objects.back());
    m_objects.pop_back();
  }
}

// Returns the first clip object in list order, or null.
CDrawObj* DrawObjList::ClipObject() const {
  for (const auto& o : m_objects) {
    if (o->Type() == draw_type::kClipRect) return o.get();
  }
  return nullptr;
}

// Reads records back to back: each record's type picks the class, and the record reports its own
// length. Stops at fewer than 2 bytes left, an unreadable or unknown type, or a record that fails,
// keeping the objects already added. Returns the number added.
int DrawObjList::LoadBlob(std::span<const uint8_t> blob) {
  int added = 0;
  size_t offset = 0;
  while (blob.size() - offset >= 2) {
    ByteReader r(blob.subspan(offset));
    int32_t type = 0;
    if (!r.I32(type)) break;
    auto object = CreateRecordObject(type);
    if (!object) break;
    const int used = object->LoadRecord(&m_owner, blob.subspan(offset));
    if (used <= 0) break;
    Add(std::move(object));
    ++added;
    offset += static_cast<size_t>(used);
  }
  return added;
}

// Each record is first built on its own. A record that would push the blob past kMaxAnnotationBlob
// is counted in omitted and skipped, while later, smaller records may still fit. Loadable types
// are written before the rest, so LoadBlob reads all of them before it stops at the first type it
// cannot create.
SavedAnnotations DrawObjList::SaveBlob() const {
  SavedAnnotations saved;
  ByteWriter all;
  auto write = [&](const CDrawObj& object) {
    ByteWriter one;
    object.SaveRecord(one);
    if (all.Size() + one.Size() > kMaxAnnotationBlob) {
      ++saved.omitted;
      return;
    }
    all.Bytes(one.Data());
  };
  for (const auto& o : m_objects) {
    if (!IsUnsaved(o->Type()) && IsLoadable(o->Type())) write(*o);
  }
  for (const auto& o : m_objects) {
    if (!IsUnsaved(o->Type()) && !IsLoadable(o->Type())) write(*o);
  }
  saved.blob = all.Take();
  return saved;
}

// Writes the count first, then each object in list order.
void DrawObjList::Serialize(ByteWriter& w) const {
  w.U32(static_cast<uint32_t>(m_objects.size()));
  for (const auto& o : m_objects) o->Serialize(w);
}

// On failure returns false and keeps the objects read so far.
bool DrawObjList::Deserialize(ByteReader& r) {
  uint32_t count = 0;
  if (!r.U32(count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    // Peek at the type code: it leads every archived object.
    ByteReader peek = r;
    int32_t type = 0;
    if (!peek.I32(type)) return false;
    auto object = CreateDrawObj(type);
    // A note is valid only inside its object, so one at top level rejects the archive.
    if (!object || type == draw_type::kNote) return false;
    // The owner is set before reading so that a nested note receives it.
    object->SetOwner(&m_owner);
    if (!object->Deserialize(r)) return false;
    Add(std::move(object));
  }
  return true;
}

// Every object and its note are transformed, and the list is marked modified.
void DrawObjList::ApplyTransform(int code, int paddedColumns, int rows) {
  for (const auto& o : m_objects) o->Transform(code, paddedColumns, rows);
  m_modified = true;
}

// Draws with no active object and the default style.
void DrawObjList::Paint(QPainter& painter, const QTransform& imageToCell, bool printing) {
  DrawContext context;
  context.imageToCell = imageToCell;
  context.printing = printing;
  Draw(painter, context);
}

// Each object draws between save and restore, so its pen, brush and composition mode do not carry
// over to the next object. The tracker is drawn after the restore, and only on screen.
void DrawObjList::Draw(QPainter& painter, const DrawContext& context, const CDrawObj* active,
                       TrackerState activeState) {
  for (const auto& o : m_objects) {
    painter.save();
    o->Draw(painter, context, o.get() == active);
    painter.restore();
    if (o.get() == active && !context.printing) o->DrawTracker(painter, context, activeState);
  }
}

// Objects in the old list are destroyed before the records are read.
void DrawObjList::ReplaceFromRecords(std::span<const uint8_t> records) {
  Clear();
  LoadBlob(records);
}

}  // namespace tolmar
