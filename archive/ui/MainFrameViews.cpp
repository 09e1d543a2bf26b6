// The main window's views: what the tree, the list and the lower pane show as
// the document changes, the list styles, selection and context menus.
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTreeView>

#include "archive/browser/ArchiveTreeModel.h"
#include "archive/browser/CLoadIconThread.h"
#include "archive/browser/EntryListModel.h"
#include "archive/ui/ArchiveIcons.h"
#include "archive/ui/MainFrame.h"
#include "archive/ui/UiText.h"

namespace tolmar::archive::ui {

// Each hint adjusts only the views it concerns, and every hint ends in UpdateCommands so the
// enabled states follow the new document state.
void MainFrame::OnUpdate(UpdateHint hint, ArchiveNode* node) {
  switch (hint) {
    case UpdateHint::CurrentNodeChanged: {
      if (!node) return;
      // The tree shows proxy indexes, so the model index is mapped through m_treeProxy; a node the
      // tree does not hold gives an invalid index, and the tree is then left where it is.
      const QModelIndex index = m_treeProxy->mapFromSource(m_treeModel->IndexOf(node));
      if (index.isValid() && m_tree->currentIndex() != index) {
        // m_syncingTree is true only while the tree is moved from here, so code reacting to the
        // tree's current index can tell this move from a user's click.
        m_syncingTree = true;
        m_tree->setCurrentIndex(index);
        m_tree->scrollTo(index);
        m_syncingTree = false;
      }
      // The list is reloaded for the new node even when the tree already stood on it.
      ShowList(node);
      break;
    }
    case UpdateHint::ListSelectionChanged:
      // The pane is cleared on a null node, and otherwise filled only for the entry whose serial
      // ListCurrentChanged stored in m_bottomEntry; a notice for any other entry is ignored.
      if (!node || node->Serial() == m_bottomEntry) ShowLowerPane(node);
      break;
    case UpdateHint::RebuildTree:
      // The proxy's first top-level row is expanded after a rebuild, so the tree opens one level
      // deep.
      m_tree->expand(m_treeProxy->index(0, 0));
      AddDeviceFunctions();
      break;
    case UpdateHint::ExpandSelected: {
      const QModelIndex index = m_treeProxy->mapFromSource(m_treeModel->IndexOf(node));
      if (index.isValid()) {
        // The parent is expanded first so that the node itself is shown; higher ancestors are not
        // expanded here.
        m_tree->expand(index.parent());
        m_tree->expand(index);
      }
      break;
    }
  }
  UpdateCommands();
}

void MainFrame::OnNodeChanged(ArchiveNode& node) {
  // The same node can appear in the list and in the lower pane, so both models are told of the
  // change.
  m_listModel->EntryChanged(node);
  m_bottomModel->EntryChanged(node);
}

void MainFrame::OnLoading(ArchiveNode& node, bool busy) {
  // Loads of nodes other than the document's current one change nothing in the status bar.
  if (&node != m_doc.Current()) return;
  if (busy) {
    statusBar()->showMessage(Text(UiText::kLoading));
  } else {
    statusBar()->clearMessage();
  }
}

void MainFrame::OnLoadFailed(ArchiveNode& node, const QString& error) {
  if (&node == m_doc.Current()) statusBar()->showMessage(Format(UiText::kLoadFailed, {error}));
}

void MainFrame::ShowList(ArchiveNode* node) {
  // With no node the layout is null, and the list model is shown with neither.
  ColumnLayout* layout = node ? &m_doc.Layouts().LayoutFor(*node) : nullptr;
  // This is computed before Show replaces the model's layout, so it compares the old columns with
  // the new ones.
  const bool sameColumns =
      m_listModel->Layout() && layout && m_listModel->Layout()->SameColumns(*layout);
  m_listModel->Show(node, layout);
  // Widths are set only when the column set changes, so widths the user dragged stay while the
  // columns remain the same; each width is at least 20, so a stored 5 becomes 20.
  if (layout && !sameColumns) {
    for (size_t i = 0; i < layout->columns.size(); ++i) {
      m_details->header()->resizeSection(static_cast<int>(i),
                                         std::max(20, layout->columns[i].width));
    }
  }
  if (layout && layout->SortColumn() >= 0) {
    m_details->header()->setSortIndicator(
        layout->SortColumn(), layout->SortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
  } else {
    // Section -1 removes the indicator when there is no layout or it has no sort column.
    m_details->header()->setSortIndicator(-1, Qt::AscendingOrder);
  }
  // A new list has no current entry, so the serial is reset to 0 and the pane cleared; a late
  // selection notice for an entry of the old list then no longer matches.
  m_bottomEntry = 0;
  ShowLowerPane(nullptr);
  UpdatePageStatus();
  // The new page brings new entries, so the thumbnail interest list is rebuilt.
  RequestThumbnails();
}

void MainFrame::ShowLowerPane(ArchiveNode* entry) {
  if (!entry) {
    m_bottomModel->Clear();
    return;
  }
  // The pane uses the column layout of the entry itself, not of the list's node.
  m_bottomModel->Show(entry, &m_doc.Layouts().LayoutFor(*entry));
  RequestThumbnails();
}

// The interest list is built anew on every call and handed over as a whole to Replace.
void MainFrame::RequestThumbnails() {
  // Nothing is requested without a thumbnail part or while thumbnails are not wanted.
  if (!m_parts.thumbnails || !m_parts.thumbnailsWanted) return;
  // The interest list: what the lower pane shows, and images the list shows.
  std::vector<ThumbnailJob> jobs;
  auto add = [&jobs](const ArchiveNode* entry) {
    // Entries with a loaded thumbnail are skipped; an image gives a job with its file path and id
    // 0, a series gives a job with an empty path and the series id, but only when it has a device
    // node that is not a disc catalogue.
    if (entry->thumbnailLoaded) return;
    if (const ImageInfo* image = entry->Image()) {
      jobs.push_back({entry->Serial(), image->filePath, 0});
    } else if (const SeriesInfo* series = entry->Series()) {
      const ArchiveNode* device = entry->DeviceNode();
      if (device && !device->discCatalogue) jobs.push_back({entry->Serial(), {}, series->id});
    }
  };
  for (const ArchiveNode* entry : m_bottomModel->PageEntries()) add(entry);
  // Lower-pane entries go first; list entries are added only in the icon and list styles, not in
  // the details table.
  if (m_listStyle != Command::kDetails) {
    for (const ArchiveNode* entry : m_listModel->PageEntries()) add(entry);
  }
  m_parts.thumbnails->Replace(std::move(jobs));
}

void MainFrame::SetListStyle(int command) {
  m_listStyle = command;
  // The style's action is checked, so the menu mark follows the style set from code.
  if (QAction* action = Action(command)) action->setChecked(true);
  if (command == Command::kDetails) {
    m_listStack->setCurrentWidget(m_details);
    // The details table shares the list proxy, which is switched back to small items.
    m_listProxy->SetLarge(false);
  } else {
    m_listStack->setCurrentWidget(m_icons);
    const bool large = command == Command::kLargeIcons;
    m_listProxy->SetLarge(large);
    // Both icon styles use IconMode and every other non-details style ListMode; only kListStyle
    // flows top to bottom. For kSmallIcons: IconMode, left to right, 16 by 16 icons and no grid.
    m_icons->setViewMode(large || command == Command::kSmallIcons ? QListView::IconMode
                                                                  : QListView::ListMode);
    m_icons->setFlow(command == Command::kListStyle ? QListView::TopToBottom
                                                    : QListView::LeftToRight);
    m_icons->setWrapping(true);
    m_icons->setIconSize(
        large ? QSize(CLoadIconThread::kThumbnailSize, CLoadIconThread::kThumbnailSize)
              : QSize(16, 16));
    // An empty size removes the grid, so only large icons sit in fixed 110 by 100 cells.
    m_icons->setGridSize(large ? QSize(110, 100) : QSize());
  }
  // The style decides whether list entries count for thumbnails, so the request is rebuilt.
  RequestThumbnails();
}

void MainFrame::SyncSelectionFlags() {
  const QModelIndexList rows = m_details->selectionModel()->selectedRows();
  // Every entry of the current page is cleared first, so rows no longer selected lose their flag;
  // entries not on this page are not touched.
  for (ArchiveNode* entry : m_listModel->PageEntries()) entry->selected = false;
  for (const QModelIndex& row : rows) {
    // Rows for which EntryAt returns null are skipped.
    if (ArchiveNode* entry = m_listModel->EntryAt(row.row())) entry->selected = true;
  }
}

void MainFrame::ListCurrentChanged() {
  ArchiveNode* entry = CurrentEntry();
  // The stored serial, 0 for none, is what OnUpdate compares selection notices against.
  m_bottomEntry = entry ? entry->Serial() : 0;
  m_doc.ListSelectionChanged(entry);
  UpdateCommands();
}

ArchiveNode* MainFrame::CurrentEntry() const {
  const QModelIndex current = m_details->selectionModel()->currentIndex();
  return current.isValid() ? m_listModel->EntryAt(current.row()) : nullptr;
}

bool MainFrame::TreeHasFocus() const { return m_tree->hasFocus(); }

std::vector<ArchiveNode*> MainFrame::SelectedEntries() const {
  std::vector<ArchiveNode*> entries;
  // With the tree focused, the selection is just the document's current node, or nothing when
  // there is none.
  if (TreeHasFocus()) {
    if (ArchiveNode* node = m_doc.Current()) entries.push_back(node);
    return entries;
  }
  QModelIndexList rows = m_details->selectionModel()->selectedRows();
  // Rows are sorted so entries come in list order, not in the order they were selected.
  std::sort(rows.begin(), rows.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  for (const QModelIndex& row : rows) {
    if (ArchiveNode* entry = m_listModel->EntryAt(row.row())) entries.push_back(entry);
  }
  return entries;
}

void MainFrame::EntryActivated(ArchiveNode* entry) {
  if (!entry) return;
  switch (CStowmarkDoc::DoubleClickAction(*entry, m_parts.settings.doubleClickAction)) {
    case EntryAction::ViewImages:
      m_launcher.ViewImages({entry});
      break;
    case EntryAction::WriteReport:
      m_launcher.WriteReport(*entry);
      break;
    case EntryAction::ViewImagesThenReport: {
      // Only the serial is captured; each posted call finds the entry again, so if it is gone by
      // then, Find fails and that step is skipped.
      const uint64_t serial = entry->Serial();
      // Both are posted: the viewer starts first, then the report writer.
      QMetaObject::invokeMethod(
          this,
          [this, serial] {
            if (ArchiveNode* found = m_doc.Find(serial)) m_launcher.ViewImages({found});
          },
          Qt::QueuedConnection);
      QMetaObject::invokeMethod(
          this,
          [this, serial] {
            if (ArchiveNode* found = m_doc.Find(serial)) m_launcher.WriteReport(*found);
          },
          Qt::QueuedConnection);
      break;
    }
    case EntryAction::Expand:
      m_doc.ExpandEntry(*entry);
      break;
    case EntryAction::None:
      break;
  }
}

// The label appears only with more than one page; Page is zero-based, so the second of three pages
// over 250 entries shows 2, 3 and 250.
void MainFrame::UpdatePageStatus() {
  const ListPaging& paging = m_listModel->Paging();
  if (paging.PageCount() > 1) {
    m_pageLabel->setText(Format(UiText::kPageStatus, {QString::number(paging.Page() + 1),
                                                      QString::number(paging.PageCount()),
                                                      QString::number(paging.Total())}));
  } else {
    m_pageLabel->clear();
  }
}

void MainFrame::UpdateCommands() {
  const std::vector<ArchiveNode*> entries = SelectedEntries();
  const ArchiveNode* first = entries.empty() ? nullptr : entries.front();
  // Capability commands follow the first selected entry only, and are off when nothing is
  // selected.
  auto has = [&](int capability) { return first && first->Has(capability); };
  auto enable = [this](int command, bool on) {
    if (QAction* action = Action(command)) action->setEnabled(on);
  };
  const ArchiveNode* current = m_doc.Current();
  const ArchiveNode* device = current ? current->DeviceNode() : nullptr;
  // Type is -1 when the current node has no device node.
  const int type = device ? device->Device()->type : -1;
  enable(Command::kBack, m_doc.History().CanGoBack());
  enable(Command::kForward, m_doc.History().CanGoForward());
  enable(Command::kUp, current && current->Parent());
  enable(Command::kViewImages, has(Capability::kView));
  enable(Command::kWriteReport, has(Capability::kWriteReport));
  enable(Command::kDelete, has(Capability::kDelete));
  enable(Command::kPatientDetails, has(Capability::kEditDetails));
  enable(Command::kReadHis, has(Capability::kEditDetails));
  enable(Command::kReadRis, first && first->Level() == NodeLevel::Study);
  // Condition query needs a current device with a non-zero object id; cancelling needs a non-empty
  // condition on it.
  enable(Command::kConditionQuery, m_doc.CurrentDevice() && m_doc.CurrentDevice()->ObjectId() != 0);
  enable(Command::kCancelCondition,
         m_doc.CurrentDevice() && !m_doc.CurrentDevice()->condition.IsEmpty());
  enable(Command::kDiscWriting, type == DeviceType::kDiscWriter);
  enable(Command::kDeleteMapped, type == DeviceType::kPatientList);
  enable(Command::kRestoreDisc,
         type == DeviceType::kDiscBuffer || type == DeviceType::kDiscBufferAlt);
  enable(Command::kClearDiscImages, device != nullptr);
  enable(Command::kSave, m_doc.HasUnsavedDetails());
  bool scanning = false, capture = false;
  // Scanning and capture are enabled when at least one device function of that type exists.
  for (const DeviceFunction& function : m_functions) {
    scanning = scanning || function.type == DeviceType::kScanning;
    capture = capture || function.type == DeviceType::kCapture;
  }
  enable(Command::kScanning, scanning);
  enable(Command::kCapture, capture);
  const ListPaging& paging = m_listModel->Paging();
  // First and previous share CanGoBack, next and last share CanGoForward.
  enable(Command::kFirstPage, paging.CanGoBack());
  enable(Command::kPreviousPage, paging.CanGoBack());
  enable(Command::kNextPage, paging.CanGoForward());
  enable(Command::kLastPage, paging.CanGoForward());
  const ArchiveNode* modeDevice = m_doc.CurrentDevice();
  // Four mode actions with consecutive ids follow kModeStandardPatient; each is enabled only for a
  // current device that is not a disc catalogue, and is checked when infoMode equals its mode: i =
  // 0 gives 1, i = 1 to 3 give 100, 101 and 102.
  for (int i = 0; i < 4; ++i) {
    QAction* action = Action(Command::kModeStandardPatient + i);
    if (!action) continue;
    action->setEnabled(modeDevice && !modeDevice->discCatalogue);
    const int mode = i == 0 ? 1 : 99 + i;
    action->setChecked(modeDevice && modeDevice->infoMode == mode);
  }
}

void MainFrame::ShowContextMenu(QWidget* view, const QPoint& position) {
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("248"));
  if (view == m_tree) {
    const QModelIndex index = m_tree->indexAt(position);
    // A right-click in the tree first makes the clicked node current and gives the tree focus, so
    // SelectedEntries and the commands act on that node.
    if (index.isValid() && index != m_tree->currentIndex()) m_tree->setCurrentIndex(index);
    m_tree->setFocus();
  }
  menu.addAction(Action(Command::kExpand));
  // Up and Refresh get new actions with menu text that trigger the shared ones; Up copies the
  // shared action's enabled state as it is now.
  QAction* up = menu.addAction(Text(UiText::kUpMenu), Action(Command::kUp), &QAction::trigger);
  up->setEnabled(Action(Command::kUp)->isEnabled());
  menu.addAction(Text(UiText::kRefreshMenu), Action(Command::kRefresh), &QAction::trigger);
  // Selection, entry and style items appear only for the list views.
  if (view != m_tree) {
    menu.addSeparator();
    menu.addAction(Action(Command::kSelectAll));
    const std::vector<ArchiveNode*> entries = SelectedEntries();
    if (!entries.empty()) {
      const ArchiveNode* entry = entries.front();
      // The first selected entry decides: reports offer only writing a report, images only
      // viewing, other levels whichever of the two their capabilities allow.
      if (entry->Level() == NodeLevel::Report) {
        menu.addAction(Text(UiText::kWriteReportMenu), Action(Command::kWriteReport),
                       &QAction::trigger)
            ->setObjectName(QStringLiteral("319"));
      } else if (entry->Level() == NodeLevel::Image) {
        menu.addAction(Text(UiText::kViewImagesMenu), Action(Command::kViewImages),
                       &QAction::trigger)
            ->setObjectName(QStringLiteral("321"));
      } else {
        if (entry->Has(Capability::kView))
          menu.addAction(Text(UiText::kViewImagesMenu), Action(Command::kViewImages),
                         &QAction::trigger);
        if (entry->Has(Capability::kWriteReport))
          menu.addAction(Text(UiText::kWriteReportMenu), Action(Command::kWriteReport),
                         &QAction::trigger);
      }
      if (entry->Has(Capability::kDelete)) menu.addAction(Action(Command::kDelete));
      if (entry->Has(Capability::kEditDetails)) menu.addAction(Action(Command::kPatientDetails));
      // The copy submenu is added only when it has items and the entry can be copied.
      if (!m_copyMenu->isEmpty() && entry->Has(Capability::kCopy)) menu.addMenu(m_copyMenu);
    }
    QMenu* styles = menu.addMenu(Text(Message::kViewMenu));
    // Command ids kLargeIcons through kDetails are added in order, with the small-icons action
    // placed right after large icons.
    for (int command = Command::kLargeIcons; command <= Command::kDetails; ++command) {
      styles->addAction(Action(command));
      if (command == Command::kLargeIcons) styles->addAction(Action(Command::kSmallIcons));
    }
  }
  // For scroll areas the position is in viewport coordinates, which indexAt also uses, so it is
  // mapped from the viewport.
  auto* scroll = qobject_cast<QAbstractScrollArea*>(view);
  menu.exec((scroll ? scroll->viewport() : view)->mapToGlobal(position));
}

bool MainFrame::eventFilter(QObject* watched, QEvent* event) {
  // A click in the tree moves the focus there; commands then act on the tree's node.
  if (event->type() == QEvent::FocusIn) UpdateCommands();
  // The event is always passed on, so focus still reaches the watched widget.
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace tolmar::archive::ui
