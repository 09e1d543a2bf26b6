/*
 * Builds the main frame's tool bars, thumbnail dock and tool-page dock, and keeps them in m_bars
 * keyed by FrameBar. Each bar gets a checkable toggle in m_toggles, and those toggles feed both
 * the context menu and the frame. m_visibility is the single record of which bars are shown: Show
 * and ToggleFullScreen change it, and Apply pushes it onto the widgets and check marks. Tool pages
 * are refreshed only while the panel dock is visible, either on tab changes or after view changes.
 */
#include "viewer/ui/panels/FrameBars.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

#include "suite/ProfileStore.h"
#include "suite/StringTable.h"
#include "viewer/panels/ThumbnailMaker.h"
#include "viewer/ui/MainFrame.h"
#include "viewer/ui/PictoriumView.h"
#include "viewer/ui/panels/MiniImageView.h"
#include "viewer/ui/panels/ToolPages.h"

namespace tolmar::viewer {
namespace {

// Profile section holding bar visibility and the thumbnail dock size.
const QString kBars = QStringLiteral("Bars");
constexpr int kBarMenu = 154;
constexpr int kHideThumbnails = 32925;

}  // namespace

FrameBars::FrameBars(MainFrame& frame, suite::ProfileStore* profile,
                     const suite::StringTable& strings)
    : QObject(&frame), m_frame(frame), m_profile(profile), m_strings(strings) {
  // Without a profile the visibility keeps BarVisibility's defaults and nothing is saved.
  if (m_profile) m_visibility = BarVisibility::Read(*m_profile);
  m_bars[FrameBar::Standard] = MakeToolBar(
      FrameBar::Standard,
      {57601, 57604, 57607, 57635, 57634, 32792, 32854, 32784, 32785, 32786, 32788, 32822});
  m_bars[FrameBar::Measure] = MakeToolBar(
      FrameBar::Measure,
      {32776, 32777, 32783, 32778, 32781, 32779, 32780, 32782, 32858, 32771, 32772, 32795});
  m_bars[FrameBar::WindowPresets] = MakeToolBar(
      FrameBar::WindowPresets, {32825, 32826, 32827, 32828, 32829, 32883, 32884, 32885, 32830});
  // The status bar is managed like the docks but is owned by the frame.
  m_bars[FrameBar::Status] = m_frame.statusBar();

  m_thumbnailDock = new QDockWidget(m_strings.Text(258), &m_frame);
  m_thumbnailDock->setObjectName(QString::number(static_cast<int>(FrameBar::Thumbnails)));
  m_thumbnails = new MiniImageView(m_frame, m_thumbnailDock);
  if (m_profile) {
    // Each side defaults to 160 when the profile has no value.
    m_thumbnails->SetSizeHint(QSize(m_profile->GetProfileInt(kBars, "MiniWndWidth", 160),
                                    m_profile->GetProfileInt(kBars, "MiniWndHeight", 160)));
  }
  m_thumbnailDock->setWidget(m_thumbnails);
  m_frame.addDockWidget(Qt::LeftDockWidgetArea, m_thumbnailDock);
  m_bars[FrameBar::Thumbnails] = m_thumbnailDock;

  auto* panelDock = new QDockWidget(m_strings.Text(260), &m_frame);
  panelDock->setObjectName(QString::number(static_cast<int>(FrameBar::Panels)));
  m_pages = new QTabWidget(panelDock);
  m_pages->setObjectName(QStringLiteral("ToolPages"));
  m_pages->setTabPosition(QTabWidget::South);
  // Kept apart from the others so Cine() can return it.
  m_cine = new CineToolPage(m_frame, m_strings, m_pages);
  const std::vector<std::pair<int, ToolPage*>> pages = {
      {262, new WindowToolPage(m_frame, m_pages)},
      {267, new MeasureToolPage(m_frame, m_strings, m_pages)},
      {268, new LayoutsToolPage(m_frame, m_profile, m_pages)},
      {275, m_cine},
      {271, new MergeToolPage(m_frame, m_profile, m_pages)},
      {278, new ZoomToolPage(m_frame, m_pages)},
      {281, new GeneralToolPage(m_frame, m_profile, m_pages)},
      {284, new FilterToolPage(m_frame, m_pages)}};
  // Each page's tab caption is looked up in the string table by the number paired with it.
  for (const auto& [caption, page] : pages) {
    m_pages->addTab(page, m_strings.Text(caption));
    m_pageList.push_back(page);
  }
  panelDock->setWidget(m_pages);
  m_frame.addDockWidget(Qt::RightDockWidgetArea, panelDock);
  m_bars[FrameBar::Panels] = panelDock;
  connect(m_pages, &QTabWidget::currentChanged, this, &FrameBars::RefreshPages);
  connect(&m_frame.View(), &PictoriumView::Changed, this, [this] {
    // Once per burst of changes, and only for the page in front.
    QTimer::singleShot(0, this, &FrameBars::RefreshPages);
  });

  m_menu = new QMenu(&m_frame);
  m_menu->setObjectName(QString::number(kBarMenu));
  // Every bar in kFrameBars gets its toggle before Apply runs; Apply and Show use at(), which
  // throws for a bar with no entry.
  for (const FrameBar bar : kFrameBars) {
    const int id = static_cast<int>(bar);
    auto* toggle = new QAction(m_strings.Text(id), &m_frame);
    toggle->setObjectName(QString::number(id));
    toggle->setCheckable(true);
    connect(toggle, &QAction::triggered, this, [this, bar](bool on) { Show(bar, on); });
    m_toggles[bar] = toggle;
    m_menu->addAction(toggle);
    m_frame.AddBarToggle(toggle);
    // Lets eventFilter turn a right press on the bar into the bar menu.
    m_bars[bar]->installEventFilter(this);
  }
  auto* hide = new QAction(&m_frame);
  hide->setObjectName(QString::number(kHideThumbnails));
  // Has no text and is in no menu; it is attached to the frame only so it can be triggered, and
  // found by its numeric name.
  connect(hide, &QAction::triggered, this, [this] { Show(FrameBar::Thumbnails, false); });
  m_frame.addAction(hide);
  // Only the text before the first tab is kept; for example "A\tB" becomes "A".
  auto* fullScreen = new QAction(m_strings.Text(32822).section(QLatin1Char('\t'), 0, 0), &m_frame);
  fullScreen->setObjectName(QStringLiteral("32822"));
  connect(fullScreen, &QAction::triggered, this, &FrameBars::ToggleFullScreen);
  m_frame.AddBarToggle(fullScreen);
  Apply();
}

QToolBar* FrameBars::MakeToolBar(FrameBar bar, std::initializer_list<int> commands) {
  auto* toolBar =
      new QToolBar(m_strings.Text(static_cast<int>(bar)).section(QLatin1Char('('), 0, 0), &m_frame);
  toolBar->setObjectName(QString::number(static_cast<int>(bar)));
  // The frame's own commands, found by number once the menus exist.
  QTimer::singleShot(0, toolBar, [this, toolBar, commands = std::vector<int>(commands)] {
    for (const int id : commands) {
      if (QAction* action = m_frame.findChild<QAction*>(QString::number(id)))
        toolBar->addAction(action);
    }
  });
  m_frame.addToolBar(toolBar);
  return toolBar;
}

void FrameBars::Show(FrameBar bar, bool shown) {
  m_visibility.SetShown(bar, shown);
  m_bars.at(bar)->setVisible(shown);
  // setChecked does not emit triggered, so this does not call Show again.
  m_toggles.at(bar)->setChecked(shown);
  // RefreshPages does nothing while the panel dock is hidden, so pages catch up when they
  // reappear.
  if (shown) RefreshPages();
}

void FrameBars::Apply() {
  for (const FrameBar bar : kFrameBars) {
    const bool shown = m_visibility.Shown(bar);
    m_bars.at(bar)->setVisible(shown);
    m_toggles.at(bar)->setChecked(shown);
  }
}

void FrameBars::ToggleFullScreen() {
  m_visibility.ToggleFullScreen();
  if (m_visibility.FullScreen()) {
    // The menu bar goes out of sight but keeps working: its shortcuts stay.
    m_menuBarHeight = m_frame.menuBar()->maximumHeight();
    m_frame.menuBar()->setMaximumHeight(0);
    Apply();
    m_frame.showFullScreen();
  } else {
    m_frame.menuBar()->setMaximumHeight(m_menuBarHeight < 0 ? QWIDGETSIZE_MAX : m_menuBarHeight);
    m_frame.showNormal();
    Apply();
  }
}

bool FrameBars::ThumbnailsSettled() const {
  // A hidden dock does not hold up callers waiting for thumbnails.
  if (!m_thumbnailDock->isVisible()) return true;
  CPictoriumDoc& doc = m_frame.Model().Document();
  int images = 0;
  for (const auto& cell : doc.Cells()) images += cell->ImageCount();
  // Thumbnails are requested while painting, so asking for a repaint keeps the maker working
  // towards the total.
  m_thumbnails->update();
  return m_thumbnails->Maker().Pending() == 0 && m_thumbnails->Maker().Ready() >= images;
}

void FrameBars::Save() {
  if (!m_profile) return;
  m_visibility.Save(*m_profile);
  // The size is written only while the dock is visible; otherwise the profile keeps the last
  // stored size.
  if (m_thumbnailDock->isVisible()) {
    m_profile->WriteProfileInt(kBars, "MiniWndWidth", m_thumbnails->width());
    m_profile->WriteProfileInt(kBars, "MiniWndHeight", m_thumbnails->height());
  }
}

void FrameBars::RefreshPages() {
  if (!m_bars.at(FrameBar::Panels)->isVisible()) return;
  if (auto* page = qobject_cast<ToolPage*>(m_pages->currentWidget())) page->Refresh();
}

bool FrameBars::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ContextMenu) {
    // Only the bars registered in the constructor open the menu; the event is consumed so the
    // widget shows no menu of its own.
    for (const auto& [bar, widget] : m_bars) {
      if (widget == watched) {
        m_menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
      }
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tolmar::viewer
