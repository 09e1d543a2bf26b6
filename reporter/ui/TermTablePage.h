#pragma once

#include <QDialog>
#include <QWidget>
#include <vector>

#include "reporter/templates/TermTables.h"

class QLineEdit;
class QListWidget;

namespace tolmar::reporter {

struct DictionaryContext;

// One term table as a list beside the report (its rows narrowed by the values
// the report's supplying columns hold); a double-click hands the term to the
// report column the table serves. With maintenance on, a text box and the
// buttons to add a row and to delete the chosen one.
class TermTablePage : public QWidget {
  Q_OBJECT
 public:
  TermTablePage(const DictionaryContext& context, int32_t tableId, bool maintenance,
                QWidget* parent = nullptr);

  int32_t TableId() const { return m_tableId; }
  void Refresh();
  bool AddRow(const QString& text);
  bool DeleteChosen();
  QListWidget& List() { return *m_list; }

 signals:
  void TermChosen(int columnId, const QString& text);
  // Rows changed: pages and lists that depend on the table follow.
  void RowsChanged(int32_t tableId);

 private:
  const DictionaryContext& m_context;
  int32_t m_tableId;
  QListWidget* m_list = nullptr;
  QLineEdit* m_input = nullptr;
  std::vector<TermRow> m_rows;
};

// The term tables of the "数据维护" menu and of "高级" on the template tab:
// one maintenance page per table.
class TermTableDialog : public QDialog {
  Q_OBJECT
 public:
  TermTableDialog(const DictionaryContext& context, const std::vector<int32_t>& tableIds,
                  QWidget* parent = nullptr);
  std::vector<TermTablePage*> Pages() const { return m_pages; }

 signals:
  void RowsChanged(int32_t tableId);

 private:
  std::vector<TermTablePage*> m_pages;
};

}  // namespace tolmar::reporter
