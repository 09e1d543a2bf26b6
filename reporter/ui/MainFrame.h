#pragma once

#include <QMainWindow>
#include <QString>
#include <map>

#include "reporter/page/CReportPage.h"
#include "reporter/paint/PagePainter.h"

class QAction;
class QLabel;
class QPrinter;
class QScrollArea;

namespace tolmar::suite {
class StringTable;
}

namespace tolmar::reporter {

class CReporterDoc;
class DictationCommands;
class PageWidget;
class ReportCommands;

// The report writer's main window: the menus and tool bar with the commands
// of the report, the page in a scrolling view, and the status bar with the
// user and the report's state.
class MainFrame : public QMainWindow {
  Q_OBJECT
 public:
  MainFrame(CReporterDoc& document, CReportPage& page, const PageEnvironment& environment,
            const suite::StringTable& strings, QWidget* parent = nullptr);
  ~MainFrame() override;

  // The commands are made once the window exists (they need its handle).
  void SetCommands(ReportCommands* commands);
  void SetPrintOptions(const PrintOptions& options) { m_printOptions = options; }
  void SetBackground(const QImage& background);
  // With it, closing asks nothing (the timing run ends right after painting).
  void SetCloseWithoutAsking(bool on) { m_closeWithoutAsking = on; }

  PageWidget& Page() { return *m_pageWidget; }
  QAction* Action(int command) const;
  // A command of the report in a menu: its state follows the commands.
  QAction* AddCommand(QMenu* menu, int command, const QKeySequence& shortcut = {});
  // The dictation finishes a recording before the report is asked to close,
  // and its threads end once it closes.
  void SetDictation(DictationCommands* dictation) { m_dictation = dictation; }
  // Runs a command of the menus, a page button or a window message.
  void RunCommand(int command);
  void RefreshCommands();
  void OpenSubPage(int subPageId);
  // Prints on the printer; false (and message 403) when the page has no print size.
  bool PrintOn(QPrinter& printer);

 signals:
  void FirstPainted();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void Print();
  void Preview();
  QString Text(int id) const;

  CReporterDoc& m_document;
  CReportPage& m_page;
  PageEnvironment m_environment;
  const suite::StringTable& m_strings;
  ReportCommands* m_commands = nullptr;
  DictationCommands* m_dictation = nullptr;
  PageWidget* m_pageWidget = nullptr;
  QScrollArea* m_scroll = nullptr;
  QLabel* m_userLabel = nullptr;
  std::map<int, QAction*> m_actions;
  PrintOptions m_printOptions;
  bool m_closeWithoutAsking = false;
};

}  // namespace tolmar::reporter
