/*
 * Presents the document's node tree to Qt views. The top level holds one row, the document root,
 * and each node's rows are its TreeChildren, with the node pointer stored in each index. The model
 * is the document's observer for its whole lifetime and brackets every change. While a node's
 * children are replaced, it removes all of that node's rows and reports none through m_changing,
 * then inserts the new ones. During a full reset it shows an empty model until the reset ends.
 */
#include "archive/browser/ArchiveTreeModel.h"

namespace tolmar::archive {

ArchiveTreeModel::ArchiveTreeModel(CStowmarkDoc& doc, QObject* parent)
    : QAbstractItemModel(parent), m_doc(doc) {
  m_doc.AddObserver(this);
}

ArchiveTreeModel::~ArchiveTreeModel() { m_doc.RemoveObserver(this); }

ArchiveNode* ArchiveTreeModel::NodeAt(const QModelIndex& index) const {
  return index.isValid() ? static_cast<ArchiveNode*>(index.internalPointer()) : nullptr;
}

QModelIndex ArchiveTreeModel::IndexOf(const ArchiveNode* node) const {
  // The root is row 0 of the top level. Any other node needs a parent and a tree row, or the index
  // is invalid; during a reset every node gets an invalid index.
  if (!node || m_resetting) return {};
  if (node == &m_doc.Root()) return createIndex(0, 0, const_cast<ArchiveNode*>(node));
  if (!node->BelongsInTree() || !node->Parent() || node->TreeRow() < 0) return {};
  return createIndex(node->TreeRow(), 0, const_cast<ArchiveNode*>(node));
}

QModelIndex ArchiveTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (m_resetting || column != 0 || row < 0) return {};
  if (!parent.isValid()) {
    return row == 0 ? createIndex(0, 0, &m_doc.Root()) : QModelIndex();
  }
  const ArchiveNode* node = NodeAt(parent);
  if (row >= TreeRowCount(*node)) return {};
  return createIndex(row, 0, node->TreeChildren()[static_cast<size_t>(row)]);
}

QModelIndex ArchiveTreeModel::parent(const QModelIndex& child) const {
  const ArchiveNode* node = NodeAt(child);
  if (!node || !node->Parent()) return {};
  return IndexOf(node->Parent());
}

int ArchiveTreeModel::TreeRowCount(const ArchiveNode& node) const {
  // The node being changed reports no rows, matching the removal already announced to views.
  return &node == m_changing ? 0 : static_cast<int>(node.TreeChildren().size());
}

int ArchiveTreeModel::rowCount(const QModelIndex& parent) const {
  if (m_resetting) return 0;
  if (!parent.isValid()) return 1;
  return TreeRowCount(*NodeAt(parent));
}

int ArchiveTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool ArchiveTreeModel::hasChildren(const QModelIndex& parent) const {
  if (m_resetting) return false;
  if (!parent.isValid()) return true;
  const ArchiveNode* node = NodeAt(parent);
  // Not yet loaded: show the expander, loading happens when it is opened.
  if (!node->childrenLoaded) {
    // Images and reports are leaves, so only the other levels show an expander before loading.
    return node->Level() != NodeLevel::Image && node->Level() != NodeLevel::Report;
  }
  return TreeRowCount(*node) > 0;
}

QVariant ArchiveTreeModel::data(const QModelIndex& index, int role) const {
  const ArchiveNode* node = NodeAt(index);
  if (!node) return {};
  switch (role) {
    case Qt::DisplayRole:
      return m_doc.LabelOf(*node);
    case kSerialRole:
      return QVariant::fromValue<qulonglong>(node->Serial());
    case kIconRole:
      return node->Icon();
    default:
      return {};
  }
}

void ArchiveTreeModel::OnChildrenAboutToChange(ArchiveNode& node) {
  if (m_resetting || !node.BelongsInTree()) return;
  const QModelIndex parent = IndexOf(&node);
  if (!parent.isValid()) return;
  const int count = static_cast<int>(node.TreeChildren().size());
  m_removing = count > 0;
  // All current rows, 0 to count-1, are announced as removed; a node with none skips the removal
  // pair.
  if (m_removing) beginRemoveRows(parent, 0, count - 1);
  m_changing = &node;
}

void ArchiveTreeModel::OnChildrenChanged(ArchiveNode& node) {
  if (m_changing != &node) return;
  // Ends the removal begun in OnChildrenAboutToChange; a change the model did not start is ignored
  // by the check above.
  if (m_removing) endRemoveRows();
  m_removing = false;
  const QModelIndex parent = IndexOf(&node);
  const int count = static_cast<int>(node.TreeChildren().size());
  // m_changing is cleared between beginInsertRows and endInsertRows, so rowCount still reports 0
  // when the insert begins and the new count once it ends. For example, 3 new children are
  // announced as rows 0 to 2.
  if (count > 0) beginInsertRows(parent, 0, count - 1);
  m_changing = nullptr;
  if (count > 0) endInsertRows();
  // The node's own row is refreshed too, since its label shows the count.
  emit dataChanged(parent, parent);
}

void ArchiveTreeModel::OnNodeChanged(ArchiveNode& node) {
  const QModelIndex index = IndexOf(&node);
  if (index.isValid()) emit dataChanged(index, index);
}

void ArchiveTreeModel::OnTreeAboutToReset() {
  beginResetModel();
  // Set after beginResetModel, so every query answers empty until OnTreeReset.
  m_resetting = true;
}

void ArchiveTreeModel::OnTreeReset() {
  m_resetting = false;
  endResetModel();
}

}  // namespace tolmar::archive
