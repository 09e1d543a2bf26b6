/*
 * Builds a one-tab dialog from the current double-click action, refresh interval and
 * refresh-on-activate setting, and reads the user's choices back through three getters once it is
 * accepted. The four radio buttons carry ids 1 to 4 in a button group, so the chosen id is the
 * action value. The interval spin box is enabled only while the auto-refresh box is checked, and a
 * checked box with its interval is what AutoTimeSpace returns.
 */
#include "archive/ui/ParameterDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "archive/ui/UiText.h"

namespace tolmar::archive::ui {

ParameterDialog::ParameterDialog(int doubleClickAction, int autoTimeSpace, bool refreshOnActivate,
                                 QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(Text(Message::kParameterSheet));
  auto* layout = new QVBoxLayout(this);
  auto* sheet = new QTabWidget(this);
  auto* page = new QWidget(sheet);
  page->setObjectName(QStringLiteral("320"));
  auto* pageLayout = new QVBoxLayout(page);
  auto* group = new QGroupBox(Text(UiText::kParamDoubleClick), page);
  auto* groupLayout = new QVBoxLayout(group);
  m_action = new QButtonGroup(this);
  // Ids 1 to 4 are the action values and their labels are consecutive text ids from
  // kParamViewImages; a doubleClickAction outside 1 to 4 leaves no button checked.
  for (int action = 1; action <= 4; ++action) {
    auto* radio = new QRadioButton(Text(UiText::kParamViewImages + action - 1), group);
    radio->setObjectName(QString::number(1247 + action));
    radio->setChecked(action == doubleClickAction);
    m_action->addButton(radio, action);
    groupLayout->addWidget(radio);
  }
  pageLayout->addWidget(group);
  m_autoRefresh = new QCheckBox(Text(UiText::kParamAutoRefresh), page);
  m_autoRefresh->setObjectName(QStringLiteral("1253"));
  pageLayout->addWidget(m_autoRefresh);
  auto* interval = new QHBoxLayout;
  interval->addWidget(new QLabel(Text(UiText::kParamInterval), page));
  m_interval = new QSpinBox(page);
  m_interval->setObjectName(QStringLiteral("1252"));
  // The interval runs from 1 second to 24 * 3600 = 86400 seconds.
  m_interval->setRange(1, 24 * 3600);
  // A value of 0 or less means refresh is off; the box then shows 60, so 0 gives an unchecked box
  // over 60.
  m_interval->setValue(autoTimeSpace > 0 ? autoTimeSpace : 60);
  interval->addWidget(m_interval);
  interval->addWidget(new QLabel(Text(UiText::kParamSeconds), page));
  pageLayout->addLayout(interval);
  m_onActivate = new QCheckBox(Text(UiText::kParamRefreshOnActivate), page);
  m_onActivate->setObjectName(QStringLiteral("1254"));
  m_onActivate->setChecked(refreshOnActivate);
  pageLayout->addWidget(m_onActivate);
  pageLayout->addStretch();
  sheet->addTab(page, Text(Message::kParameterSheet));
  layout->addWidget(sheet);
  // Connected before the box is set, so later toggling enables or disables the interval.
  connect(m_autoRefresh, &QCheckBox::toggled, m_interval, &QSpinBox::setEnabled);
  m_autoRefresh->setChecked(autoTimeSpace > 0);
  // Set explicitly because setChecked(false) on an unchecked box emits no toggled signal.
  m_interval->setEnabled(autoTimeSpace > 0);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(Text(UiText::kOk));
  buttons->button(QDialogButtonBox::Cancel)->setText(Text(UiText::kCancel));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// checkedId is -1 when no button is checked, which becomes 0.
int ParameterDialog::DoubleClickAction() const { return std::max(0, m_action->checkedId()); }
int ParameterDialog::AutoTimeSpace() const {
  // The spin box value is ignored while automatic refresh is unchecked.
  return m_autoRefresh->isChecked() ? m_interval->value() : 0;
}
bool ParameterDialog::RefreshOnActivate() const { return m_onActivate->isChecked(); }

}  // namespace tolmar::archive::ui
