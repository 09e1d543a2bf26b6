/*
 * Builds a query formula one term at a time, moving through the steps ChooseItem, ChooseOperator
 * and EnterValue as the current term is filled. Connect or Finish validate that term, append it
 * and clear the term fields. Each appended term is written twice in step: as an SqlCondition whose
 * value stays a separate part, and as a display string made from the item title and the shown
 * operator word. The connector chosen by Connect is held until the next term is appended, so it
 * comes before that term rather than after the previous one. ResetTerm and ClearAll restore the
 * term state, and ClearAll also empties both formulas.
 */
#include "archive/conditions/FormulaBuilder.h"

#include "archive/conditions/OperatorTable.h"

namespace tolmar::archive {

// Accepts 1 to 64 characters made of ASCII letters, underscore and digits, with no leading digit.
// "a1" passes, while "1a", "a-b" and an empty name fail. Letters outside ASCII fail because only
// the ASCII ranges are tested.
bool IsPlainColumnName(const QString& name) {
  if (name.isEmpty() || name.size() > 64) return false;
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char16_t c = name[i].unicode();
    const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    const bool digit = c >= u'0' && c <= u'9';
    if (!letter && !(digit && i > 0)) return false;
  }
  return true;
}

FormulaBuilder::FormulaBuilder(std::vector<QueryItem> items) : m_items(std::move(items)) {}

// Depends on the Step values being 0, 1 and 2, which give prompts 177, 178 and 179; renumbering
// the enum shifts the prompt shown.
int FormulaBuilder::PromptId() const { return 177 + static_cast<int>(m_step); }

void FormulaBuilder::ChooseItem(int index) {
  // An out-of-range index leaves both the item and the step unchanged.
  if (index < 0 || index >= static_cast<int>(m_items.size())) return;
  m_item = index;
  m_step = Step::ChooseOperator;
}

void FormulaBuilder::ChooseOperator(const QString& shownWord) {
  // Ignored until an item is chosen. The word is stored unchecked and validated only when the term
  // is appended.
  if (m_item < 0) return;
  m_operator = shownWord;
  m_step = Step::EnterValue;
}

void FormulaBuilder::ToggleNot() { m_not = !m_not; }

bool FormulaBuilder::CurrentTermValid() const {
  if (m_item < 0) return false;
  const QueryItem& item = m_items[static_cast<size_t>(m_item)];
  if (!IsPlainColumnName(item.column)) return false;
  const auto sqlOperator = TranslateOperator(m_operator);
  // The shown word must translate and also be one of the relational buttons, so AND, OR and NOT
  // translate but are still refused as a term operator.
  if (!sqlOperator || !RelationalOperators().contains(m_operator)) return false;
  // Only INTEGER columns check the value: after trimming it must parse as a long, so " 42 " passes
  // while "4.2" or an empty value fails. Text columns accept any value, including an empty one.
  if (item.type.trimmed().toUpper() == QStringLiteral("INTEGER")) {
    bool number = false;
    m_value.trimmed().toLong(&number);
    return number;
  }
  return true;
}

bool FormulaBuilder::AppendCurrentTerm() {
  if (!CurrentTermValid()) return false;
  const QueryItem& item = m_items[static_cast<size_t>(m_item)];
  const QString sqlOperator = *TranslateOperator(m_operator);
  // The connector is empty only before the first appended term, so that term gets no translated
  // connector.
  const QString sqlConnector = m_connector.isEmpty() ? QString() : *TranslateOperator(m_connector);

  // Only Like translates to text containing LIKE. Its operator text is then replaced by a Like
  // part, which renders according to the engine.
  const bool like = sqlOperator.contains(QStringLiteral("LIKE"));
  SqlCondition sqlTerm;
  QString displayTerm = QStringLiteral("(") + item.title + m_operator;
  sqlTerm.Sql(QStringLiteral("(") + item.column);
  if (like) {
    sqlTerm.Like();
  } else {
    sqlTerm.Sql(sqlOperator);
  }
  if (item.type.trimmed().toUpper() == QStringLiteral("INTEGER")) {
    // Already validated, so this parse succeeds. The display shows the parsed number, so a value
    // of " 007" displays as 7.
    const long number = m_value.trimmed().toLong();
    sqlTerm.Value(static_cast<qlonglong>(number));
    displayTerm += QString::number(number);
  } else {
    // LIKE values are wrapped in % so they match anywhere in the column: ab becomes %ab%. The
    // display keeps the bare value in quotes.
    sqlTerm.Value(like ? QStringLiteral("%") + m_value + QStringLiteral("%") : m_value);
    displayTerm += u'\'' + m_value + u'\'';
  }
  if (like) sqlTerm.LikeEnd();
  sqlTerm.Sql(QStringLiteral(")"));
  displayTerm += u')';
  // NOT wraps the finished term in both forms, so (col=5) becomes ( NOT (col=5)).
  if (m_not) {
    SqlCondition wrapped;
    wrapped.Sql(QStringLiteral("( ") + *TranslateOperator(QStringLiteral("NOT")) + u' ')
        .Append(sqlTerm)
        .Sql(QStringLiteral(")"));
    sqlTerm = wrapped;
    displayTerm = QStringLiteral("( NOT ") + displayTerm + u')';
  }
  // Before the first term this appends two spaces, which Sql keeps because the text is not empty.
  // IsEmpty ignores such whitespace-only parts.
  m_sql.Sql(u' ' + sqlConnector + u' ').Append(sqlTerm);
  m_display += u' ' + m_connector + u' ' + displayTerm;
  return true;
}

void FormulaBuilder::StartNextTerm() {
  m_item = -1;
  m_operator.clear();
  m_value.clear();
  m_not = false;
  m_step = Step::ChooseItem;
}

bool FormulaBuilder::Connect(const QString& connectorWord) {
  // Any other word is refused before anything changes, including the current term.
  if (connectorWord != QStringLiteral("AND") && connectorWord != QStringLiteral("OR")) return false;
  const bool appended = AppendCurrentTerm();
  StartNextTerm();
  // A dropped term leaves the formula as it was, so the formula never ends in a
  // dangling connector; the next term joins with the word just pressed only
  // when there is something to join to.
  if (appended || !m_sql.IsEmpty()) m_connector = connectorWord;
  return appended;
}

void FormulaBuilder::ResetTerm() {
  StartNextTerm();
  // Before the first term there is nothing to join to; after it the term keeps
  // the word it was started with, so the formula never joins two terms bare.
  if (m_sql.IsEmpty()) m_connector.clear();
}

void FormulaBuilder::ClearAll() {
  StartNextTerm();
  m_connector.clear();
  // Assigning a fresh SqlCondition drops every part at once.
  m_sql = SqlCondition();
  m_display.clear();
}

bool FormulaBuilder::Finish() {
  if (m_item < 0) return true;  // nothing started: the formula stands as it is
  const bool appended = AppendCurrentTerm();
  StartNextTerm();
  return appended;
}

}  // namespace tolmar::archive
