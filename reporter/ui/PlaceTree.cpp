/*
 * A tree of examination places grouped under modalities and filled lazily from the database. Top
 * items are modalities with no code. Expanding an item reads its places once: the top places for a
 * modality, or the child places of a code. Reload rebuilds the tree, then walks down from the
 * given modality along places whose codes begin the target's code until the place is shown and
 * selected.
 */
#include "reporter/ui/PlaceTree.h"

#include "reporter/format/ModalityIds.h"
#include "reporter/templates/ReportTemplates.h"
#include "reporter/ui/DictionaryContext.h"

namespace tolmar::reporter {
namespace {

// Per-item data: the modality id, the place code (empty for a modality item), and whether the
// children were already read.
constexpr int kModalityRole = Qt::UserRole;
constexpr int kCodeRole = Qt::UserRole + 1;
constexpr int kLoadedRole = Qt::UserRole + 2;

}  // namespace

PlaceTree::PlaceTree(const DictionaryContext& context, QWidget* parent)
    : QTreeWidget(parent), m_context(context) {
  setHeaderHidden(true);
  connect(this, &QTreeWidget::itemExpanded, this, &PlaceTree::Expand);
  connect(this, &QTreeWidget::currentItemChanged, this, [this] { emit SelectionChanged(); });
}

QTreeWidgetItem* PlaceTree::AddPlace(QTreeWidgetItem* parent, const PlaceNode& place) {
  auto* item = new QTreeWidgetItem(parent, {PlaceLabel(place)});
  item->setData(0, kModalityRole, place.modalityId);
  item->setData(0, kCodeRole, place.code);
  // Whether it has children is known once it is opened.
  item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  return item;
}

void PlaceTree::Reload(int32_t modalityId, const QString& placeName) {
  // Signals stay blocked while the tree is rebuilt, so SelectionChanged is emitted once, at the
  // end.
  QSignalBlocker blocker(this);
  clear();
  db::DbConnection* db = m_context.Database();
  if (!db) return;
  std::vector<int32_t> modalities;
  QString error;
  if (!PlaceModalities(*db, modalities, &error)) {
    m_context.DatabaseMessage(error);
    return;
  }
  QTreeWidgetItem* selected = nullptr;
  for (int32_t modality : modalities) {
    const QString text = ModalityText(modality);
    // A modality without text gets a fallback label.
    auto* item = new QTreeWidgetItem(this, {text.isEmpty() ? m_context.Text(475) : text});
    item->setData(0, kModalityRole, modality);
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    if (modality == modalityId) selected = item;
  }
  if (selected) {
    selected->setExpanded(true);
    // setExpanded does not emit itemExpanded while signals are blocked, so the children are read
    // here directly.
    Expand(selected);
    std::optional<PlaceNode> place;
    if (FindPlaceByName(*db, modalityId, placeName, place, &error) && place) {
      // Open the levels above the place until it shows.
      for (QTreeWidgetItem* level = selected; level;) {
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < level->childCount(); ++i) {
          const QString code = level->child(i)->data(0, kCodeRole).toString();
          // A child whose code begins the place's code lies on its path. With place 0102 and
          // children 01 and 02, 01 is taken, and 0102 among its children ends the walk.
          if (place->code.startsWith(code)) next = level->child(i);
        }
        // If no child matches, the deepest level reached stays selected.
        if (!next) break;
        selected = next;
        if (next->data(0, kCodeRole).toString() == place->code) break;
        next->setExpanded(true);
        Expand(next);
        level = next;
      }
    }
    setCurrentItem(selected);
  }
  blocker.unblock();
  emit SelectionChanged();
}

void PlaceTree::Expand(QTreeWidgetItem* item) {
  if (!item || item->data(0, kLoadedRole).toBool()) return;
  // Marked as read before reading, so a failed or empty read is not repeated on the next expand.
  item->setData(0, kLoadedRole, true);
  db::DbConnection* db = m_context.Database();
  if (!db) return;
  std::vector<PlaceNode> places;
  QString error;
  const QString code = item->data(0, kCodeRole).toString();
  const bool ok = code.isEmpty() ? TopPlaces(*db, item->data(0, kModalityRole).toInt(), places, &error)
                                 : ChildPlaces(*db, code, places, &error);
  if (!ok) {
    m_context.DatabaseMessage(error);
    return;
  }
  for (const PlaceNode& place : places) AddPlace(item, place);
  // The expand arrow is dropped once a place is known to have no children.
  if (places.empty()) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

int32_t PlaceTree::SelectedModality() const {
  const QTreeWidgetItem* item = currentItem();
  return item ? item->data(0, kModalityRole).toInt() : 0;
}

QString PlaceTree::SelectedPlace() const {
  const QTreeWidgetItem* item = currentItem();
  return item ? item->data(0, kCodeRole).toString() : QString();
}

}  // namespace tolmar::reporter
