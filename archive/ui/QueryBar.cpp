/*
 * A horizontal bar of query inputs whose current values Input gathers into a QueryBarInput. The
 * bar runs no query itself: its four buttons, Return in the name or study-number field and the
 * keys seen by its event filter all emit ButtonPressed with a button id. The date checkbox decides
 * which time input is active: checked enables the two date edits, unchecked the recent-days combo,
 * kept in step by UpdateDateControls. Clear and Restore set the controls back from code.
 */
#include "archive/ui/QueryBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "archive/ui/UiText.h"

namespace tolmar::archive::ui {
namespace {

template <typename Widget>
Widget* Named(Widget* widget, int id) {
  widget->setObjectName(QString::number(id));
  return widget;
}

}  // namespace

QueryBar::QueryBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("308"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  m_name = Named(new QLineEdit(this), 1009);
  m_name->setMinimumWidth(120);
  m_studyNumber = Named(new QLineEdit(this), 1010);
  m_studyNumber->setMinimumWidth(90);
  m_sex = Named(new QComboBox(this), 1011);
  m_sex->addItems({Text(UiText::kMale), Text(UiText::kFemale), Text(UiText::kOther)});
  // The blank item is inserted at index 0 after the others, so Input's index minus 1 gives -1 for
  // no choice, 0 for the first listed choice.
  m_sex->insertItem(0, QString());  // nothing chosen
  m_sex->setCurrentIndex(0);
  m_modality = Named(new QComboBox(this), 1236);
  m_modality->setEditable(true);
  m_modality->setMinimumWidth(70);
  // The first item is blank, so modality starts empty; the combo is editable, so other text may be
  // typed and is read through currentText.
  m_modality->addItems({QString(), QStringLiteral("CT"), QStringLiteral("MR"), QStringLiteral("CR"),
                        QStringLiteral("NM"), QStringLiteral("US"), QStringLiteral("XA"),
                        QStringLiteral("RF")});
  m_useDates = Named(new QCheckBox(Text(UiText::kBarDate), this), 1174);
  // Both dates start at today.
  m_firstDay = Named(new QDateEdit(QDate::currentDate(), this), 1170);
  m_lastDay = Named(new QDateEdit(QDate::currentDate(), this), 1171);
  for (QDateEdit* day : {m_firstDay, m_lastDay}) {
    day->setCalendarPopup(true);
    day->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
  }
  m_recentDays = Named(new QComboBox(this), 1099);
  m_recentDays->setEditable(true);
  m_recentDays->setMinimumWidth(110);
  // A blank first item lets recent days start empty before the listed entries.
  m_recentDays->addItem(QString());
  m_recentDays->addItems(RecentDayEntries());

  layout->addWidget(new QLabel(Text(UiText::kBarName), this));
  layout->addWidget(m_name, 2);
  layout->addWidget(new QLabel(Text(UiText::kBarStudyNo), this));
  layout->addWidget(m_studyNumber, 1);
  layout->addWidget(m_sex);
  layout->addWidget(new QLabel(Text(UiText::kBarModality), this));
  layout->addWidget(m_modality);
  layout->addWidget(m_useDates);
  layout->addWidget(m_firstDay);
  layout->addWidget(m_lastDay);
  layout->addWidget(new QLabel(Text(UiText::kBarRecent), this));
  layout->addWidget(m_recentDays);
  for (const auto& [id, text] :
       {std::pair{kQueryButton, UiText::kBarQuery}, std::pair{kClearButton, UiText::kBarClear},
        std::pair{kTodayButton, UiText::kBarToday},
        std::pair{kYesterdayButton, UiText::kBarYesterday}}) {
    auto* button = Named(new QPushButton(Text(text), this), id);
    button->setAutoDefault(false);
    // The id is copied into each lambda, so each button reports its own id.
    connect(button, &QPushButton::clicked, this, [this, id = id] { emit ButtonPressed(id); });
    layout->addWidget(button);
  }
  connect(m_useDates, &QCheckBox::toggled, this, &QueryBar::UpdateDateControls);
  connect(m_name, &QLineEdit::returnPressed, this, [this] { emit ButtonPressed(kQueryButton); });
  connect(m_studyNumber, &QLineEdit::returnPressed, this,
          [this] { emit ButtonPressed(kQueryButton); });
  // Called once so the start state matches the unchecked box: date edits disabled, recent-days
  // combo enabled.
  UpdateDateControls();
}

void QueryBar::UpdateDateControls() {
  const bool dates = m_useDates->isChecked();
  m_firstDay->setEnabled(dates);
  m_lastDay->setEnabled(dates);
  m_recentDays->setEnabled(!dates);
}

QueryBarInput QueryBar::Input() const {
  QueryBarInput input;
  input.name = m_name->text();
  input.studyNumber = m_studyNumber->text();
  input.sexIndex = m_sex->currentIndex() - 1;
  input.modality = m_modality->currentText();
  input.useDateRange = m_useDates->isChecked();
  input.firstDay = m_firstDay->date();
  input.lastDay = m_lastDay->date();
  input.recentDays = m_recentDays->currentText();
  return input;
}

void QueryBar::Clear() {
  m_name->clear();
  m_studyNumber->clear();
  m_sex->setCurrentIndex(0);
  // setEditText empties the shown text of the editable combos without removing their items.
  m_modality->setEditText(QString());
  m_recentDays->setEditText(QString());
  // Unchecking emits toggled only when the box was checked, and then UpdateDateControls runs.
  m_useDates->setChecked(false);
}

// Only the date checkbox and the modality text are restored; the other inputs keep their values.
void QueryBar::Restore(bool useDates, const QString& modality) {
  m_useDates->setChecked(useDates);
  m_modality->setEditText(modality);
}

bool QueryBar::DatesChecked() const { return m_useDates->isChecked(); }
QString QueryBar::ModalityText() const { return m_modality->currentText(); }

// Return or Enter asks for a query and Escape for clearing; both are consumed, and all other
// events go to the base filter.
bool QueryBar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      emit ButtonPressed(kQueryButton);
      return true;
    }
    if (key == Qt::Key_Escape) {
      emit ButtonPressed(kClearButton);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tolmar::archive::ui
