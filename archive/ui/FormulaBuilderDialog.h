/*
 * Declares dialog 253, which lets the user assemble an SQL formula through a FormulaBuilder. The
 * dialog's widgets only mirror the builder's state, and callers read the finished formula through
 * Builder after the dialog is accepted.
 */
#pragma once

#include <QDialog>

#include "archive/conditions/FormulaBuilder.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tolmar::archive::ui {

class MessagePrompts;

// Dialog 253: builds an SQL formula term by term over the device's query items.
class FormulaBuilderDialog : public QDialog {
  Q_OBJECT

 public:
  FormulaBuilderDialog(std::vector<QueryItem> items, MessagePrompts& prompts,
                       QWidget* parent = nullptr);

  const FormulaBuilder& Builder() const { return m_builder; }
  FormulaBuilder& Builder() { return m_builder; }

  // Accepts only when the builder can finish the last term.
  void accept() override;

 private:
  void Connect(const QString& word);
  void Refresh();

  // Holds the whole formula state; the widgets below only show it.
  FormulaBuilder m_builder;
  MessagePrompts& m_prompts;
  QListWidget* m_items;
  QCheckBox* m_not;
  QLineEdit* m_value;
  QLineEdit* m_display;
  QLabel* m_prompt;
  std::vector<QPushButton*> m_operators;
  QPushButton* m_and;
  QPushButton* m_or;
};

}  // namespace tolmar::archive::ui
