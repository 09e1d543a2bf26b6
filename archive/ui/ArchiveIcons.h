#pragma once

#include <QIcon>
#include <QIdentityProxyModel>

namespace tolmar::archive::ui {

// The icons of the tree and the lists by icon number (root 10, report group
// 11, reports 12 to 14, patient 15, study 16, series 17, image 18, devices by
// their type).
QIcon NodeIcon(int iconNumber);

// Puts icons and, in the large-icon style, thumbnails on the entries of a list.
class EntryDecoration : public QIdentityProxyModel {
  Q_OBJECT

 public:
  explicit EntryDecoration(QObject* parent = nullptr) : QIdentityProxyModel(parent) {}
  void SetLarge(bool large);
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  bool m_large = false;
};

// The same for the tree.
class TreeDecoration : public QIdentityProxyModel {
  Q_OBJECT

 public:
  explicit TreeDecoration(QObject* parent = nullptr) : QIdentityProxyModel(parent) {}
  QVariant data(const QModelIndex& index, int role) const override;
};

}  // namespace tolmar::archive::ui
