/*
 * Builds dialog 323, which asks for the first and last disc number of a range; the caller reads
 * both through First and Last after the dialog is accepted.
 */
#include "archive/ui/DiscRangeDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "archive/ui/UiText.h"

namespace tolmar::archive::ui {

DiscRangeDialog::DiscRangeDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("323"));
  setWindowTitle(Text(UiText::kDiscTitle));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  m_first = new QLineEdit(this);
  m_last = new QLineEdit(this);
  form->addRow(Text(UiText::kDiscFirst), m_first);
  form->addRow(Text(UiText::kDiscLast), m_last);
  layout->addLayout(form);
  // OK and Cancel carry the program's own texts and only accept or reject.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(Text(UiText::kOk));
  buttons->button(QDialogButtonBox::Cancel)->setText(Text(UiText::kCancel));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Both values come back trimmed of surrounding whitespace and are not otherwise checked, so either
// may be empty.
QString DiscRangeDialog::First() const { return m_first->text().trimmed(); }
QString DiscRangeDialog::Last() const { return m_last->text().trimmed(); }

}  // namespace tolmar::archive::ui
