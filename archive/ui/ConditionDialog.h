#pragma once

#include <QDialog>
#include <functional>

#include "archive/conditions/ConditionBuilder.h"
#include "archive/conditions/FormulaBuilder.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tolmar::archive::ui {

class MessagePrompts;

// Dialog 291: the condition fields, and the formula builder behind "高级".
class ConditionDialog : public QDialog {
  Q_OBJECT

 public:
  // items: the formula builder's query items, read when it is opened.
  ConditionDialog(std::function<std::vector<QueryItem>()> items, MessagePrompts& prompts,
                  QWidget* parent = nullptr);

  ConditionDialogInput Input() const;
  // The builder's formula when it ended with OK (the dialog then closes at once).
  const SqlCondition& Formula() const { return m_formula; }

 private:
  void OpenFormulaBuilder();

  std::function<std::vector<QueryItem>()> m_items;
  MessagePrompts& m_prompts;
  QLineEdit* m_patientName;
  QLineEdit* m_patientNo;
  QLineEdit* m_studyNo;
  QLineEdit* m_studyPlace;
  QLineEdit* m_transferTime;
  QLineEdit* m_discNo;
  QComboBox* m_modality;
  QComboBox* m_recentDays;
  QCheckBox* m_save;
  SqlCondition m_formula;
};

}  // namespace tolmar::archive::ui
