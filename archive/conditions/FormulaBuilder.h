#pragma once

#include <QString>
#include <vector>

#include "archive/conditions/SqlCondition.h"

namespace tolmar::archive {

// A column the user may query: a row of the column configuration whose flag
// has bit 0x1000.
struct QueryItem {
  QString title;   // shown in the item list
  QString column;  // the SQL column
  QString type;    // "INTEGER" compares numbers, anything else texts
  int length = 0;
};

// The formula builder: terms of item, operator, value and NOT, joined by AND or
// OR, grow an SQL formula and a display formula side by side.
class FormulaBuilder {
 public:
  enum class Step { ChooseItem = 0, ChooseOperator = 1, EnterValue = 2 };
  static constexpr int kInvalidTermMessage = 180;

  explicit FormulaBuilder(std::vector<QueryItem> items = {});

  const std::vector<QueryItem>& Items() const { return m_items; }
  Step CurrentStep() const { return m_step; }
  // The prompt text number of the current step (177, 178, 179).
  int PromptId() const;

  void ChooseItem(int index);
  void ChooseOperator(const QString& shownWord);
  void ToggleNot();
  bool NotFlag() const { return m_not; }
  void SetValue(const QString& value) { m_value = value; }
  const QString& Value() const { return m_value; }

  // AND or OR: closes the current term and makes the word the next term's
  // connector. False when the term was invalid (message 180); it is dropped.
  bool Connect(const QString& connectorWord);
  // "复位本公式": the current term and its connector start again.
  void ResetTerm();
  // "全部清空": also empties both formulas.
  void ClearAll();
  // OK: appends the current term when it is valid. False when a term had been
  // started and was invalid.
  bool Finish();

  const SqlCondition& SqlFormula() const { return m_sql; }
  const QString& DisplayFormula() const { return m_display; }
  // True when the current term would be accepted as it stands.
  bool CurrentTermValid() const;

 private:
  bool AppendCurrentTerm();
  void StartNextTerm();

  std::vector<QueryItem> m_items;
  Step m_step = Step::ChooseItem;
  int m_item = -1;
  QString m_operator;
  QString m_value;
  bool m_not = false;
  QString m_connector;  // empty before the first term
  SqlCondition m_sql;
  QString m_display;
};

// A column name the configuration gives is pasted into SQL, so only plain
// names are accepted.
bool IsPlainColumnName(const QString& name);

}  // namespace tolmar::archive
