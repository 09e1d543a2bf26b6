/*
 * Builds dialog 253, where the user assembles an SQL formula from query items one term at a time.
 * FormulaBuilder holds the whole state: the current step, the NOT flag and the formula text. Each
 * button or list change calls the builder and then Refresh, which enables only the controls of the
 * current step and shows the builder's prompt and formula. Text in the value field reaches the
 * builder only when a connector is pressed or the dialog is accepted.
 */
#include "archive/ui/FormulaBuilderDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "archive/conditions/OperatorTable.h"
#include "archive/ui/MessagePrompts.h"
#include "archive/ui/UiText.h"

namespace tolmar::archive::ui {

FormulaBuilderDialog::FormulaBuilderDialog(std::vector<QueryItem> items, MessagePrompts& prompts,
                                           QWidget* parent)
    : QDialog(parent), m_builder(std::move(items)), m_prompts(prompts) {
  setObjectName(QStringLiteral("253"));
  setWindowTitle(Text(UiText::kFormulaTitle));
  auto* layout = new QVBoxLayout(this);
  m_prompt = new QLabel(this);
  m_prompt->setObjectName(QStringLiteral("1044"));
  layout->addWidget(m_prompt);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(Text(UiText::kFormulaItems), this), 0, 0);
  m_items = new QListWidget(this);
  m_items->setObjectName(QStringLiteral("1028"));
  // List rows follow the builder's item order, so a row number is also the item index passed to
  // ChooseItem.
  for (const QueryItem& item : m_builder.Items()) m_items->addItem(item.title);
  grid->addWidget(m_items, 1, 0, 4, 1);
  m_not = new QCheckBox(QStringLiteral("NOT"), this);
  m_not->setObjectName(QStringLiteral("1041"));
  grid->addWidget(m_not, 0, 1);
  auto* operators = new QGridLayout;
  const QStringList words = RelationalOperators();
  // One button for each relational operator, four to a row; e.g. the sixth operator (i = 5) goes
  // to row 1, column 1 and gets object name 1035.
  for (int i = 0; i < words.size(); ++i) {
    auto* button = new QPushButton(words[i], this);
    button->setObjectName(QString::number(1030 + i));
    button->setAutoDefault(false);
    // Each button captures its own operator word by value.
    connect(button, &QPushButton::clicked, this, [this, word = words[i]] {
      m_builder.ChooseOperator(word);
      Refresh();
    });
    operators->addWidget(button, i / 4, i % 4);
    m_operators.push_back(button);
  }
  grid->addLayout(operators, 1, 1);
  grid->addWidget(new QLabel(Text(UiText::kFormulaValue), this), 2, 1);
  m_value = new QLineEdit(this);
  m_value->setObjectName(QStringLiteral("1037"));
  grid->addWidget(m_value, 3, 1);
  auto* connectors = new QHBoxLayout;
  m_and = new QPushButton(QStringLiteral("AND"), this);
  m_and->setObjectName(QStringLiteral("1039"));
  m_or = new QPushButton(QStringLiteral("OR"), this);
  m_or->setObjectName(QStringLiteral("1040"));
  auto* reset = new QPushButton(Text(UiText::kFormulaReset), this);
  reset->setObjectName(QStringLiteral("1042"));
  auto* clearAll = new QPushButton(Text(UiText::kFormulaClearAll), this);
  clearAll->setObjectName(QStringLiteral("1043"));
  for (QPushButton* button : {m_and, m_or, reset, clearAll}) {
    button->setAutoDefault(false);
    connectors->addWidget(button);
  }
  grid->addLayout(connectors, 4, 1);
  layout->addLayout(grid);
  layout->addWidget(new QLabel(Text(UiText::kFormulaText), this));
  m_display = new QLineEdit(this);
  m_display->setObjectName(QStringLiteral("1038"));
  m_display->setReadOnly(true);
  layout->addWidget(m_display);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(Text(UiText::kOk));
  buttons->button(QDialogButtonBox::Cancel)->setText(Text(UiText::kCancel));
  layout->addWidget(buttons);

  // Row -1, which Refresh sets while its signals are blocked, is ignored here as well.
  connect(m_items, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row < 0) return;
    m_builder.ChooseItem(row);
    Refresh();
  });
  connect(m_not, &QCheckBox::toggled, this, [this](bool on) {
    // The builder only offers a toggle, so the flag is flipped only when it differs from the box;
    // this keeps box and builder in step.
    if (on != m_builder.NotFlag()) m_builder.ToggleNot();
  });
  connect(m_and, &QPushButton::clicked, this, [this] { Connect(QStringLiteral("AND")); });
  connect(m_or, &QPushButton::clicked, this, [this] { Connect(QStringLiteral("OR")); });
  connect(reset, &QPushButton::clicked, this, [this] {
    m_builder.ResetTerm();
    Refresh();
  });
  connect(clearAll, &QPushButton::clicked, this, [this] {
    m_builder.ClearAll();
    Refresh();
  });
  connect(buttons, &QDialogButtonBox::accepted, this, &FormulaBuilderDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &FormulaBuilderDialog::reject);
  Refresh();
}

void FormulaBuilderDialog::Connect(const QString& word) {
  // The value is pushed into the builder first, because the connector completes the current term
  // with it.
  m_builder.SetValue(m_value->text());
  // A rejected term leaves the builder as it was, and the dialog stays open after the message.
  if (!m_builder.Connect(word))
    m_prompts.ShowMessage(Message::kInvalidTerm, Text(Message::kInvalidTerm));
  Refresh();
}

void FormulaBuilderDialog::accept() {
  m_builder.SetValue(m_value->text());
  // Finish must accept the last term; otherwise the message is shown and the dialog stays open.
  if (!m_builder.Finish()) {
    m_prompts.ShowMessage(Message::kInvalidTerm, Text(Message::kInvalidTerm));
    Refresh();
    return;
  }
  QDialog::accept();
}

void FormulaBuilderDialog::Refresh() {
  const auto step = m_builder.CurrentStep();
  m_prompt->setText(Text(m_builder.PromptId()));
  // Only the controls of the current step are enabled: the item list and NOT while choosing an
  // item, the operators while choosing an operator, and the value, AND and OR while entering a
  // value.
  m_items->setEnabled(step == FormulaBuilder::Step::ChooseItem);
  m_not->setEnabled(step == FormulaBuilder::Step::ChooseItem);
  for (QPushButton* button : m_operators)
    button->setEnabled(step == FormulaBuilder::Step::ChooseOperator);
  const bool value = step == FormulaBuilder::Step::EnterValue;
  m_value->setEnabled(value);
  m_and->setEnabled(value);
  m_or->setEnabled(value);
  if (step == FormulaBuilder::Step::ChooseItem) {
    // Blocking signals keeps the row reset from reaching ChooseItem and the checkbox update from
    // toggling NOT again.
    const QSignalBlocker block(m_items);
    m_items->setCurrentRow(-1);
    m_items->clearSelection();
    m_value->clear();
    const QSignalBlocker blockNot(m_not);
    // The box is set from the builder, so a reset or a clear shows the builder's current flag.
    m_not->setChecked(m_builder.NotFlag());
    m_items->setFocus();
  } else if (step == FormulaBuilder::Step::ChooseOperator) {
    if (!m_operators.empty()) m_operators.front()->setFocus();
  } else {
    m_value->setFocus();
  }
  m_display->setText(m_builder.DisplayFormula());
}

}  // namespace tolmar::archive::ui
