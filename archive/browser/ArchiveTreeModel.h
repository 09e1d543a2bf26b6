#pragma once

#include <QAbstractItemModel>

#include "archive/browser/CStowmarkDoc.h"

namespace tolmar::archive {

// The device tree as a Qt model: the root, the devices, and below them the
// nodes that belong in the tree, labelled "name(count)". It follows the
// document's changes as they happen, so the tree view never holds a node
// that is gone.
class ArchiveTreeModel : public QAbstractItemModel, public DocumentObserver {
  Q_OBJECT

 public:
  static constexpr int kSerialRole = Qt::UserRole + 1;
  static constexpr int kIconRole = Qt::UserRole + 2;

  explicit ArchiveTreeModel(CStowmarkDoc& doc, QObject* parent = nullptr);
  ~ArchiveTreeModel() override;

  QModelIndex IndexOf(const ArchiveNode* node) const;
  ArchiveNode* NodeAt(const QModelIndex& index) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // DocumentObserver.
  void OnChildrenAboutToChange(ArchiveNode& node) override;
  void OnChildrenChanged(ArchiveNode& node) override;
  void OnNodeChanged(ArchiveNode& node) override;
  void OnTreeAboutToReset() override;
  void OnTreeReset() override;

 private:
  int TreeRowCount(const ArchiveNode& node) const;

  CStowmarkDoc& m_doc;
  bool m_resetting = false;
  // The node whose children are being replaced: the model shows it without
  // children until the new ones are announced.
  const ArchiveNode* m_changing = nullptr;
  bool m_removing = false;
};

}  // namespace tolmar::archive
