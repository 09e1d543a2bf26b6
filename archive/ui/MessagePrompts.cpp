/*
 * Shows the program's message boxes and keeps a count, g_busy, of prompts and waits in progress,
 * shared by the whole program. Each box raises the count through a BusyScope for as long as it is
 * open, and SetWaitCursor raises and lowers it together with the override cursor. Busy reports
 * true while the count is positive or any modal widget is active. Ask is the common question path;
 * the three yes/no methods differ only in their buttons and default button.
 */
#include "archive/ui/MessagePrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include "archive/ui/UiText.h"

namespace tolmar::archive::ui {
namespace {

// Raised by BusyScope and by SetWaitCursor(true), lowered by their counterparts, so calls must
// pair for it to return to 0.
int g_busy = 0;

QString Title() { return Text(57344); }

QMessageBox::StandardButton Ask(QWidget* parent, const QString& text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton) {
  BusyScope busy;
  QMessageBox box(QMessageBox::Question, Title(), text, buttons, parent);
  box.setDefaultButton(defaultButton);
  // Only buttons in the set exist, so button returns null for the others and they are skipped.
  if (auto* yes = box.button(QMessageBox::Yes)) yes->setText(Text(UiText::kYes));
  if (auto* no = box.button(QMessageBox::No)) no->setText(Text(UiText::kNo));
  if (auto* cancel = box.button(QMessageBox::Cancel)) cancel->setText(Text(UiText::kCancel));
  // The wait cursor of a running command must not hide the question.
  const bool overridden = QApplication::overrideCursor() != nullptr;
  if (overridden) QApplication::setOverrideCursor(Qt::ArrowCursor);
  const auto answer = static_cast<QMessageBox::StandardButton>(box.exec());
  if (overridden) QApplication::restoreOverrideCursor();
  return answer;
}

}  // namespace

BusyScope::BusyScope() { ++g_busy; }
BusyScope::~BusyScope() { --g_busy; }

// activeModalWidget also covers modal dialogs not opened through these prompts.
bool MessagePrompts::Busy() { return g_busy > 0 || QApplication::activeModalWidget() != nullptr; }

void MessagePrompts::ShowMessage(int, const QString& text) {
  BusyScope busy;
  QMessageBox box(QMessageBox::Information, Title(), text, QMessageBox::Ok, m_parent);
  // Ok is the only button in the set, so button never returns null here.
  box.button(QMessageBox::Ok)->setText(Text(UiText::kOk));
  box.exec();
}

bool MessagePrompts::AskYesNo(int, const QString& text) {
  return Ask(m_parent, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
         QMessageBox::Yes;
}

bool MessagePrompts::AskYesNoDefaultNo(int, const QString& text) {
  return Ask(m_parent, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

DocumentPrompts::Answer MessagePrompts::AskYesNoCancel(int, const QString& text) {
  switch (Ask(m_parent, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
              QMessageBox::Yes)) {
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    // Any answer other than Yes or No, including closing the box, counts as Cancel.
    default:
      return Answer::Cancel;
  }
}

// Each on pushes an override cursor and raises the count, each off pops one and lowers it, so
// calls must pair.
void MessagePrompts::SetWaitCursor(bool on) {
  if (on) {
    ++g_busy;
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    --g_busy;
    QApplication::restoreOverrideCursor();
  }
}

}  // namespace tolmar::archive::ui
