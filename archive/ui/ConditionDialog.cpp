/*
 * Builds dialog 291, which collects the plain condition fields and offers the formula builder
 * behind an extra button. The caller reads the fields through Input after the dialog ends. When
 * the formula builder ends with OK, its formula is stored and this dialog accepts at once, so a
 * caller should also check Formula. The query items are fetched through the callback only when the
 * builder is opened.
 */
#include "archive/ui/ConditionDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "archive/ui/FormulaBuilderDialog.h"
#include "archive/ui/UiText.h"

namespace tolmar::archive::ui {

ConditionDialog::ConditionDialog(std::function<std::vector<QueryItem>()> items,
                                 MessagePrompts& prompts, QWidget* parent)
    : QDialog(parent), m_items(std::move(items)), m_prompts(prompts) {
  setObjectName(QStringLiteral("291"));
  setWindowTitle(Text(UiText::kDialogTitle));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  // Each field is a line edit whose object name is the given id, added to the form under the given
  // label text.
  auto field = [&](int id, int label) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(id));
    form->addRow(Text(label), edit);
    return edit;
  };
  m_patientName = field(1097, UiText::kDialogPatientName);
  // The field labels are consecutive text ids after the patient-name label.
  m_patientNo = field(1010, UiText::kDialogPatientName + 1);
  m_studyNo = field(1011, UiText::kDialogPatientName + 2);
  m_studyPlace = field(1012, UiText::kDialogPatientName + 3);
  m_transferTime = field(1013, UiText::kDialogPatientName + 4);
  m_discNo = field(1084, UiText::kDialogPatientName + 5);
  m_modality = new QComboBox(this);
  m_modality->setObjectName(QStringLiteral("1071"));
  m_modality->setEditable(true);
  // The empty first entry lets the field start blank; the combo is editable, so any other text can
  // be typed.
  m_modality->addItems({QString(), QStringLiteral("CT"), QStringLiteral("MR"), QStringLiteral("CR"),
                        QStringLiteral("NM"), QStringLiteral("US"), QStringLiteral("XA"),
                        QStringLiteral("RF")});
  form->addRow(Text(UiText::kDialogPatientName + 6), m_modality);
  auto* recent = new QHBoxLayout;
  m_recentDays = new QComboBox(this);
  m_recentDays->setObjectName(QStringLiteral("1099"));
  m_recentDays->setEditable(true);
  // The day counts 1 to 7 are only suggestions; the editable combo takes any text.
  m_recentDays->addItems({QString(), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                          QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                          QStringLiteral("7")});
  recent->addWidget(m_recentDays);
  recent->addWidget(new QLabel(Text(UiText::kBarDays), this));
  form->addRow(Text(UiText::kBarRecent), recent);
  layout->addLayout(form);
  auto* explanation = new QLabel(Text(UiText::kDialogExplanation), this);
  explanation->setWordWrap(true);
  layout->addWidget(explanation);
  m_save = new QCheckBox(Text(UiText::kDialogSaveCondition), this);
  m_save->setObjectName(QStringLiteral("1166"));
  m_save->hide();  // kept, always off
  layout->addWidget(m_save);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(Text(UiText::kOk));
  buttons->button(QDialogButtonBox::Cancel)->setText(Text(UiText::kCancel));
  // The advanced button has the action role, so pressing it neither accepts nor rejects the dialog
  // by itself.
  auto* advanced = buttons->addButton(Text(UiText::kDialogAdvanced), QDialogButtonBox::ActionRole);
  advanced->setObjectName(QStringLiteral("1100"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(advanced, &QPushButton::clicked, this, &ConditionDialog::OpenFormulaBuilder);
}

void ConditionDialog::OpenFormulaBuilder() {
  // A missing items callback gives the builder an empty item list.
  FormulaBuilderDialog builder(m_items ? m_items() : std::vector<QueryItem>{}, m_prompts, this);
  // When the builder is cancelled, the stored formula stays as it was and this dialog stays open.
  if (builder.exec() != QDialog::Accepted) return;
  // The formula's trailing whitespace is trimmed before it is kept.
  m_formula = builder.Builder().SqlFormula().TrimmedRight();
  accept();
}

ConditionDialogInput ConditionDialog::Input() const {
  ConditionDialogInput input;
  input.patientName = m_patientName->text();
  input.patientNo = m_patientNo->text();
  input.studyNo = m_studyNo->text();
  input.studyPlace = m_studyPlace->text();
  input.transferTime = m_transferTime->text();
  input.discNo = m_discNo->text();
  // currentText returns typed text as well as a chosen entry.
  input.modality = m_modality->currentText();
  input.recentDays = m_recentDays->currentText();
  // The hidden box is never shown, so this stays false unless code elsewhere checks it.
  input.saveCondition = m_save->isChecked();
  return input;
}

}  // namespace tolmar::archive::ui
