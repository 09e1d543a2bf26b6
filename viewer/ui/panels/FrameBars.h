#pragma once

#include <QObject>
#include <QSize>
#include <array>
#include <map>

#include "viewer/panels/PanelModels.h"

class QAction;
class QDockWidget;
class QMenu;
class QTabWidget;
class QToolBar;
class QWidget;

namespace tolmar::suite {
class ProfileStore;
class StringTable;
}  // namespace tolmar::suite

namespace tolmar::viewer {

class CineToolPage;
class MainFrame;
class MiniImageView;
class ToolPage;

// The main frame's six bars: the standard, measurement and window-preset tool
// bars, the status bar, the thumbnail bar (caption 258) and the tool panel bar
// (caption 260, the eight tool pages). Each has its visibility command (59392,
// 32820, 32840, 59393, 32903, 32904, checkable, in the display menu and in
// menu 154, which a right press on any bar opens); their visibility is kept in
// "Bars". Full screen (32822, Esc) hides them all and brings back those that
// were shown. Command 32925 hides the thumbnail bar (reconstruction uses it).
class FrameBars : public QObject {
  Q_OBJECT
 public:
  FrameBars(MainFrame& frame, suite::ProfileStore* profile, const suite::StringTable& strings);

  QAction* Toggle(FrameBar bar) const { return m_toggles.at(bar); }
  QWidget* Bar(FrameBar bar) const { return m_bars.at(bar); }
  QMenu* BarMenu() const { return m_menu; }
  QTabWidget* Pages() const { return m_pages; }
  MiniImageView* Thumbnails() const { return m_thumbnails; }
  CineToolPage* Cine() const { return m_cine; }
  bool FullScreen() const { return m_visibility.FullScreen(); }

  void ToggleFullScreen();
  // True when the thumbnail bar is hidden or holds the thumbnail of every image.
  bool ThumbnailsSettled() const;
  // Bar visibility and the thumbnail bar's size, when the frame closes.
  void Save();
  // The pages show the view's state again.
  void RefreshPages();

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QToolBar* MakeToolBar(FrameBar bar, std::initializer_list<int> commands);
  void Show(FrameBar bar, bool shown);
  void Apply();

  MainFrame& m_frame;
  suite::ProfileStore* m_profile;
  const suite::StringTable& m_strings;
  BarVisibility m_visibility;
  std::map<FrameBar, QWidget*> m_bars;
  std::map<FrameBar, QAction*> m_toggles;
  QMenu* m_menu = nullptr;
  QTabWidget* m_pages = nullptr;
  MiniImageView* m_thumbnails = nullptr;
  QDockWidget* m_thumbnailDock = nullptr;
  CineToolPage* m_cine = nullptr;
  std::vector<ToolPage*> m_pageList;
  int m_menuBarHeight = -1;
};

}  // namespace tolmar::viewer
