/*
 * Keeps one archive node's entries as a table model. Show reads the node's children, sorts them by
 * the layout's sort column and stores only their serial numbers. Every later lookup goes back
 * through the registry, so an entry deleted meanwhile reads as null. The ListPaging member picks
 * the slice of those serials the view sees: rows are page-relative, and EntryAt adds the page's
 * first index. Re-sorting through a header click or sort() reorders the stored serials inside a
 * model reset and keeps the current page. The layout is held as a pointer that may be null, and
 * then there are no columns.
 */
#include "archive/browser/EntryListModel.h"

#include <algorithm>
#include <numeric>

#include "archive/browser/ArchiveNode.h"

namespace tolmar::archive {

// Sorts a permutation of positions rather than the pointers, so each key is read once into a
// vector indexed by original position; the pointers are rebuilt from the permutation at the end.
void SortEntriesBy(std::vector<ArchiveNode*>& entries, const ListColumn& column, bool descending) {
  // Each value is read once, not once per comparison.
  std::vector<size_t> order(entries.size());
  std::iota(order.begin(), order.end(), 0);
  if (column.IsInteger()) {
    std::vector<qlonglong> keys(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      // The text is trimmed and read as a 64-bit integer; text that is not a number reads as 0 and
      // sorts with zero. With "10" and "9", ascending gives 9, 10, where text order would give 10,
      // 9.
      keys[i] = entries[i]->Property(column.propertyId).trimmed().toLongLong();
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      // Descending swaps the operands instead of negating the test, so equal keys still compare
      // false both ways and stable_sort keeps their incoming order.
      return descending ? keys[b] < keys[a] : keys[a] < keys[b];
    });
  } else {
    std::vector<QString> keys(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) keys[i] = entries[i]->Property(column.propertyId);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      // Case-insensitive, so "abc" and "ABC" count as equal and keep their incoming order.
      const int c = QString::compare(keys[a], keys[b], Qt::CaseInsensitive);
      return descending ? c > 0 : c < 0;
    });
  }
  std::vector<ArchiveNode*> sorted;
  sorted.reserve(entries.size());
  for (size_t i : order) sorted.push_back(entries[i]);
  entries = std::move(sorted);
}

EntryListModel::EntryListModel(const NodeRegistry& registry, QObject* parent)
    : QAbstractTableModel(parent), m_registry(registry) {}

// Null when nothing is shown or when the shown node is no longer in the registry.
ArchiveNode* EntryListModel::Node() const { return m_node ? m_registry.Find(m_node) : nullptr; }

void EntryListModel::Show(ArchiveNode* node, ColumnLayout* layout) {
  // The reset brackets the whole change, so views drop every cached row before the serials and the
  // layout are replaced.
  beginResetModel();
  m_node = node ? node->Serial() : 0;
  m_layout = layout;
  m_entries.clear();
  if (node) {
    std::vector<ArchiveNode*> entries = node->ListChildren();
    // A sort column outside the layout's columns, a negative one included, leaves the children in
    // ListChildren order.
    if (m_layout && m_layout->SortColumn() >= 0 &&
        m_layout->SortColumn() < static_cast<int>(m_layout->columns.size())) {
      SortEntriesBy(entries, m_layout->columns[static_cast<size_t>(m_layout->SortColumn())],
                    m_layout->SortDescending());
    }
    m_entries.reserve(entries.size());
    for (ArchiveNode* entry : entries) m_entries.push_back(entry->Serial());
  }
  // Reset rather than SetTotal, so a newly shown node always starts on page 0.
  m_paging.Reset(static_cast<int>(m_entries.size()));
  endResetModel();
}

void EntryListModel::Clear() { Show(nullptr, nullptr); }

// Reorders rows without signalling, so it must run inside a model reset, as ClickColumn and sort
// do.
void EntryListModel::SortEntries() {
  std::vector<ArchiveNode*> entries;
  entries.reserve(m_entries.size());
  for (uint64_t serial : m_entries) {
    // Serials whose node has gone are dropped here, so the total can shrink.
    if (ArchiveNode* entry = m_registry.Find(serial)) entries.push_back(entry);
  }
  if (m_layout && m_layout->SortColumn() >= 0 &&
      m_layout->SortColumn() < static_cast<int>(m_layout->columns.size())) {
    SortEntriesBy(entries, m_layout->columns[static_cast<size_t>(m_layout->SortColumn())],
                  m_layout->SortDescending());
  }
  m_entries.clear();
  for (ArchiveNode* entry : entries) m_entries.push_back(entry->Serial());
  // SetTotal keeps the current page, pulled back to the last page if the list got shorter.
  m_paging.SetTotal(static_cast<int>(m_entries.size()));
}

void EntryListModel::ClickColumn(int column) {
  if (!m_layout || column < 0 || column >= static_cast<int>(m_layout->columns.size())) return;
  beginResetModel();
  // The layout changes its own sort key first, and the entries are then re-sorted by that key.
  m_layout->ClickColumn(column);
  SortEntries();
  endResetModel();
}

void EntryListModel::sort(int column, Qt::SortOrder order) {
  if (!m_layout || column < 0 || column >= static_cast<int>(m_layout->columns.size())) return;
  beginResetModel();
  // The sort key packs the column index with the kDescending flag OR-ed in; column 2 descending
  // becomes 2 | kDescending.
  m_layout->sortKey = column | (order == Qt::DescendingOrder ? ColumnLayout::kDescending : 0);
  SortEntries();
  endResetModel();
}

void EntryListModel::EntryChanged(const ArchiveNode& entry) {
  const int row = RowOf(entry);
  if (row < 0) return;
  // Repaints every column of the row. An entry that is not on the current page has row -1, and
  // nothing is emitted.
  emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
}

bool EntryListModel::NextPage() {
  // Each page move resets the model even when the page does not change, and reports whether it
  // moved.
  beginResetModel();
  const bool changed = m_paging.NextPage();
  endResetModel();
  return changed;
}

bool EntryListModel::PreviousPage() {
  beginResetModel();
  const bool changed = m_paging.PreviousPage();
  endResetModel();
  return changed;
}

bool EntryListModel::FirstPage() {
  beginResetModel();
  const bool changed = m_paging.FirstPage();
  endResetModel();
  return changed;
}

bool EntryListModel::LastPage() {
  beginResetModel();
  const bool changed = m_paging.LastPage();
  endResetModel();
  return changed;
}

ArchiveNode* EntryListModel::EntryAt(int row) const {
  // Rows are relative to the page: with a page size of 1000, row 5 on page 2 is entry 2005.
  if (row < 0 || row >= m_paging.Count()) return nullptr;
  const size_t index = static_cast<size_t>(m_paging.First() + row);
  // Null when the serial's node has been removed from the registry.
  return index < m_entries.size() ? m_registry.Find(m_entries[index]) : nullptr;
}

int EntryListModel::RowOf(const ArchiveNode& entry) const {
  const int first = m_paging.First();
  // Searches only the current page's slice, so an entry on another page gives -1.
  for (int row = 0; row < m_paging.Count(); ++row) {
    if (m_entries[static_cast<size_t>(first + row)] == entry.Serial()) return row;
  }
  return -1;
}

std::vector<ArchiveNode*> EntryListModel::PageEntries() const {
  std::vector<ArchiveNode*> entries;
  for (int row = 0; row < m_paging.Count(); ++row) {
    // Skips rows whose node has gone, so the result can be shorter than Count().
    if (ArchiveNode* entry = EntryAt(row)) entries.push_back(entry);
  }
  return entries;
}

int EntryListModel::rowCount(const QModelIndex& parent) const {
  // A flat table: any valid parent has no rows.
  return parent.isValid() ? 0 : m_paging.Count();
}

int EntryListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !m_layout ? 0 : static_cast<int>(m_layout->columns.size());
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const {
  ArchiveNode* entry = EntryAt(index.row());
  if (!entry || !m_layout || index.column() >= static_cast<int>(m_layout->columns.size()))
    return {};
  const ListColumn& column = m_layout->columns[static_cast<size_t>(index.column())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return entry->Property(column.propertyId);
    case Qt::TextAlignmentRole:
      // Format 1 aligns right, format 2 centres, and any other value aligns left; all are centred
      // vertically.
      return static_cast<int>(column.format == 1   ? Qt::AlignRight | Qt::AlignVCenter
                              : column.format == 2 ? Qt::AlignCenter
                                                   : Qt::AlignLeft | Qt::AlignVCenter);
    case kSerialRole:
      return QVariant::fromValue<qulonglong>(entry->Serial());
    case kIconRole:
      // The icon and the thumbnail are offered on the first column only.
      return index.column() == 0 ? QVariant(entry->Icon()) : QVariant();
    case kThumbnailRole:
      // Empty until the node's thumbnailLoaded flag is set.
      return index.column() == 0 && entry->thumbnailLoaded ? QVariant(entry->thumbnail)
                                                           : QVariant();
    default:
      return {};
  }
}

QVariant EntryListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || !m_layout || section < 0 ||
      section >= static_cast<int>(m_layout->columns.size())) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  const ListColumn& column = m_layout->columns[static_cast<size_t>(section)];
  if (role == Qt::DisplayRole) return column.title;
  // An empty size hint leaves header sizing to the view.
  if (role == Qt::SizeHintRole) return QVariant();
  return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags EntryListModel::flags(const QModelIndex& index) const {
  // Entries can be selected but not edited.
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace tolmar::archive
