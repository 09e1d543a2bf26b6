/*
 * Shows one term table as a list, optionally with an input box and add and delete buttons. A
 * dialog puts one such maintenance page per table into tabs. Refresh reads the table's rows
 * through the PACS connection into m_rows and into the list in the same order, so a list row index
 * picks its TermRow. Adding or deleting goes through TermTables, then refreshes and emits
 * RowsChanged, which the dialog passes on.
 */
#include "reporter/ui/TermTablePage.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "reporter/ui/DictionaryContext.h"

namespace tolmar::reporter {

TermTablePage::TermTablePage(const DictionaryContext& context, int32_t tableId, bool maintenance,
                             QWidget* parent)
    : QWidget(parent), m_context(context), m_tableId(tableId) {
  m_list = new QListWidget(this);
  connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    // The table is looked up on each double-click; with no term tables in the context or an
    // unknown id, nothing is emitted.
    const TermTable* table = m_context.termTables ? m_context.termTables->Find(m_tableId) : nullptr;
    if (table) emit TermChosen(table->columnId, item->text());
  });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(m_list);
  if (maintenance) {
    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("input"));
    m_input->setPlaceholderText(context.Text(474));
    auto* add = new QPushButton(context.Text(424), this);
    auto* remove = new QPushButton(context.Text(428), this);
    connect(add, &QPushButton::clicked, this, [this] {
      // The input is cleared only on success, so refused text stays for another try.
      if (AddRow(m_input->text())) m_input->clear();
    });
    // Enter in the box acts as a click on the add button.
    connect(m_input, &QLineEdit::returnPressed, add, &QPushButton::click);
    connect(remove, &QPushButton::clicked, this, [this] { DeleteChosen(); });
    auto* row = new QHBoxLayout;
    row->addWidget(m_input, 1);
    row->addWidget(add);
    row->addWidget(remove);
    layout->addLayout(row);
  }
  Refresh();
}

void TermTablePage::Refresh() {
  m_list->clear();
  m_rows.clear();
  const TermTable* table = m_context.termTables ? m_context.termTables->Find(m_tableId) : nullptr;
  db::DbConnection* pacs = m_context.pacs ? m_context.pacs() : nullptr;
  if (!table || !pacs) return;
  QString error;
  // Rows are read with an empty third argument; a failed read shows the database message and
  // leaves the list empty.
  if (!m_context.termTables->Rows(*pacs, *table, {}, m_rows, &error)) {
    m_context.DatabaseMessage(error);
    return;
  }
  // One item per row, in order, keeps list indices aligned with m_rows.
  for (const TermRow& row : m_rows) m_list->addItem(row.text);
}

bool TermTablePage::AddRow(const QString& text) {
  const TermTable* table = m_context.termTables ? m_context.termTables->Find(m_tableId) : nullptr;
  db::DbConnection* pacs = m_context.pacs ? m_context.pacs() : nullptr;
  // Blank or whitespace-only text is refused, but non-blank text is passed on untrimmed.
  if (!table || !pacs || text.trimmed().isEmpty()) return false;
  QString error;
  switch (m_context.termTables->AddRow(*pacs, *table, text, &error)) {
    case TermTables::Outcome::Done: break;
    // NoSupplierValue shows its own message with the error text; every other failure shows the
    // database message.
    case TermTables::Outcome::NoSupplierValue: m_context.Message(465, {error}); return false;
    default: m_context.DatabaseMessage(error); return false;
  }
  Refresh();
  emit RowsChanged(m_tableId);
  return true;
}

bool TermTablePage::DeleteChosen() {
  const TermTable* table = m_context.termTables ? m_context.termTables->Find(m_tableId) : nullptr;
  db::DbConnection* pacs = m_context.pacs ? m_context.pacs() : nullptr;
  const int row = m_list->currentRow();
  // The current row must have an entry in m_rows, since that row's key is what gets deleted.
  if (!table || !pacs || row < 0 || row >= static_cast<int>(m_rows.size())) return false;
  if (!m_context.Confirm(470)) return false;
  QString error;
  switch (m_context.termTables->DeleteRow(*pacs, *table, m_rows[static_cast<size_t>(row)].key, &error)) {
    case TermTables::Outcome::Done: break;
    // InUse refuses the delete with its own message.
    case TermTables::Outcome::InUse: m_context.Message(138); return false;
    default: m_context.DatabaseMessage(error); return false;
  }
  Refresh();
  emit RowsChanged(m_tableId);
  return true;
}

TermTableDialog::TermTableDialog(const DictionaryContext& context, const std::vector<int32_t>& tableIds,
                                 QWidget* parent)
    : QDialog(parent) {
  auto* tabs = new QTabWidget(this);
  QStringList titles;
  for (int32_t id : tableIds) {
    const TermTable* table = context.termTables ? context.termTables->Find(id) : nullptr;
    // Ids with no table are skipped, so there can be fewer tabs than ids; the window title joins
    // the titles of the tables found, as "A / B".
    if (!table) continue;
    auto* page = new TermTablePage(context, id, true, tabs);
    connect(page, &TermTablePage::RowsChanged, this, &TermTableDialog::RowsChanged);
    tabs->addTab(page, table->title);
    titles << table->title;
    m_pages.push_back(page);
  }
  setWindowTitle(titles.join(QStringLiteral(" / ")));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // The only button is Close, which rejects.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
  layout->addWidget(buttons);
  resize(420, 480);
}

}  // namespace tolmar::reporter
