#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <vector>

#include "archive/browser/ColumnLayout.h"
#include "archive/browser/ListPaging.h"

namespace tolmar::archive {

class ArchiveNode;
class NodeRegistry;

// The list of a node's entries (its children except report groups) in the
// node's column layout, sorted by the layout's sort key and shown a page at a
// time. Entries are kept by serial number, so a node deleted under the model
// shows nothing instead of freed memory.
class EntryListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kSerialRole = Qt::UserRole + 1;
  static constexpr int kIconRole = Qt::UserRole + 2;       // the node's icon number
  static constexpr int kThumbnailRole = Qt::UserRole + 3;  // QImage, when loaded

  explicit EntryListModel(const NodeRegistry& registry, QObject* parent = nullptr);

  // Shows the node's entries in the layout; the layout's sort key applies.
  void Show(ArchiveNode* node, ColumnLayout* layout);
  void Clear();
  ArchiveNode* Node() const;
  ColumnLayout* Layout() const { return m_layout; }

  // A click on a column header: sort by it, toggling the direction.
  void ClickColumn(int column);
  // The node's entry changed (a thumbnail arrived): its row repaints.
  void EntryChanged(const ArchiveNode& entry);

  ListPaging& Paging() { return m_paging; }
  const ListPaging& Paging() const { return m_paging; }
  bool NextPage();
  bool PreviousPage();
  bool FirstPage();
  bool LastPage();

  ArchiveNode* EntryAt(int row) const;
  // The row of an entry on the current page, or -1.
  int RowOf(const ArchiveNode& entry) const;
  // Entries of the current page, in display order.
  std::vector<ArchiveNode*> PageEntries() const;
  // All entries in display order.
  int EntryCount() const { return static_cast<int>(m_entries.size()); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  void sort(int column, Qt::SortOrder order) override;

 private:
  void SortEntries();

  const NodeRegistry& m_registry;
  uint64_t m_node = 0;
  ColumnLayout* m_layout = nullptr;
  std::vector<uint64_t> m_entries;  // serials in display order
  ListPaging m_paging;
};

// Sorts entries by one column of a layout: texts without regard to case,
// "INTEGER" columns as numbers (9 before 10). Equal values keep their order.
void SortEntriesBy(std::vector<ArchiveNode*>& entries, const ListColumn& column, bool descending);

}  // namespace tolmar::archive
