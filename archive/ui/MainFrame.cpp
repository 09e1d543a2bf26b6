/*
 * Builds the archive manager's main window: the archive tree, a list shown either as details or as
 * icons, a bottom thumbnail strip and the query bar, all driven by the document. Every command is
 * a QAction kept in a map under its command number; menus and toolbars reuse these same actions,
 * and all of them route to RunCommand. The window registers as a document observer in its
 * constructor and removes itself in its destructor. The view signals feed selection, expansion and
 * column clicks back into the document and the list model.
 */
#include "archive/ui/MainFrame.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include "archive/browser/ArchiveTreeModel.h"
#include "archive/browser/CLoadIconThread.h"
#include "archive/browser/EntryListModel.h"
#include "archive/ui/ArchiveIcons.h"
#include "archive/ui/MessagePrompts.h"
#include "archive/ui/PatientDetailsWindow.h"
#include "archive/ui/QueryBar.h"
#include "archive/ui/UiText.h"
#include "suite/ProfileStore.h"
#include "suite/WindowPlacement.h"

namespace tolmar::archive::ui {
namespace {

constexpr int kTreeWidth = 200;
// The bottom strip's icon size equals the thumbnail thread's image size, so thumbnails appear
// unscaled.
constexpr int kLargeIconSize = CLoadIconThread::kThumbnailSize;

}  // namespace

// Turns a list-style command into the stored style bits: large icons 0, details 1, small icons 2,
// list 3; any other command gives details.
int ListStyleBits(int command) {
  switch (command) {
    case Command::kLargeIcons:
      return 0;
    case Command::kSmallIcons:
      return 2;
    case Command::kListStyle:
      return 3;
    default:
      return 1;
  }
}

// Inverse of ListStyleBits; only the low two bits count, e.g. 6 & 3 = 2 gives small icons and 5 &
// 3 = 1 gives details.
int ListStyleCommand(int bits) {
  switch (bits & 3) {
    case 0:
      return Command::kLargeIcons;
    case 2:
      return Command::kSmallIcons;
    case 3:
      return Command::kListStyle;
    default:
      return Command::kDetails;
  }
}

// The document and launcher references are taken from the stored parts.
MainFrame::MainFrame(Parts parts, QWidget* parent)
    : QMainWindow(parent),
      m_parts(std::move(parts)),
      m_doc(m_parts.doc),
      m_launcher(m_parts.launcher) {
  // The title is the program's name alone, so other programs find the window by it.
  setWindowTitle(Text(57344));
  setObjectName(QStringLiteral("MainFrame"));
  // Prompts get this window as their parent from here on.
  m_parts.prompts.SetParent(this);
  BuildViews();
  BuildActions();
  BuildMenus();
  BuildToolBar();
  // The user name is fixed for the window's lifetime.
  m_userLabel = new QLabel(Format(UiText::kCurrentUser, {m_parts.userName}), this);
  m_pageLabel = new QLabel(this);
  statusBar()->addPermanentWidget(m_pageLabel);
  statusBar()->addPermanentWidget(m_userLabel);

  // The query bar is restored before the list style is set.
  m_queryBar->Restore(m_parts.settings.conditionDate, m_parts.settings.conditionModality);
  // An empty or missing ListStyle entry counts as not saved, and then the stored style bits are
  // not used.
  const bool styleSaved =
      !m_parts.profile.GetProfileString(QStringLiteral("Settings"), QStringLiteral("ListStyle"), {})
           .isEmpty();
  // The built-in style is details.
  SetListStyle(styleSaved ? ListStyleCommand(m_parts.settings.listStyle) : Command::kDetails);

  m_autoTimer = new QTimer(this);
  m_autoTimer->setObjectName(QStringLiteral("21"));
  connect(m_autoTimer, &QTimer::timeout, this, &MainFrame::AutomaticRefresh);
  // The timer is configured after it is connected, so the first timeout already reaches
  // AutomaticRefresh.
  RestartAutoRefresh();
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) {
            // Coming back to the front triggers one refresh a second later, but only while auto
            // refresh is on.
            if (state == Qt::ApplicationActive && m_parts.settings.autoRefresh) {
              QTimer::singleShot(1000, this, &MainFrame::AutomaticRefresh);  // timer 22
            }
          });

  // Where the window was, cut to the clipping rectangle; the desktop otherwise.
  const QRect desktop = QGuiApplication::primaryScreen()
                            ? QGuiApplication::primaryScreen()->availableGeometry()
                            : QRect(0, 0, 1280, 800);
  const suite::ScreenRect place = suite::PlaceMainWindow(
      m_parts.profile, {desktop.left(), desktop.top(), desktop.right() + 1, desktop.bottom() + 1});
  setGeometry(place.left, place.top, place.Width(), place.Height());

  // Registered last, when every view and action exists, because updates can arrive from here on.
  m_doc.AddObserver(this);
  UpdateCommands();
}

MainFrame::~MainFrame() {
  m_doc.RemoveObserver(this);
  // Pending thumbnail requests are dropped, since the views that asked for them are going away.
  if (m_parts.thumbnails) m_parts.thumbnails->Clear();
}

void MainFrame::BuildViews() {
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  // The source models are owned here; the proxies and views are Qt children of the window.
  m_treeModel = std::make_unique<ArchiveTreeModel>(m_doc);
  m_treeProxy = new TreeDecoration(this);
  m_treeProxy->setSourceModel(m_treeModel.get());
  m_tree = new QTreeView(splitter);
  m_tree->setObjectName(QStringLiteral("CLeftView"));
  m_tree->setModel(m_treeProxy);
  m_tree->setHeaderHidden(true);
  m_tree->setUniformRowHeights(true);
  m_tree->setContextMenuPolicy(Qt::CustomContextMenu);

  m_rightSplitter = new QSplitter(Qt::Vertical, splitter);
  m_listModel = std::make_unique<EntryListModel>(m_doc.Registry());
  m_listProxy = new EntryDecoration(this);
  m_listProxy->setSourceModel(m_listModel.get());
  m_listStack = new QStackedWidget(m_rightSplitter);
  m_listStack->setObjectName(QStringLiteral("CRightView"));
  m_details = new QTreeView(m_listStack);
  m_details->setObjectName(QStringLiteral("ListDetails"));
  // Both list views share one proxy and, below, one selection model, so a selection survives a
  // change between details and icons.
  m_details->setModel(m_listProxy);
  m_details->setRootIsDecorated(false);
  m_details->setUniformRowHeights(true);
  m_details->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_details->setAllColumnsShowFocus(true);
  m_details->header()->setSectionsClickable(true);
  m_details->header()->setSortIndicatorShown(true);
  m_details->setContextMenuPolicy(Qt::CustomContextMenu);
  m_icons = new QListView(m_listStack);
  m_icons->setObjectName(QStringLiteral("ListIcons"));
  m_icons->setModel(m_listProxy);
  m_icons->setSelectionModel(m_details->selectionModel());
  m_icons->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_icons->setResizeMode(QListView::Adjust);
  m_icons->setContextMenuPolicy(Qt::CustomContextMenu);
  m_listStack->addWidget(m_details);
  m_listStack->addWidget(m_icons);

  m_bottomModel = std::make_unique<EntryListModel>(m_doc.Registry());
  m_bottomProxy = new EntryDecoration(this);
  // The bottom strip always asks for the large style.
  m_bottomProxy->SetLarge(true);
  m_bottomProxy->setSourceModel(m_bottomModel.get());
  m_bottom = new QListView(m_rightSplitter);
  m_bottom->setObjectName(QStringLiteral("CBottomView"));
  m_bottom->setModel(m_bottomProxy);
  m_bottom->setViewMode(QListView::IconMode);
  m_bottom->setIconSize(QSize(kLargeIconSize, kLargeIconSize));
  m_bottom->setResizeMode(QListView::Adjust);
  m_bottom->setWordWrap(true);
  m_bottom->setContextMenuPolicy(Qt::CustomContextMenu);

  splitter->setSizes({kTreeWidth, 800});
  // The upper list height comes from the settings; the strip starts at 200.
  m_rightSplitter->setSizes({m_parts.settings.rightHeight, 200});
  setCentralWidget(splitter);

  m_queryBar = new QueryBar(this);
  m_queryToolBar = new QToolBar(Text(UiText::kQueryBar), this);
  m_queryToolBar->setObjectName(QStringLiteral("QueryBar"));
  m_queryToolBar->addWidget(m_queryBar);
  connect(m_queryBar, &QueryBar::ButtonPressed, this, &MainFrame::QueryBarButton);

  connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            // The flag is set while the frame moves the tree itself, so that change is not sent
            // back to the document.
            if (m_syncingTree) return;
            ArchiveNode* node = m_treeModel->NodeAt(m_treeProxy->mapToSource(current));
            // Selecting the node that is already current is skipped, which also stops document
            // updates from echoing back.
            if (node && node != m_doc.Current()) m_doc.SelectNode(*node);
          });
  connect(m_tree, &QTreeView::expanded, this, [this](const QModelIndex& index) {
    // Children are loaded when a node is opened, not when the tree is built.
    if (ArchiveNode* node = m_treeModel->NodeAt(m_treeProxy->mapToSource(index)))
      m_doc.EnsureChildren(*node);
  });
  connect(m_details->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    SyncSelectionFlags();
    UpdateCommands();
  });
  connect(m_details->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &MainFrame::ListCurrentChanged);
  connect(m_details->header(), &QHeaderView::sectionClicked, this, [this](int section) {
    // The click goes to the model, which owns the sort order; the indicator is then set from the
    // layout, not from Qt's own guess.
    m_listModel->ClickColumn(section);
    const ColumnLayout* layout = m_listModel->Layout();
    if (layout) {
      m_details->header()->setSortIndicator(layout->SortColumn(), layout->SortDescending()
                                                                      ? Qt::DescendingOrder
                                                                      : Qt::AscendingOrder);
    }
    UpdatePageStatus();
    RequestThumbnails();
  });
  connect(m_details->header(), &QHeaderView::sectionResized, this,
          [this](int section, int, int size) {
            // The details style remembers its widths in the layout.
            ColumnLayout* layout = m_listModel->Layout();
            // Widths outside the layout's column count are ignored.
            if (layout && section < static_cast<int>(layout->columns.size()))
              layout->columns[static_cast<size_t>(section)].width = size;
          });
  for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*>{m_details, m_icons}) {
    connect(view, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
      // Proxy and source rows match one to one, so the view's row is used directly in the source
      // model.
      EntryActivated(m_listModel->EntryAt(index.row()));
    });
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& position) { ShowContextMenu(view, position); });
    // Both list views and the tree pass their events through this window's eventFilter.
    view->installEventFilter(this);
  }
  m_tree->installEventFilter(this);
  connect(m_bottom, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
    EntryActivated(m_bottomModel->EntryAt(index.row()));
  });
  connect(m_tree, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& position) { ShowContextMenu(m_tree, position); });
  connect(m_bottom, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& position) { ShowContextMenu(m_bottom, position); });
}

QAction* MainFrame::AddAction(int command, const QString& text, const QKeySequence& key) {
  auto* action = new QAction(text, this);
  action->setObjectName(QString::number(command));
  // Actions without a key get no shortcut; the others work anywhere in this window.
  if (!key.isEmpty()) {
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
  }
  connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
  // The map keeps one action per command; adding the same command again replaces the entry.
  m_actions[command] = action;
  // Adding the action to the window keeps its shortcut active even when no menu or toolbar shows
  // it.
  addAction(action);
  return action;
}

QAction* MainFrame::Action(int command) const {
  const auto it = m_actions.find(command);
  // Unknown commands give null, which menus and toolbars receive as they are.
  return it == m_actions.end() ? nullptr : it->second;
}

void MainFrame::BuildActions() {
  QStyle* style = QApplication::style();
  AddAction(Command::kBack, Text(32778), QKeySequence(Qt::ALT | Qt::Key_Left))
      ->setIcon(style->standardIcon(QStyle::SP_ArrowBack));
  AddAction(Command::kForward, Text(32779), QKeySequence(Qt::ALT | Qt::Key_Right))
      ->setIcon(style->standardIcon(QStyle::SP_ArrowForward));
  AddAction(Command::kUp, Text(32780), QKeySequence(Qt::ALT | Qt::Key_Up))
      ->setIcon(style->standardIcon(QStyle::SP_ArrowUp));
  AddAction(Command::kRefresh, Text(32776), QKeySequence(Qt::Key_F5))
      ->setIcon(style->standardIcon(QStyle::SP_BrowserReload));
  AddAction(Command::kRefreshAll, Text(UiText::kRefreshAll), QKeySequence(Qt::CTRL | Qt::Key_F5));
  AddAction(Command::kViewImages, Text(32786))
      ->setIcon(style->standardIcon(QStyle::SP_FileDialogContentsView));
  AddAction(Command::kWriteReport, Text(32799))
      ->setIcon(style->standardIcon(QStyle::SP_FileDialogDetailedView));
  AddAction(Command::kSelectAll, Text(UiText::kSelectAll), QKeySequence(Qt::CTRL | Qt::Key_A));
  AddAction(Command::kDelete, Text(UiText::kDelete), QKeySequence(Qt::CTRL | Qt::Key_Delete));
  AddAction(Command::kExpand, Text(32825));
  AddAction(Command::kPatientDetails, Text(UiText::kPatientDetails))->setCheckable(true);
  AddAction(Command::kSave, Text(UiText::kSave), QKeySequence(Qt::CTRL | Qt::Key_S));
  AddAction(Command::kConditionQuery, Text(32785), QKeySequence(Qt::CTRL | Qt::Key_F));
  AddAction(Command::kCancelCondition, Text(32803));
  QAction* bar = AddAction(Command::kQueryBar, Text(UiText::kQueryBar));
  bar->setCheckable(true);
  // The query bar starts shown, so its action starts checked.
  bar->setChecked(true);
  AddAction(Command::kParameters, Text(UiText::kParameterMenu));
  QAction* thumbnails = AddAction(Command::kThumbnails, Text(UiText::kThumbnails));
  thumbnails->setCheckable(true);
  thumbnails->setChecked(m_parts.thumbnailsWanted);
  AddAction(Command::kAdministration, Text(32790));
  AddAction(Command::kStatistics, Text(32807));
  AddAction(Command::kScanning, Text(32805));
  AddAction(Command::kCapture, Text(32806));
  AddAction(Command::kDiscWriting, Text(32816));
  AddAction(Command::kReadHis, Text(32817));
  AddAction(Command::kReadRis, Text(32801));
  AddAction(Command::kDeleteMapped, Text(UiText::kDeleteMapped));
  AddAction(Command::kClearDiscImages, Text(UiText::kClearDisc));
  AddAction(Command::kRestoreDisc, Text(UiText::kRestoreDisc));
  AddAction(Command::kFirstPage, Text(UiText::kFirstPage), QKeySequence(Qt::CTRL | Qt::Key_Home));
  AddAction(Command::kPreviousPage, Text(UiText::kPreviousPage),
            QKeySequence(Qt::CTRL | Qt::Key_PageUp));
  AddAction(Command::kNextPage, Text(UiText::kNextPage), QKeySequence(Qt::CTRL | Qt::Key_PageDown));
  AddAction(Command::kLastPage, Text(UiText::kLastPage), QKeySequence(Qt::CTRL | Qt::Key_End));
  AddAction(Command::kAbout, Text(UiText::kAbout));
  AddAction(Command::kExit, Text(UiText::kExit), QKeySequence(Qt::ALT | Qt::Key_F4));
  auto* styles = new QActionGroup(this);
  // The style commands are consecutive numbers, and each one's text id is the command number
  // itself; the group makes them exclusive.
  for (int command = Command::kSmallIcons; command <= Command::kDetails; ++command) {
    QAction* action = AddAction(command, Text(command));
    action->setCheckable(true);
    styles->addAction(action);
  }
  auto* modes = new QActionGroup(this);
  // The four information modes are consecutive commands with consecutive text ids, and also
  // exclusive.
  for (int i = 0; i < 4; ++i) {
    QAction* action =
        AddAction(Command::kModeStandardPatient + i, Text(UiText::kModeStandardPatient + i));
    action->setCheckable(true);
    modes->addAction(action);
  }
}

void MainFrame::BuildMenus() {
  auto action = [this](int command) { return Action(command); };
  QMenu* file = menuBar()->addMenu(Text(UiText::kMenuFile));
  QAction* view = action(Command::kViewImages);
  QAction* report = action(Command::kWriteReport);
  // The menus carry the long captions; the toolbar the short ones.
  auto* viewItem = file->addAction(Text(UiText::kViewImagesMenu), view, &QAction::trigger);
  viewItem->setObjectName(QStringLiteral("menu-32786"));
  auto* reportItem = file->addAction(Text(UiText::kWriteReportMenu), report, &QAction::trigger);
  reportItem->setObjectName(QStringLiteral("menu-32799"));
  file->addAction(action(Command::kSave));
  file->addSeparator();
  file->addAction(action(Command::kScanning));
  file->addAction(action(Command::kCapture));
  file->addSeparator();
  file->addAction(action(Command::kAdministration));
  file->addAction(action(Command::kStatistics));
  file->addAction(action(Command::kParameters));
  file->addSeparator();
  file->addAction(action(Command::kExit));

  QMenu* edit = menuBar()->addMenu(Text(UiText::kMenuEdit));
  edit->addAction(action(Command::kSelectAll));
  edit->addAction(action(Command::kDelete));
  edit->addSeparator();
  edit->addAction(action(Command::kPatientDetails));
  edit->addAction(action(Command::kReadHis));
  edit->addAction(action(Command::kReadRis));

  QMenu* viewMenu = menuBar()->addMenu(Text(UiText::kMenuView));
  for (int command : {Command::kBack, Command::kForward, Command::kUp, Command::kRefresh,
                      Command::kRefreshAll, Command::kExpand}) {
    viewMenu->addAction(action(command));
  }
  viewMenu->addSeparator();
  for (int command = Command::kLargeIcons; command <= Command::kDetails; ++command) {
    viewMenu->addAction(action(command));
    // Small icons is inserted directly after large icons, as in the toolbar's style menu.
    if (command == Command::kLargeIcons) viewMenu->addAction(action(Command::kSmallIcons));
  }
  viewMenu->addSeparator();
  for (int command :
       {Command::kFirstPage, Command::kPreviousPage, Command::kNextPage, Command::kLastPage}) {
    viewMenu->addAction(action(command));
  }
  viewMenu->addSeparator();
  QMenu* modes = viewMenu->addMenu(Text(UiText::kInfoMode));
  for (int i = 0; i < 4; ++i) modes->addAction(action(Command::kModeStandardPatient + i));
  viewMenu->addAction(action(Command::kQueryBar));
  viewMenu->addAction(action(Command::kThumbnails));

  QMenu* query = menuBar()->addMenu(Text(UiText::kMenuQuery));
  query->addAction(action(Command::kConditionQuery));
  query->addAction(action(Command::kCancelCondition));

  QMenu* device = menuBar()->addMenu(Text(UiText::kMenuDevice));
  // The copy menu starts empty; AddDeviceFunctions fills it.
  m_copyMenu = device->addMenu(Text(UiText::kCopyTo));
  device->addAction(action(Command::kClearDiscImages));
  device->addAction(action(Command::kRestoreDisc));
  device->addAction(action(Command::kDiscWriting));
  device->addAction(action(Command::kDeleteMapped));

  QMenu* help = menuBar()->addMenu(Text(UiText::kMenuHelp));
  help->addAction(action(Command::kAbout));
}

void MainFrame::BuildToolBar() {
  m_toolBar = new QToolBar(this);
  m_toolBar->setObjectName(QStringLiteral("ToolBar"));
  m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  m_toolBar->setIconSize(QSize(22, 22));
  for (int command : {Command::kBack, Command::kForward, Command::kUp})
    m_toolBar->addAction(Action(command));
  m_toolBar->addSeparator();
  for (int command : {Command::kRefresh, Command::kViewImages, Command::kWriteReport}) {
    m_toolBar->addAction(Action(command));
  }
  m_toolBar->addSeparator();
  auto* styles = new QMenu(this);
  // The same style actions as the view menu, so a check mark set in one place also shows in the
  // other.
  for (int command = Command::kLargeIcons; command <= Command::kDetails; ++command) {
    styles->addAction(Action(command));
    if (command == Command::kLargeIcons) styles->addAction(Action(Command::kSmallIcons));
  }
  auto* viewButton = new QToolButton(m_toolBar);
  viewButton->setObjectName(QStringLiteral("237"));
  viewButton->setText(Text(Message::kViewMenu));
  viewButton->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogListView));
  viewButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  viewButton->setPopupMode(QToolButton::InstantPopup);
  viewButton->setMenu(styles);
  m_toolBar->addWidget(viewButton);
  // The toolbar on the first row, the query bar on its own row below it.
  addToolBar(Qt::TopToolBarArea, m_toolBar);
  addToolBarBreak(Qt::TopToolBarArea);
  addToolBar(Qt::TopToolBarArea, m_queryToolBar);
}

void MainFrame::AddDeviceFunctions() {
  // The function list is rebuilt from the whole tree, numbering commands from the first
  // device-function command.
  m_functions = BuildDeviceFunctions(m_doc.Root(), Command::kFirstDeviceFunction);
  // Clearing first removes the previous entries, so a second call does not duplicate them.
  m_copyMenu->clear();
  for (const DeviceFunction& function : m_functions) {
    // Functions without a destination get no menu entry, but they stay in m_functions.
    if (function.destination.isEmpty()) continue;
    QAction* action = m_copyMenu->addAction(function.destination);
    action->setObjectName(QString::number(function.command));
    connect(action, &QAction::triggered, this,
            [this, command = function.command] { RunDeviceFunction(command); });
  }
}

}  // namespace tolmar::archive::ui
