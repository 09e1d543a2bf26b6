/*
 * Small modal dialogs for templates and settings: one edits a template's name and number, one asks
 * how a template is applied, and one edits the saved apply mode and request-form flag. Each answer
 * is read only after exec returns: the name dialog through Name and Number, and the mode dialog
 * through Chosen or the static Ask. The settings dialog writes to the profile itself in accept.
 */
#include "reporter/ui/TemplateDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "reporter/ui/DictionaryContext.h"
#include "suite/ProfileStore.h"

namespace tolmar::reporter {

TemplateNameDialog::TemplateNameDialog(const DictionaryContext& context, const QString& name,
                                       int32_t number, bool numberEditable, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(context.Text(420));
  m_name = new QLineEdit(name, this);
  m_name->setObjectName(QStringLiteral("name"));
  m_number = new QLineEdit(QString::number(number), this);
  m_number->setObjectName(QStringLiteral("number"));
  // The validator admits only non-negative numbers up to the int32 maximum, so Number cannot come
  // back negative.
  m_number->setValidator(new QIntValidator(0, 2147483647, m_number));
  m_number->setEnabled(numberEditable);
  auto* form = new QFormLayout;
  form->addRow(context.Text(452), m_name);
  form->addRow(context.Text(451), m_number);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(new QLabel(context.Text(421), this));
  layout->addWidget(buttons);
}

QString TemplateNameDialog::Name() const { return m_name->text().trimmed(); }

// Empty text converts to 0.
int32_t TemplateNameDialog::Number() const { return m_number->text().toInt(); }

ApplyModeDialog::ApplyModeDialog(const DictionaryContext& context, QWidget* parent) : QDialog(parent) {
  setWindowTitle(context.Text(422));
  auto* layout = new QHBoxLayout(this);
  // Each button stores its mode in m_chosen and closes the dialog: a mode accepts, the empty
  // optional rejects. Closing by Escape or the window frame never sets m_chosen, so it stays empty
  // and also reads as cancel.
  const auto add = [&](int text, std::optional<ApplyMode> mode, const char* name) {
    auto* button = new QPushButton(context.Text(text), this);
    button->setObjectName(QLatin1String(name));
    connect(button, &QPushButton::clicked, this, [this, mode] {
      m_chosen = mode;
      mode ? accept() : reject();
    });
    layout->addWidget(button);
    return button;
  };
  // Replace is the default button, so Enter picks it.
  add(423, ApplyMode::Replace, "replace")->setDefault(true);
  add(424, ApplyMode::Add, "add");
  add(425, std::nullopt, "cancel");
}

std::optional<ApplyMode> ApplyModeDialog::Ask(const DictionaryContext& context, QWidget* parent) {
  ApplyModeDialog dialog(context, parent);
  dialog.exec();
  // Returns Chosen whatever exec returned; an empty result means the user cancelled.
  return dialog.Chosen();
}

SettingsPage::SettingsPage(const DictionaryContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
  setWindowTitle(context.Text(436));
  // Without a profile the dialog starts from default-constructed settings, and accept writes
  // nothing but still closes with Accepted.
  const ReporterSettings settings =
      context.profile ? ReporterSettings::Read(*context.profile) : ReporterSettings();
  auto* group = new QGroupBox(context.Text(457), this);
  m_add = new QRadioButton(context.Text(437), group);
  m_replace = new QRadioButton(context.Text(438), group);
  m_ask = new QRadioButton(context.Text(439), group);
  m_add->setChecked(settings.applyMode == ApplyMode::Add);
  m_replace->setChecked(settings.applyMode == ApplyMode::Replace);
  // If the stored mode matches none of the three buttons, none starts checked, and accept then
  // saves Ask.
  m_ask->setChecked(settings.applyMode == ApplyMode::Ask);
  auto* modes = new QVBoxLayout(group);
  modes->addWidget(m_add);
  modes->addWidget(m_replace);
  modes->addWidget(m_ask);
  m_request = new QCheckBox(context.Text(440), this);
  m_request->setChecked(settings.autoRequestForm);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(m_request);
  layout->addWidget(buttons);
}

void SettingsPage::accept() {
  ReporterSettings settings;
  settings.applyMode = m_add->isChecked()       ? ApplyMode::Add
                       : m_replace->isChecked() ? ApplyMode::Replace
                                                : ApplyMode::Ask;
  settings.autoRequestForm = m_request->isChecked();
  if (m_context.profile) settings.Write(*m_context.profile);
  QDialog::accept();
}

}  // namespace tolmar::reporter
