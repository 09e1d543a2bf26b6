#pragma once

#include <QObject>
#include <memory>
#include <vector>

#include "reporter/document/CReporterDoc.h"
#include "reporter/ui/DictionaryContext.h"

class QMenu;
class QTabWidget;

namespace tolmar::reporter {

class MainFrame;
class PhraseBar;
class TemplatePage;
class TermTablePage;
class TermWindow;

// Command numbers of the dictionary windows.
namespace Command {
inline constexpr int kTemplateWindow = 32861;
inline constexpr int kPhraseDialog = 32862;
inline constexpr int kFormatDialog = 32863;
inline constexpr int kSettingsPage = 32864;
inline constexpr int kFirstTermTable = 1124;  // "数据维护": 1124 + the table's place in the list
}  // namespace Command

// The report writer's dictionaries around the page: the template tab and the
// term-table tabs beside the report, the phrase bar, the template window, the
// phrase, format and settings dialogs and the term-table maintenance, with
// their menus. Lists follow the report: a changed supplying column narrows
// the term lists that depend on it, the focus brings its column's table to
// the front, and "刷新词典" reloads everything.
class ReportDictionaries : public QObject, public DocumentView {
  Q_OBJECT
 public:
  ReportDictionaries(DictionaryContext context, MainFrame& frame);
  ~ReportDictionaries() override;

  void OnUpdate(UpdateHint hint) override;

  TemplatePage& Templates() { return *m_templates; }
  PhraseBar& Phrases() { return *m_phrases; }
  TermWindow& Window() { return *m_window; }
  QTabWidget& Tabs() { return *m_tabs; }
  const std::vector<TermTablePage*>& TermPages() const { return m_termPages; }
  const DictionaryContext& Context() const { return m_context; }

  bool RunCommand(int command);
  bool InsertTerm();

 private:
  void BuildMenus();
  void OnColumnValue(int columnId, const QString& text);
  void OnCurrentColumn(int columnId);
  void OnRowsChanged(int32_t tableId);
  void OpenTermTables(const std::vector<int32_t>& ids);

  DictionaryContext m_context;
  MainFrame& m_frame;
  QTabWidget* m_tabs = nullptr;
  TemplatePage* m_templates = nullptr;
  PhraseBar* m_phrases = nullptr;
  TermWindow* m_window = nullptr;
  std::vector<TermTablePage*> m_termPages;
  std::vector<int32_t> m_menuTables;
};

}  // namespace tolmar::reporter
