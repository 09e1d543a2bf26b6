#pragma once

#include <QDialog>
#include <optional>

#include "reporter/templates/TemplateApply.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace tolmar::reporter {

struct DictionaryContext;

// "模板名称": the template's name and protocol number (0: the program gives one).
class TemplateNameDialog : public QDialog {
  Q_OBJECT
 public:
  TemplateNameDialog(const DictionaryContext& context, const QString& name, int32_t number,
                     bool numberEditable, QWidget* parent = nullptr);
  QString Name() const;
  int32_t Number() const;

 private:
  QLineEdit* m_name = nullptr;
  QLineEdit* m_number = nullptr;
};

// "选择方式": replace, add or cancel (nothing).
class ApplyModeDialog : public QDialog {
  Q_OBJECT
 public:
  ApplyModeDialog(const DictionaryContext& context, QWidget* parent = nullptr);
  std::optional<ApplyMode> Chosen() const { return m_chosen; }
  static std::optional<ApplyMode> Ask(const DictionaryContext& context, QWidget* parent);

 private:
  std::optional<ApplyMode> m_chosen;
};

// "参数设置": how templates are applied, and whether a new report opens the
// examination request; written to the settings at once.
class SettingsPage : public QDialog {
  Q_OBJECT
 public:
  SettingsPage(const DictionaryContext& context, QWidget* parent = nullptr);
  void accept() override;

 private:
  const DictionaryContext& m_context;
  QRadioButton* m_add = nullptr;
  QRadioButton* m_replace = nullptr;
  QRadioButton* m_ask = nullptr;
  QCheckBox* m_request = nullptr;
};

}  // namespace tolmar::reporter
