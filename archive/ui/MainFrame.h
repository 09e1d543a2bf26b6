#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "archive/browser/CStowmarkDoc.h"
#include "archive/launch/ArchiveLauncher.h"
#include "suite/ArchiveSettings.h"

class QAction;
class QLabel;
class QListView;
class QMenu;
class QStackedWidget;
class QSplitter;
class QTimer;
class QToolBar;
class QTreeView;

namespace tolmar::db {
class DbConnection;
}
namespace tolmar::suite {
class ProfileStore;
}

namespace tolmar::archive {
class ArchiveTreeModel;
class CLoadIconThread;
class EntryListModel;
}  // namespace tolmar::archive

namespace tolmar::archive::ui {

class EntryDecoration;
class MessagePrompts;
class PatientDetailsWindow;
class QueryBar;
class TreeDecoration;

// Command numbers of the archive manager.
namespace Command {
inline constexpr int kDelete = 32772;
inline constexpr int kRefreshAll = 32773;
inline constexpr int kRefresh = 32776;
inline constexpr int kBack = 32778;
inline constexpr int kForward = 32779;
inline constexpr int kUp = 32780;
inline constexpr int kSelectAll = 32783;
inline constexpr int kPatientDetails = 32784;
inline constexpr int kConditionQuery = 32785;
inline constexpr int kViewImages = 32786;
inline constexpr int kAdministration = 32790;
inline constexpr int kWriteReport = 32799;
inline constexpr int kReadRis = 32801;
inline constexpr int kCancelCondition = 32803;
inline constexpr int kScanning = 32805;
inline constexpr int kCapture = 32806;
inline constexpr int kStatistics = 32807;
inline constexpr int kQueryBar = 32808;
inline constexpr int kModeStandardPatient = 32809;
inline constexpr int kModeEnhancedReport = 32812;
inline constexpr int kDiscWriting = 32816;
inline constexpr int kReadHis = 32817;
inline constexpr int kDeleteMapped = 32822;
inline constexpr int kExpand = 32825;
inline constexpr int kParameters = 32829;
// Commands of this edition without a number of their own before.
inline constexpr int kClearDiscImages = 32830;
inline constexpr int kRestoreDisc = 32831;
inline constexpr int kFirstPage = 32832;
inline constexpr int kPreviousPage = 32833;
inline constexpr int kNextPage = 32834;
inline constexpr int kLastPage = 32835;
inline constexpr int kThumbnails = 32836;
inline constexpr int kFirstDeviceFunction = 33000;
inline constexpr int kSave = 57603;
inline constexpr int kAbout = 57664;
inline constexpr int kExit = 57665;
inline constexpr int kSmallIcons = 59408;
inline constexpr int kLargeIcons = 59409;
inline constexpr int kListStyle = 59410;
inline constexpr int kDetails = 59411;
}  // namespace Command

// The list pane's style as the profile keeps it (the low two bits of a list
// control's style: 0 large icons, 1 details, 2 small icons, 3 list).
int ListStyleBits(int command);
int ListStyleCommand(int bits);

// The archive manager's main window: the device tree on the left, the list
// over the lower pane on the right, the toolbar, the query bar, the menus and
// the context menus. Commands are actions named by their numbers.
class MainFrame : public QMainWindow, public DocumentObserver {
  Q_OBJECT

 public:
  struct Parts {
    CStowmarkDoc& doc;
    ArchiveLauncher& launcher;
    MessagePrompts& prompts;
    suite::ProfileStore& profile;
    suite::ArchiveSettings settings;
    db::DbConnection* database = nullptr;
    CLoadIconThread* thumbnails = nullptr;
    bool thumbnailsWanted = true;
    QString userName;
  };

  explicit MainFrame(Parts parts, QWidget* parent = nullptr);
  ~MainFrame() override;

  // Runs a command by number, as menus, keys and other programs do.
  void RunCommand(int command);
  QAction* Action(int command) const;

  // What the window holds (the program test looks at it).
  QTreeView* TreeView() const { return m_tree; }
  QTreeView* ListView() const { return m_details; }
  QListView* IconView() const { return m_icons; }
  QListView* LowerPane() const { return m_bottom; }
  QueryBar* Bar() const { return m_queryBar; }
  EntryListModel& ListModel() const { return *m_listModel; }
  EntryListModel& LowerModel() const { return *m_bottomModel; }

  // Entries the commands act on: the tree's current node when the tree has
  // the focus, else the list's selected entries.
  std::vector<ArchiveNode*> SelectedEntries() const;
  bool TreeHasFocus() const;

  // Shut-down: timers stop; the settings the window keeps are written.
  void StopTimers();
  void SaveSettings();
  void SetCloseCheck(std::function<bool()> check) { m_closeCheck = std::move(check); }
  void SetCloseHandler(std::function<void()> handler) { m_onClose = std::move(handler); }
  // A tick of the automatic refresh (timers 21 and 22).
  void AutomaticRefresh();

  // DocumentObserver.
  void OnUpdate(UpdateHint hint, ArchiveNode* node) override;
  void OnNodeChanged(ArchiveNode& node) override;
  void OnLoading(ArchiveNode& node, bool busy) override;
  void OnLoadFailed(ArchiveNode& node, const QString& error) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Construction.
  void BuildViews();
  void BuildActions();
  void BuildMenus();
  void BuildToolBar();
  QAction* AddAction(int command, const QString& text, const QKeySequence& key = {});
  void AddDeviceFunctions();

  // Views.
  void ShowList(ArchiveNode* node);
  void ShowLowerPane(ArchiveNode* entry);
  void SetListStyle(int command);
  void SyncSelectionFlags();
  void ListCurrentChanged();
  void EntryActivated(ArchiveNode* entry);
  void RequestThumbnails();
  void UpdatePageStatus();
  void UpdateCommands();
  void ShowContextMenu(QWidget* view, const QPoint& position);
  ArchiveNode* CurrentEntry() const;

  // Commands.
  void ViewImages();
  void WriteReport();
  void DeleteEntries();
  void QueryBarButton(int button);
  void OpenConditionDialog();
  void StoreCondition(ArchiveNode& device, const DeviceCondition& condition, bool askWhenEmpty);
  void OpenParameterPage();
  void TogglePatientDetails();
  void SaveDetails();
  void RunDeviceFunction(int command);
  void ClearDiscImages();
  void RestartAutoRefresh();

  Parts m_parts;
  CStowmarkDoc& m_doc;
  ArchiveLauncher& m_launcher;
  std::unique_ptr<ArchiveTreeModel> m_treeModel;
  TreeDecoration* m_treeProxy = nullptr;
  std::unique_ptr<EntryListModel> m_listModel;
  EntryDecoration* m_listProxy = nullptr;
  std::unique_ptr<EntryListModel> m_bottomModel;
  EntryDecoration* m_bottomProxy = nullptr;
  QTreeView* m_tree = nullptr;
  QStackedWidget* m_listStack = nullptr;
  QTreeView* m_details = nullptr;
  QListView* m_icons = nullptr;
  QListView* m_bottom = nullptr;
  QSplitter* m_rightSplitter = nullptr;
  QueryBar* m_queryBar = nullptr;
  QToolBar* m_queryToolBar = nullptr;
  QToolBar* m_toolBar = nullptr;
  QLabel* m_pageLabel = nullptr;
  QLabel* m_userLabel = nullptr;
  QTimer* m_autoTimer = nullptr;  // timer 21
  PatientDetailsWindow* m_details_window = nullptr;
  std::map<int, QAction*> m_actions;
  std::vector<DeviceFunction> m_functions;
  QMenu* m_copyMenu = nullptr;
  int m_listStyle = Command::kDetails;
  uint64_t m_bottomEntry = 0;
  bool m_syncingTree = false;
  bool m_refreshing = false;
  std::function<bool()> m_closeCheck;
  std::function<void()> m_onClose;
};

}  // namespace tolmar::archive::ui
