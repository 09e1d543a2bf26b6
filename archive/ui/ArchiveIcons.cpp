/*
 * Maps icon numbers to the current Qt style's standard icons and puts them on two item models
 * through identity proxies. TreeDecoration answers the decoration role on any column from the tree
 * model's icon role. EntryDecoration answers it on column 0 only, and prefers a thumbnail over the
 * icon. All other roles and columns pass through unchanged.
 */
#include "archive/ui/ArchiveIcons.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QStyle>

#include "archive/browser/ArchiveTreeModel.h"
#include "archive/browser/EntryListModel.h"

namespace tolmar::archive::ui {

QIcon NodeIcon(int iconNumber) {
  QStyle* style = QApplication::style();
  // Numbers 10 to 18 each get their own icon; 2 and 5 share one, 7 has its own, and any other
  // number, including unknown ones, falls back to the hard-drive icon.
  switch (iconNumber) {
    case 10:
      return style->standardIcon(QStyle::SP_ComputerIcon);
    case 11:
      return style->standardIcon(QStyle::SP_DirIcon);
    case 12:
      return style->standardIcon(QStyle::SP_FileIcon);
    case 13:
      return style->standardIcon(QStyle::SP_DialogApplyButton);
    case 14:
      return style->standardIcon(QStyle::SP_FileDialogInfoView);
    case 15:
      return style->standardIcon(QStyle::SP_DirHomeIcon);
    case 16:
      return style->standardIcon(QStyle::SP_DirOpenIcon);
    case 17:
      return style->standardIcon(QStyle::SP_FileDialogListView);
    case 18:
      return style->standardIcon(QStyle::SP_FileDialogContentsView);
    case 2:
    case 5:
      return style->standardIcon(QStyle::SP_DriveCDIcon);
    case 7:
      return style->standardIcon(QStyle::SP_DriveNetIcon);
    default:
      return style->standardIcon(QStyle::SP_DriveHDIcon);
  }
}

void EntryDecoration::SetLarge(bool large) {
  // No signal is sent when the value is unchanged or the list has no rows.
  if (m_large == large) return;
  m_large = large;
  // Marks the decoration of every row in column 0 as changed, so attached views ask for it again.
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

QVariant EntryDecoration::data(const QModelIndex& index, int role) const {
  if (role == Qt::DecorationRole && index.column() == 0) {
    // A valid thumbnail wins: an entry with both a thumbnail and an icon number shows the image.
    const QVariant thumbnail = QIdentityProxyModel::data(index, EntryListModel::kThumbnailRole);
    if (thumbnail.isValid()) return QPixmap::fromImage(thumbnail.value<QImage>());
    const QVariant icon = QIdentityProxyModel::data(index, EntryListModel::kIconRole);
    if (icon.isValid()) return NodeIcon(icon.toInt());
  }
  return QIdentityProxyModel::data(index, role);
}

QVariant TreeDecoration::data(const QModelIndex& index, int role) const {
  // Unlike the list proxy, this answers on every column.
  if (role == Qt::DecorationRole) {
    const QVariant icon = QIdentityProxyModel::data(index, ArchiveTreeModel::kIconRole);
    if (icon.isValid()) return NodeIcon(icon.toInt());
  }
  return QIdentityProxyModel::data(index, role);
}

}  // namespace tolmar::archive::ui
