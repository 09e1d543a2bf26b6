/*
 * Builds the dictionary side of the main window and routes terms into the report page. The
 * constructor docks a tab set on the left, holding the template page and one TermTablePage per
 * table flagged for a tab, with the phrase bar below it. It also creates the TermWindow and adds
 * the template, dictation and maintenance menus. Terms chosen in a table page go to
 * PageWidget::PutTerm, and phrases go to PageWidget::InsertText. The page widget's value and
 * current-column signals refresh dependent table pages and switch tabs, and as a document view the
 * object reloads everything on the ReloadDictionaries hint.
 */
#include "reporter/ui/ReportDictionaries.h"

#include <QAction>
#include <QDockWidget>
#include <QMenuBar>
#include <QTabWidget>

#include "reporter/dictation/DictationCommands.h"
#include "reporter/document/ReportCommands.h"
#include "reporter/page/CReportPage.h"
#include "reporter/templates/TermTables.h"
#include "reporter/ui/FormatDialog.h"
#include "reporter/ui/MainFrame.h"
#include "reporter/ui/PageWidget.h"
#include "reporter/ui/PhraseWidgets.h"
#include "reporter/ui/TemplateDialogs.h"
#include "reporter/ui/TemplatePage.h"
#include "reporter/ui/TermTablePage.h"
#include "reporter/ui/TermWindow.h"

namespace tolmar::reporter {
namespace {

// "高级": the tables of the report's place and modality columns.
const std::vector<int32_t> kAdvancedTables = {25, 56};

}  // namespace

ReportDictionaries::ReportDictionaries(DictionaryContext context, MainFrame& frame)
    : m_context(std::move(context)), m_frame(frame) {
  m_tabs = new QTabWidget;
  m_tabs->setObjectName(QStringLiteral("dictionaryTabs"));
  m_templates = new TemplatePage(m_context);
  m_tabs->addTab(m_templates, m_context.Text(144));
  // The template page's advanced request opens the tables in kAdvancedTables in a dialog.
  connect(m_templates, &TemplatePage::AdvancedRequested, this, [this] { OpenTermTables(kAdvancedTables); });
  if (m_context.termTables) {
    for (const TermTable& table : m_context.termTables->Tables()) {
      // Only tables flagged as tab pages get a tab, and m_termPages is filled only when term
      // tables exist.
      if ((table.flags & TermTable::kTabPage) == 0) continue;
      auto* page = new TermTablePage(m_context, table.def.id, false);
      connect(page, &TermTablePage::TermChosen, this, [this](int column, const QString& text) {
        if (m_context.pageWidget) m_context.pageWidget->PutTerm(column, text);
      });
      m_tabs->addTab(page, table.title);
      m_termPages.push_back(page);
    }
  }
  auto* tabsDock = new QDockWidget(m_context.Text(144), &m_frame);
  tabsDock->setObjectName(QStringLiteral("DictionaryDock"));
  tabsDock->setWidget(m_tabs);
  m_frame.addDockWidget(Qt::LeftDockWidgetArea, tabsDock);

  m_phrases = new PhraseBar(m_context);
  connect(m_phrases, &PhraseBar::InsertRequested, this, [this] { InsertTerm(); });
  auto* phraseDock = new QDockWidget(m_context.Text(466), &m_frame);
  phraseDock->setObjectName(QStringLiteral("PhraseDock"));
  phraseDock->setWidget(m_phrases);
  // Both sit left of the page, the phrases below the tabs.
  m_frame.addDockWidget(Qt::LeftDockWidgetArea, phraseDock);
  m_frame.splitDockWidget(tabsDock, phraseDock, Qt::Vertical);
  // The tab dock gets 250 pixels of width, and the two docks split the height 600 to 200.
  m_frame.resizeDocks({tabsDock}, {250}, Qt::Horizontal);
  m_frame.resizeDocks({tabsDock, phraseDock}, {600, 200}, Qt::Vertical);
  // The frame widens by 260 for the docks, capped at 1400: 1000 becomes 1260, 1200 becomes 1400.
  m_frame.resize(std::min(m_frame.width() + 260, 1400), m_frame.height());

  m_window = new TermWindow(m_context, &m_frame);

  if (m_context.pageWidget) {
    connect(m_context.pageWidget, &PageWidget::ColumnValueChanged, this, &ReportDictionaries::OnColumnValue);
    connect(m_context.pageWidget, &PageWidget::CurrentColumnChanged, this, &ReportDictionaries::OnCurrentColumn);
  }
  // Registered as a view so OnUpdate receives the document's hints; the destructor unregisters it.
  if (m_context.document) m_context.document->AddView(this);
  BuildMenus();
  m_templates->Reload();
}

ReportDictionaries::~ReportDictionaries() {
  if (m_context.document) m_context.document->RemoveView(this);
}

void ReportDictionaries::BuildMenus() {
  QMenu* templates = m_frame.menuBar()->addMenu(m_context.Text(448));
  const auto add = [&](QMenu* menu, int command, const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(m_context.Text(command));
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    return action;
  };
  add(templates, Command::kTemplateWindow, QKeySequence(Qt::CTRL | Qt::Key_M));
  add(templates, Command::kPhraseDialog);
  add(templates, Command::kFormatDialog);
  add(templates, Command::kSettingsPage);
  templates->addSeparator();
  add(templates, Command::kInsertTerm, QKeySequence(Qt::CTRL | Qt::Key_T));

  QMenu* dictation = m_frame.menuBar()->addMenu(m_context.Text(450));
  m_frame.AddCommand(dictation, Command::kRecord, QKeySequence(Qt::Key_F9));
  m_frame.AddCommand(dictation, Command::kStopRecording, QKeySequence(Qt::Key_F10));
  m_frame.AddCommand(dictation, Command::kPlayRecording, QKeySequence(Qt::Key_F11));
  m_frame.AddCommand(dictation, Command::kClearRecording);
  // The dictation commands' states are refreshed each time the menu opens.
  connect(dictation, &QMenu::aboutToShow, &m_frame, &MainFrame::RefreshCommands);

  if (!m_context.termTables) return;
  QMenu* maintenance = nullptr;
  int position = 0;
  for (const TermTable& table : m_context.termTables->Tables()) {
    // The command id counts every table, whether in the menu or not, so it follows the table's
    // position: the third table gets kFirstTermTable + 2 even when the first two are skipped.
    const int command = Command::kFirstTermTable + position++;
    if ((table.flags & TermTable::kMenu) == 0) continue;
    // The maintenance menu is created only when some table is flagged for it.
    if (!maintenance) maintenance = m_frame.menuBar()->addMenu(m_context.Text(449));
    QAction* action = maintenance->addAction(table.title);
    const int32_t id = table.def.id;
    connect(action, &QAction::triggered, this, [this, id] { OpenTermTables({id}); });
    // The action opens its table directly; the command id is only stored as its data.
    action->setData(command);
  }
}

bool ReportDictionaries::RunCommand(int command) {
  switch (command) {
    case Command::kTemplateWindow:
      m_window->show();
      m_window->raise();
      return true;
    // The phrase dialog runs modally, and the bar reads the book again afterwards to show the
    // edits.
    case Command::kPhraseDialog: {
      PhraseDialog dialog(m_context, &m_frame);
      dialog.exec();
      m_phrases->Reload();
      return true;
    }
    case Command::kFormatDialog: {
      FormatDialog dialog(m_context, &m_frame);
      dialog.exec();
      return true;
    }
    case Command::kSettingsPage: {
      SettingsPage page(m_context, &m_frame);
      // Only this command reports whether its dialog was accepted; the other known commands return
      // true once shown.
      return page.exec() == QDialog::Accepted;
    }
    case Command::kInsertTerm: return InsertTerm();
    default: return false;
  }
}

bool ReportDictionaries::InsertTerm() {
  // False without a page widget, or when InsertText refuses the text, as it does when no phrase is
  // chosen.
  return m_context.pageWidget && m_context.pageWidget->InsertText(m_phrases->ChosenText());
}

void ReportDictionaries::OnUpdate(UpdateHint hint) {
  // Only the ReloadDictionaries hint is handled. Term tables are read again from the pacs
  // connection when both exist, then every view reloads, the term window only while visible.
  if (hint != UpdateHint::ReloadDictionaries) return;
  if (m_context.termTables && m_context.pacs) {
    if (db::DbConnection* pacs = m_context.pacs()) {
      QString error;
      if (!m_context.termTables->Load(*pacs, &error)) m_context.DatabaseMessage(error);
    }
  }
  m_templates->Reload();
  m_phrases->Reload();
  for (TermTablePage* page : m_termPages) page->Refresh();
  if (m_window->isVisible()) m_window->Reload();
}

void ReportDictionaries::OnColumnValue(int columnId, const QString& text) {
  if (!m_context.termTables) return;
  // ColumnChanged gives the ids of tables affected by the column's new value; only those pages
  // refresh, and nothing happens when there are none.
  const std::vector<int32_t> changed = m_context.termTables->ColumnChanged(columnId, text);
  if (changed.empty()) return;
  for (TermTablePage* page : m_termPages) {
    if (std::find(changed.begin(), changed.end(), page->TableId()) != changed.end()) page->Refresh();
  }
  // The report's own lists of those tables follow too.
  if (m_context.page) m_context.page->OnUpdate(UpdateHint::ReloadDictionaries);
}

// The table id is ignored: every page and the report's lists are refreshed.
void ReportDictionaries::OnRowsChanged(int32_t /*tableId*/) {
  for (TermTablePage* page : m_termPages) page->Refresh();
  if (m_context.page) m_context.page->OnUpdate(UpdateHint::ReloadDictionaries);
}

void ReportDictionaries::OnCurrentColumn(int columnId) {
  // m_termPages is empty unless term tables exist, so termTables is only read when set. If several
  // pages show the column, the last one ends up current.
  for (TermTablePage* page : m_termPages) {
    const TermTable* table = m_context.termTables->Find(page->TableId());
    if (table && table->columnId == columnId) m_tabs->setCurrentWidget(page);
  }
}

void ReportDictionaries::OpenTermTables(const std::vector<int32_t>& ids) {
  TermTableDialog dialog(m_context, ids, &m_frame);
  // A dialog that found none of the tables is never shown.
  if (dialog.Pages().empty()) return;
  // Row changes made in the dialog refresh the pages and the report's lists while it is open.
  connect(&dialog, &TermTableDialog::RowsChanged, this, &ReportDictionaries::OnRowsChanged);
  dialog.exec();
}

}  // namespace tolmar::reporter
