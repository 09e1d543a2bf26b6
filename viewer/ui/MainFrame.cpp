/*
 * Assembles the viewer's main window: the image view with its vertical scroll bar, a status bar
 * with a load progress bar, a cancel pane and a pixel readout, and the menus whose commands drive
 * PictoriumViewModel and the document. AddCommand wraps every command so that, after it runs, the
 * scroll bar is resynchronised and the view repainted. The frame observes the document; the load
 * callbacks drive the progress bar, and a double-click on the cancel pane stops the tracked loader
 * thread. Loads requested through RequestLoad are deferred to the event loop, then run through the
 * Relayhouse wait, and the answer's files are handed to the document in one batch.
 */
#include "viewer/ui/MainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

#include "suite/ItemText.h"
#include "suite/ProfileStore.h"
#include "suite/RelayhouseWait.h"
#include "suite/StringTable.h"
#include "suite/WindowPlacement.h"
#include "viewer/CLoadImageThread.h"
#include "viewer/ImageGroupTable.h"
#include "viewer/ui/FormatDialog.h"
#include "viewer/ui/CineCommands.h"
#include "viewer/ui/OutputCommands.h"
#include "viewer/ui/ReconstructionCommands.h"
#include "viewer/ui/PictoriumView.h"
#include "viewer/ui/ShutterDialog.h"
#include "viewer/ui/SortKeyDialog.h"
#include "viewer/ui/StartTiming.h"
#include "viewer/ui/panels/FrameBars.h"

namespace tolmar::viewer {
namespace {

// How long a load runs before the status bar shows its progress.
constexpr int kProgressDelayMs = 50;

// The Relayhouse wait as the user sees it: message boxes and a cancellable wait window.
class LoadPrompts : public suite::RelayhousePrompts {
 public:
  // The wait window is built with no cancel text, which gives it no cancel button, and then gets
  // one; its 0..0 range shows a busy indicator. It is non-modal so the frame stays usable, and it
  // closes when the prompts object is destroyed.
  LoadPrompts(QWidget* parent, const QString& waitText) : m_parent(parent) {
    m_wait = std::make_unique<QProgressDialog>(waitText, QString(), 0, 0, parent);
    m_wait->setWindowModality(Qt::NonModal);
    m_wait->setCancelButtonText(QMessageBox::tr("Cancel"));
    m_wait->show();
  }
  void ShowMessage(int, const QString& text) override {
    QMessageBox::warning(m_parent, QString(), text);
  }
  bool AskYesNo(int, const QString& text) override {
    return QMessageBox::question(m_parent, QString(), text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
  }
  void SetWaitCursor(bool on) override {
    if (on) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
      QApplication::restoreOverrideCursor();
    }
  }
  bool ProcessEventsAndCheckCancelled() override {
    // Pumping events lets the wait window repaint and register a click on Cancel; the return value
    // is that cancelled state.
    QApplication::processEvents();
    return m_wait->wasCanceled();
  }

 private:
  QWidget* m_parent;
  std::unique_ptr<QProgressDialog> m_wait;
};

// "name|pattern|name|pattern||" as a file dialog's filter list.
QString DialogFilter(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('|'), Qt::SkipEmptyParts);
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) filters << parts[i];
  return filters.join(QStringLiteral(";;"));
}

}  // namespace

MainFrame::MainFrame(CPictoriumDoc& doc, const ViewSettings& settings, suite::ProfileStore* profile,
                     const suite::StringTable& strings, QWidget* parent)
    : QMainWindow(parent), m_doc(doc), m_profile(profile), m_strings(strings) {
  // The model is built before the view, which takes it by reference. Presets and the recent-file
  // list come only from a profile, so without one both start empty.
  setWindowTitle(Text(57344));
  m_model = std::make_unique<PictoriumViewModel>(doc, settings);
  if (m_profile) {
    m_model->SetPresetTable(ReadPresetTable(*m_profile));
    m_recent.Load(*m_profile);
  }
  auto* central = new QWidget(this);
  auto* layout = new QHBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_view = new PictoriumView(*m_model, central);
  m_scrollBar = new QScrollBar(Qt::Vertical, central);
  m_scrollBar->setObjectName(QStringLiteral("1001"));
  layout->addWidget(m_view, 1);
  layout->addWidget(m_scrollBar);
  setCentralWidget(central);

  m_progress = new QProgressBar(this);
  m_progress->setMaximumWidth(200);
  m_progress->hide();
  m_cancelPane = new QLabel(this);
  m_cancelPane->setObjectName(QStringLiteral("59142"));
  m_cancelPane->installEventFilter(this);
  m_readoutPane = new QLabel(this);
  m_readoutPane->setObjectName(QStringLiteral("102"));
  statusBar()->addWidget(m_progress);
  statusBar()->addWidget(m_cancelPane, 1);
  statusBar()->addPermanentWidget(m_readoutPane);

  connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
    // UpdateScrollBar sets m_updatingScroll while it writes the range and position, so only user
    // scrolling reaches ScrollTo and no feedback loop arises.
    if (!m_updatingScroll) m_model->ScrollTo(value);
  });
  connect(m_view, &PictoriumView::Changed, this, &MainFrame::UpdateScrollBar);
  connect(m_view, &PictoriumView::ReadoutChanged, this, [this](int row, int column, int value) {
    m_readoutPane->setText(m_strings.Format(
        102, {QString::number(row), QString::number(column), QString::number(value)}));
  });
  connect(m_view, &PictoriumView::ContextMenuWanted, this, &MainFrame::ShowContextMenu);
  connect(m_view, &PictoriumView::FullScreenToggled, this, &MainFrame::ToggleFullScreen);
  BuildMenus();
  m_output = new OutputCommands(*this, m_profile, m_strings);
  m_bars = new FrameBars(*this, m_profile, m_strings);
  m_cine = new CineCommands(*this, m_strings);
  m_reconstruction = new ReconstructionCommands(*this, m_profile, m_strings);
  // The frame registers as an observer only after the view, the scroll bar and the command objects
  // exist, since each document update calls UpdateScrollBar.
  m_doc.AddObserver(this);
  m_model->Reinitialise();
  UpdateScrollBar();
  m_view->setFocus();
}

MainFrame::~MainFrame() {
  // The cine player and the reconstruction take part in the view model,
  // which goes before the frame's children would.
  delete m_reconstruction;
  delete m_cine;
  // Unregistering keeps the document from calling back into a frame being destroyed.
  m_doc.RemoveObserver(this);
}

QString MainFrame::Text(int id) const { return m_strings.Text(id); }

QAction* MainFrame::AddCommand(QMenu* menu, int id, std::function<void()> action) {
  return AddCommand(menu, id, Text(id), std::move(action));
}

QAction* MainFrame::AddCommand(QMenu* menu, int id, const QString& text,
                               std::function<void()> action) {
  // The command number becomes the action's object name, so code elsewhere can find a command by
  // its number.
  QAction* item = menu->addAction(text);
  item->setObjectName(QString::number(id));
  connect(item, &QAction::triggered, this, [this, action = std::move(action)] {
    action();
    // Every command, whatever it changed, leaves the scroll bar and the view up to date.
    UpdateScrollBar();
    m_view->update();
  });
  return item;
}

void MainFrame::BuildMenus() {
  PictoriumViewModel& m = *m_model;
  QMenu* file = menuBar()->addMenu(Text(57344));
  AddCommand(file, 57601, [this] { OpenFiles(); })->setShortcut(QKeySequence::Open);
  QAction* recentEnd = file->addSeparator();
  AddCommand(file, 57665, [this] { close(); });
  connect(file, &QMenu::aboutToShow, this,
          [this, file, recentEnd] { FillRecentFiles(file, recentEnd); });

  QMenu* format = menuBar()->addMenu(Text(268));
  struct Fixed {
    int id, rows, columns;
  };
  // Each fixed layout is ticked when the menu opens if the model's rows and columns match it; for
  // example, a 2 x 2 model ticks only 32785. Passing the action as the context ends the connection
  // together with the action.
  for (const Fixed f :
       {Fixed{32784, 1, 1}, Fixed{32938, 1, 2}, Fixed{32785, 2, 2}, Fixed{32786, 3, 3}}) {
    QAction* item = AddCommand(format, f.id, [&m, f] { m.SetLayout(f.rows, f.columns); });
    item->setCheckable(true);
    connect(format, &QMenu::aboutToShow, item,
            [&m, item, f] { item->setChecked(m.Rows() == f.rows && m.Columns() == f.columns); });
  }
  QAction* showAll = AddCommand(format, 32788, [&m] { m.ToggleShowAll(); });
  showAll->setCheckable(true);
  connect(format, &QMenu::aboutToShow, showAll,
          [&m, showAll] { showAll->setChecked(m.IsShowAll()); });
  AddCommand(format, 32787, [this, &m] {
    FormatDialog dialog(Text(141), m.Rows(), m.Columns(), this);
    if (dialog.exec() == QDialog::Accepted) m.SetLayout(dialog.Rows(), dialog.Columns());
  });
  format->addSeparator();
  AddCommand(format, 32796, [this, &m] {
    FormatDialog dialog(Text(143), m.BoxRows(), m.BoxColumns(), this);
    if (dialog.exec() == QDialog::Accepted) m.SetMergeFormat(dialog.Rows(), dialog.Columns());
  });
  AddCommand(format, 32793, [&m] { m.MergeSelected(); });
  QAction* mergeScreen = AddCommand(format, 32971, [&m] { m.MergeScreen(); });
  QAction* split = AddCommand(format, 32794, [&m] { m.Split(); });
  connect(format, &QMenu::aboutToShow, this, [&m, mergeScreen, split] {
    mergeScreen->setEnabled(m.CanMergeScreen());
    split->setEnabled(m.CanSplit());
  });

  // The menu is created under one text and retitled at once to the text of 32789 up to its first
  // '('.
  QMenu* selection = menuBar()->addMenu(Text(32851).left(1));
  selection->setTitle(Text(32789).section(QLatin1Char('('), 0, 0));
  struct ModeItem {
    int id;
    SelectionMode mode;
  };
  for (const ModeItem item :
       {ModeItem{32789, SelectionMode::Image}, ModeItem{32790, SelectionMode::Cell},
        ModeItem{32791, SelectionMode::All}, ModeItem{32851, SelectionMode::Group}}) {
    QAction* action =
        AddCommand(selection, item.id, [this, item] { m_doc.SetSelectionMode(item.mode); });
    action->setCheckable(true);
    // Of the four modes, only 32791 gets Ctrl+A.
    if (item.id == 32791) action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(selection, &QMenu::aboutToShow, action,
            [this, action, item] { action->setChecked(m_doc.Mode() == item.mode); });
  }
  selection->addSeparator();
  AddCommand(selection, 32848, [this] { EditSortKeys(true); });
  AddCommand(selection, 32849, [this] { EditSortKeys(false); });

  QMenu* tools = menuBar()->addMenu(Text(281));
  BuildDrawingMenu(tools);
  AddCommand(tools, 32771, [&m] { m.SetTool(Tool::Zoom); });
  AddCommand(tools, 32772, [&m] { m.SetTool(Tool::Pan); });
  tools->addSeparator();
  AddCommand(tools, 32773, [&m] { m.ApplyToSelection(operation::kInvert, {}); });
  AddCommand(tools, 32774, [&m] { m.ApplyToSelection(operation::kReset, {}); });
  AddCommand(tools, 32905, [&m] { m.ApplyToSelection(operation::kDefaultWindow, {}); });
  AddCommand(tools, 32906, [&m] { m.ApplyToSelection(operation::kSetZoom, OperationArgument{0}); });
  tools->addSeparator();
  // The transform codes are passed unchanged to kTransform; their meaning lies in the operation,
  // not in this menu.
  for (const auto& [id, code] :
       {std::pair{32870, 3}, std::pair{32871, 4}, std::pair{32872, 1}, std::pair{32873, 2}}) {
    AddCommand(tools, id, [&m, code = code] {
      m.ApplyToSelection(operation::kTransform, OperationArgument{code});
    });
  }
  tools->addSeparator();
  // Zoom and pan are read from the current image and spread to the others without checking the
  // result of the read; the window below is spread only if it could be read.
  AddCommand(tools, 32799, [&m] {
    if (DicomImage* image = m.CurrentImage()) {
      OperationArgument zoom;
      RunImageOperation(*image, operation::kGetZoom, zoom);
      m.Synchronise(operation::kSetZoom, zoom);
    }
  });
  AddCommand(tools, 32800, [&m] {
    if (DicomImage* image = m.CurrentImage()) {
      OperationArgument pan;
      RunImageOperation(*image, operation::kGetPan, pan);
      m.Synchronise(operation::kSetPan, pan);
    }
  });
  AddCommand(tools, 32801, [&m] {
    if (DicomImage* image = m.CurrentImage()) {
      OperationArgument window;
      if (RunImageOperation(*image, operation::kGetWindow, window))
        m.Synchronise(operation::kSetWindow, window);
    }
  });
  AddCommand(tools, 33009, [this, &m] {
    DicomImage* image = m.CurrentImage();
    if (!image) return;
    ShutterDialog dialog(image->Shutter(), image->Columns(), image->Rows(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    // The shutter goes to the current image and to every image that TakesPart in the current
    // operation, across all cells.
    for (auto& cell : m_doc.Cells()) {
      for (int i = 0; i < cell->ImageCount(); ++i) {
        if (&cell->Image(i) == image || m.TakesPart(*cell, i))
          dialog.ApplyTo(cell->Image(i).Shutter());
      }
    }
  });
  AddCommand(tools, 32792, [&m] {
    m.DeleteSelected();
  })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));

  BuildWindowMenu();
  BuildEditMenu();
  BuildDisplayMenu();

  QMenu* navigate = menuBar()->addMenu(Text(32980).section(QLatin1Char('('), 0, 0));
  for (const auto& [id, step] :
       {std::pair{32976, Navigation::Next}, std::pair{32977, Navigation::Previous},
        std::pair{32979, Navigation::NextScreen}, std::pair{32978, Navigation::PreviousScreen},
        std::pair{32980, Navigation::First}, std::pair{32981, Navigation::Last}}) {
    QAction* action = AddCommand(navigate, id, [&m, step = step] { m.Navigate(step); });
    connect(navigate, &QMenu::aboutToShow, action,
            [&m, action, step = step] { action->setEnabled(m.CanNavigate(step)); });
  }
}

void MainFrame::EditSortKeys(bool sorting) {
  SortKeyList& keys = ProgramSortKeys();
  // sorting picks the sort editor with title 375; otherwise the group editor with title 377 is
  // used.
  SortKeyDialog dialog(sorting ? SortKeyDialog::Kind::Sort : SortKeyDialog::Kind::Group,
                       Text(sorting ? 375 : 377), keys, this);
  if (dialog.exec() != QDialog::Accepted) return;
  dialog.ApplyTo(keys);
  if (dialog.SaveRequested()) {
    // The in-memory lists keep the new order whatever the database answers.
    QString error;
    // Without a database callback, nullptr is passed, and only a DatabaseError result is reported
    // to the user.
    if (SaveImageGroups(m_database ? m_database() : nullptr, keys, &error) ==
        ImageGroupSave::DatabaseError) {
      QMessageBox::warning(this, QString(), error);
    }
  }
  // Cells are resorted after every accepted edit, whether it was saved or not.
  m_model->ResortCells();
}

void MainFrame::ShowContextMenu(const QPoint& globalPosition, bool onDrawingObject) {
  // Over a drawing object, that object's own menu is used if one was built; otherwise, the general
  // menu is shown.
  if (onDrawingObject && m_objectMenu) {
    m_objectMenu->exec(globalPosition);
    return;
  }
  QMenu menu(this);
  for (QAction* top : menuBar()->actions()) {
    // Every top-level menu except the first, the file menu, is gathered into one popup; the popup
    // reuses the menus themselves.
    if (top->menu() && top->menu() != menuBar()->actions().first()->menu())
      menu.addMenu(top->menu());
  }
  menu.exec(globalPosition);
}

void MainFrame::UpdateScrollBar() {
  const ScrollRange range = m_model->Scroll();
  m_updatingScroll = true;
  // Range, page and position come together from the model; page is the step for a click beside the
  // handle.
  m_scrollBar->setRange(0, range.maximum);
  m_scrollBar->setPageStep(range.page);
  m_scrollBar->setValue(range.position);
  m_updatingScroll = false;
}

void MainFrame::OnDocumentUpdate(UpdateHint, int) { UpdateScrollBar(); }

void MainFrame::OnLoadStarted(int fileCount, CLoadImageThread* thread) {
  m_progress->setRange(0, fileCount);
  m_progress->setValue(0);
  // Remembering the thread lets the delayed show, the cancel pane and OnLoadFinished tell this
  // load apart from a later one.
  m_progressThread = thread;
  m_cancelPane->setText(Text(357));
  // Showing the bar the first time lays out and styles it for tens of
  // milliseconds; the first cells, handed over with this event, are painted
  // before that, and a load over by then never shows a bar at all.
  QTimer::singleShot(kProgressDelayMs, m_progress, [this, thread] {
    // The bar is shown only if this same load is still tracked, so a load that finished or was
    // replaced within the delay never shows it.
    if (m_progressThread == thread && thread) m_progress->show();
  });
}

void MainFrame::OnLoadStepped() {
  // Cells arrive in batches, each stepping the bar many times in a row; the bar
  // would repaint itself at once for every visible step, so it waits for the
  // batch to end and is painted once.
  if (m_progress->updatesEnabled()) {
    m_progress->setUpdatesEnabled(false);
    // A zero-length timer runs once the events already queued, the rest of the batch, have been
    // processed, and it turns painting back on; the check above arms it only once per batch.
    QTimer::singleShot(0, m_progress, [bar = m_progress] { bar->setUpdatesEnabled(true); });
  }
  m_progress->setValue(m_progress->value() + 1);
}

void MainFrame::OnLoadFinished(CLoadImageThread* thread) {
  // The tracked thread is cleared only if it is the one that finished, but the bar is hidden for
  // any finished load.
  if (thread == m_progressThread) m_progressThread = nullptr;
  m_progress->hide();
  m_cancelPane->clear();
  m_view->update();
  // In timed runs, the end is measured from the event loop, after this callback has returned.
  if (TimingEnabled()) QTimer::singleShot(0, this, &MainFrame::EndTimedRun);
}

void MainFrame::EndTimedRun() {
  // The loader is still returning from its last call; look again until it has.
  if (m_doc.LoaderRunning()) {
    // It polls every 5 ms until the loader no longer runs.
    QTimer::singleShot(5, this, &MainFrame::EndTimedRun);
    return;
  }
  ReportTiming("last-cell-ms");
  EndTimedThumbnails();
}

void MainFrame::EndTimedThumbnails() {
  // A shown thumbnail bar is timed until it holds every thumbnail.
  if (!m_bars->ThumbnailsSettled()) {
    QTimer::singleShot(5, this, &MainFrame::EndTimedThumbnails);
    return;
  }
  if (m_bars->Bar(FrameBar::Thumbnails)->isVisible()) ReportTiming("thumbnails-ms");
  ReportPeakResidentSize();
  // A timed run ends the program once the timing figures have been reported.
  QApplication::exit(0);
}

bool MainFrame::eventFilter(QObject* watched, QEvent* event) {
  // A double-click counts only while the bar is visible and a thread is tracked; it then cancels
  // that thread and consumes the event.
  if (watched == m_cancelPane && event->type() == QEvent::MouseButtonDblClick &&
      m_progress->isVisible() && m_progressThread) {
    m_progressThread->Cancel();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainFrame::ToggleFullScreen() { m_bars->ToggleFullScreen(); }

bool MainFrame::RestorePlacement() {
  // It returns false without a profile or when the stored placement gives an empty rectangle,
  // leaving the placement to the caller.
  if (!m_profile) return false;
  const suite::ScreenRect rect = suite::PlaceMainWindow(*m_profile, suite::ScreenRect{});
  if (rect.IsEmpty()) return false;
  setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
  return true;
}

void MainFrame::closeEvent(QCloseEvent* event) {
  if (m_profile) {
    const QRect frame = geometry();
    // QRect's right() and bottom() are inclusive, so 1 is added to give an exclusive edge; for
    // example, x 0 and width 800 give right() 799, which is saved as 800.
    suite::SaveMainWindowRect(*m_profile,
                              {frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1},
                              isMinimized());
    m_model->CurrentSettings().WriteLayout(*m_profile);
    m_recent.Save(*m_profile);
    m_bars->Save();
  }
  // Loaders are cancelled on every close, with or without a profile, and the close is always
  // accepted.
  m_doc.CancelLoaders();
  event->accept();
}

void MainFrame::OpenFiles() {
  const QStringList files =
      QFileDialog::getOpenFileNames(this, QString(), m_doc.FolderText(), DialogFilter(Text(186)));
  // The files are loaded one after another, synchronously, in the order the dialog returns them.
  for (const QString& file : files) OpenFile(file);
}

bool MainFrame::OpenFile(const QString& file) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // LoadFileNow returns the new image's index, or a negative value on failure, in which case the
  // file is not added to the recent list.
  const int index = m_doc.LoadFileNow(file);
  QApplication::restoreOverrideCursor();
  if (index < 0) return false;
  m_recent.Add(file);
  // A loaded file becomes the current image in every view.
  m_doc.UpdateAllViews(UpdateHint::MakeCurrent, index);
  return true;
}

void MainFrame::FillRecentFiles(QMenu* file, QAction* before) {
  for (QAction* item : file->actions()) {
    // Items from the previous opening are identified by their "recent" property and removed before
    // the list is rebuilt, so entries never pile up.
    if (item->property("recent").isValid()) delete item;
  }
  const QStringList& files = m_recent.Files();
  for (int i = 0; i < files.size(); ++i) {
    // Entries are numbered from 1 with a mnemonic, and command numbers run upward from
    // kFirstRecentFileCommand.
    auto* item = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(files[i]), file);
    item->setProperty("recent", i);
    item->setObjectName(QString::number(kFirstRecentFileCommand + i));
    // The path is captured rather than the index, so removal looks up where the path sits in the
    // list at the moment of the click.
    connect(item, &QAction::triggered, this, [this, path = files[i]] {
      // A file that can no longer be read leaves the list.
      if (!OpenFile(path)) {
        m_recent.Remove(static_cast<int>(m_recent.Files().indexOf(path)));
        QMessageBox::warning(this, QString(), path);
      }
      UpdateScrollBar();
      m_view->update();
    });
    file->insertAction(before, item);
  }
}

void MainFrame::RequestLoad(const QString& folderText, const QString& kind,
                            const QString& objectText) {
  m_loadFolder = folderText;
  m_loadKind = kind;
  // Only the latest request is kept: a second call before the timer fires overwrites the first
  // one's parameters.
  m_loadObject = objectText;
  QTimer::singleShot(0, this, &MainFrame::RunLoadCommand);
}

void MainFrame::RunLoadCommand() {
  m_doc.SetFolderText(m_loadFolder);
  suite::RelayhouseOutcome outcome;
  {
    LoadPrompts prompts(this, Text(251));
    suite::SystemWaitClock clock;
    suite::ViewerRelayhouseWait wait(suite::CreateRelayhouseConnection, prompts, clock, m_strings);
    suite::RelayhouseCommand command;
    command.code = 20;
    command.device = m_loadFolder;
    command.commandText = m_loadObject;
    command.level = m_loadKind;
    outcome = wait.Run(command);
  }
  if (outcome.succeeded) {
    const QStringList files = suite::SplitItems(outcome.answer);
    // An answer with no items loads nothing and leaves the viewer as it is.
    if (!files.isEmpty()) m_doc.HandBatch(files);
    return;
  }
  // A viewer started only for this load has nothing to show; one that already
  // shows images keeps them (the failure has been reported by the wait).
  if (m_doc.LoadFailureEndsViewer(m_startedForLoad)) QApplication::exit(1);
}

}  // namespace tolmar::viewer
