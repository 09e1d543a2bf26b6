/*
 * Builds the report window: a PageWidget inside a scroll area, menus whose actions are kept in
 * m_actions keyed by command number, and a status label. Print, preview and exit are handled here;
 * every other command goes to the ReportCommands that SetCommands supplies after construction, and
 * until then those actions stay disabled. After each command, sub-page or page change,
 * RefreshCommands recomputes which actions are enabled and the status text. Closing commits the
 * focused field, lets the dictation finish, asks the commands, and only then shuts the dictation
 * down.
 */
#include "reporter/ui/MainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>

#include "reporter/dictation/DictationCommands.h"
#include "reporter/document/CReporterDoc.h"
#include "reporter/document/ReportCommands.h"
#include "reporter/paint/ReportPrinting.h"
#include "reporter/ui/PageWidget.h"
#include "reporter/ui/SubPageDialog.h"
#include "suite/StringTable.h"

namespace tolmar::reporter {

MainFrame::MainFrame(CReporterDoc& document, CReportPage& page, const PageEnvironment& environment,
                     const suite::StringTable& strings, QWidget* parent)
    : QMainWindow(parent),
      m_document(document),
      m_page(page),
      m_environment(environment),
      m_strings(strings) {
  // The widget is created without a parent; setWidget makes the scroll area own it.
  m_pageWidget = new PageWidget(m_page, m_document);
  m_scroll = new QScrollArea(this);
  m_scroll->setWidget(m_pageWidget);
  m_scroll->setBackgroundRole(QPalette::Dark);
  setCentralWidget(m_scroll);
  m_userLabel = new QLabel(this);
  statusBar()->addPermanentWidget(m_userLabel);
  BuildMenus();
  connect(m_pageWidget, &PageWidget::CommandRequested, this, &MainFrame::RunCommand);
  connect(m_pageWidget, &PageWidget::SubPageRequested, this, &MainFrame::OpenSubPage);
  connect(m_pageWidget, &PageWidget::Changed, this, &MainFrame::RefreshCommands);
  connect(m_pageWidget, &PageWidget::FirstPainted, this, &MainFrame::FirstPainted);
  const PageRect& rect = m_page.PageRectangle();
  // The page size plus margins, capped. For example, a page reaching right 800 and bottom 1000
  // gives a window of 860 × 900.
  resize(std::min(rect.right + 60, 1100), std::min(rect.bottom + 120, 900));
}

MainFrame::~MainFrame() = default;

QString MainFrame::Text(int id) const { return m_strings.Text(id); }

void MainFrame::SetCommands(ReportCommands* commands) {
  m_commands = commands;
  RefreshCommands();
}

void MainFrame::SetBackground(const QImage& background) {
  m_pageWidget->SetBackground(background);
  m_pageWidget->update();
}

// Null for a command that was never added.
QAction* MainFrame::Action(int command) const {
  const auto it = m_actions.find(command);
  return it == m_actions.end() ? nullptr : it->second;
}

// The command number is also the text id of its caption. Adding the same command again replaces
// the map entry, so Action and RefreshCommands reach only the later action.
QAction* MainFrame::AddCommand(QMenu* menu, int command, const QKeySequence& shortcut) {
  QAction* action = menu->addAction(Text(command));
  action->setShortcut(shortcut);
  connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
  m_actions[command] = action;
  return action;
}

void MainFrame::BuildMenus() {
  QMenu* file = menuBar()->addMenu(Text(411));
  AddCommand(file, Command::kNewPatient);
  AddCommand(file, Command::kNewReport);
  file->addSeparator();
  AddCommand(file, Command::kSave, QKeySequence::Save);
  AddCommand(file, Command::kSaveAndOpen);
  AddCommand(file, Command::kOpen);
  file->addSeparator();
  AddCommand(file, Command::kPrint, QKeySequence::Print);
  AddCommand(file, Command::kPrintPreview);
  AddCommand(file, Command::kExportPatient);
  file->addSeparator();
  AddCommand(file, Command::kExit);

  QMenu* edit = menuBar()->addMenu(Text(412));
  AddCommand(edit, Command::kRefresh, QKeySequence(Qt::Key_F5));
  AddCommand(edit, Command::kLoadDictionaries);
  AddCommand(edit, Command::kExamRequest);

  QMenu* audit = menuBar()->addMenu(Text(413));
  AddCommand(audit, Command::kAuditPass);
  AddCommand(audit, Command::kAuditReject);
  AddCommand(audit, Command::kCancelAudit);
  audit->addSeparator();
  AddCommand(audit, Command::kAuditSaveOpen);
  AddCommand(audit, Command::kAuditPrintSaveOpen);

  QMenu* images = menuBar()->addMenu(Text(414));
  AddCommand(images, Command::kShowImages);
  AddCommand(images, Command::kPasteImage, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
  AddCommand(images, Command::kDeleteImage, QKeySequence(Qt::CTRL | Qt::Key_Delete));

  QMenu* video = menuBar()->addMenu(Text(415));
  AddCommand(video, Command::kCaptureStart);
  AddCommand(video, Command::kCaptureWindow);
  AddCommand(video, Command::kGrabStart, QKeySequence(Qt::Key_F1));
  AddCommand(video, Command::kGrabStop, QKeySequence(Qt::Key_F2));

  QToolBar* tools = addToolBar(Text(416));
  tools->setObjectName(QStringLiteral("ReportTools"));
  // The tool bar shares the menu actions and their enabled state. It must follow the menus,
  // because Action finds only commands already added.
  for (int command : {Command::kSave, Command::kPrint, Command::kAuditPass, Command::kAuditReject,
                      Command::kShowImages, Command::kAuditSaveOpen}) {
    tools->addAction(Action(command));
  }
  // Refreshing as a menu opens keeps its entries current even without a preceding command.
  for (QMenu* menu : {file, edit, audit, images, video}) {
    connect(menu, &QMenu::aboutToShow, this, &MainFrame::RefreshCommands);
  }
}

void MainFrame::RefreshCommands() {
  for (auto& [command, action] : m_actions) {
    // Exit, Print and Preview do not depend on the commands. Print and Preview need a non-empty
    // print rectangle, and Exit is always on (false || true). Every other action needs commands
    // that report it enabled.
    action->setEnabled(command == Command::kExit || command == Command::kPrint ||
                               command == Command::kPrintPreview
                           ? !m_page.PrintRectangle().IsEmpty() || command == Command::kExit
                           : m_commands && m_commands->IsEnabled(command));
  }
  // For example "name · (text 406 with the name) *" when the report is locked and modified.
  const ReportUser& user = m_document.User();
  QString state = user.name;
  if (m_document.IsLocked()) state += QStringLiteral(" · ") + m_strings.Format(406, {user.name});
  if (m_document.IsModified()) state += QStringLiteral(" *");
  m_userLabel->setText(state);
}

void MainFrame::RunCommand(int command) {
  switch (command) {
    case Command::kPrint:
      Print();
      break;
    case Command::kPrintPreview:
      Preview();
      break;
    case Command::kExit:
      close();
      break;
    default:
      if (m_commands) m_commands->Run(command);
      break;
  }
  // Refreshing after every command, including ones that were ignored, keeps the menus in step with
  // whatever the command changed.
  RefreshCommands();
}

void MainFrame::OpenSubPage(int subPageId) {
  const std::optional<QString> text = m_page.SubPageText(subPageId);
  if (!text) return;
  // The main page's fields go into the report first, so the sub-page shows them.
  m_document.UpdateAllViews(UpdateHint::PageToDocument);
  SubPageDialog dialog(*text, m_document, m_environment, m_strings, this);
  connect(&dialog, &SubPageDialog::CommandRequested, this, &MainFrame::RunCommand);
  // A sub-page button inside the dialog opens one more dialog. Accepting that inner dialog reloads
  // the outer sub-page from the report.
  connect(&dialog, &SubPageDialog::SubPageRequested, &dialog, [this, &dialog](int id) {
    const std::optional<QString> nested = dialog.Page().SubPageText(id);
    if (!nested) return;
    SubPageDialog inner(*nested, m_document, m_environment, m_strings, &dialog);
    if (inner.exec() == QDialog::Accepted) dialog.Page().LoadFromDocument(m_document);
  });
  // Only acceptance reloads and repaints the main page from the report. A rejected dialog leaves
  // the main page as it was.
  if (dialog.exec() == QDialog::Accepted) {
    m_page.LoadFromDocument(m_document);
    m_pageWidget->update();
  }
  RefreshCommands();
}

bool MainFrame::PrintOn(QPrinter& printer) {
  QString error;
  // On failure the error text is dropped and only message 403 is shown. Only a successful print is
  // marked as printed.
  if (!PrintReport(printer, m_page, m_printOptions, &error)) {
    QMessageBox::warning(this, windowTitle(), Text(403));
    return false;
  }
  if (m_commands) m_commands->MarkPrinted();
  return true;
}

void MainFrame::Print() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setDocName(m_page.Title());
  // A file named here takes the print without the dialog (scripts and tests).
  const QString target = qEnvironmentVariable("TOLMAR_REPORTER_PRINT_TO");
  // The output goes to that path as PDF, with the same failure message and printed mark as a
  // dialog print.
  if (!target.isEmpty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(target);
    PrintOn(printer);
    return;
  }
  QPrintDialog dialog(&printer, this);
  // Cancelling prints nothing and marks nothing.
  if (dialog.exec() != QDialog::Accepted) return;
  PrintOn(printer);
}

void MainFrame::Preview() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageSize(QPageSize(QPageSize::A4));
  QPrintPreviewDialog preview(&printer, this);
  // The preview paints through PrintReport, ignores its failures and never marks the report
  // printed.
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) {
    QString error;
    PrintReport(*target, m_page, m_printOptions, &error);
  });
  preview.exec();
}

void MainFrame::closeEvent(QCloseEvent* event) {
  // The field being edited still has the focus: what it shows counts.
  if (QWidget* focused = focusWidget()) {
    // A missing or zero windowId property reads as 0, meaning the focus is not on a page field.
    const int id = focused->property("windowId").toInt();
    if (id != 0) m_page.CommitControl(id, m_document);
  }
  // A recording in progress is completed first, so the report can keep it.
  if (m_dictation) m_dictation->PrepareClose();
  // With SetCloseWithoutAsking the report is not asked. A refusal keeps the window open after
  // PrepareClose has already run, and Shutdown is skipped.
  if (!m_closeWithoutAsking && m_commands && !m_commands->QueryClose()) {
    event->ignore();
    RefreshCommands();
    return;
  }
  if (m_dictation) m_dictation->Shutdown();
  event->accept();
}

}  // namespace tolmar::reporter
