/*
 * Turns the reporter's prompts into Qt dialogs and status-bar notes over a parent widget, and
 * wraps suite automation objects behind the AutomationCall interface. UiPrompts holds its parent
 * in a QPointer, so a parent that has been destroyed reads as null: message boxes then open with
 * no owner and status notes are dropped. CreateBusObject either attaches to an existing object or
 * creates a new one, and returns null when that fails.
 */
#include "reporter/ui/UiPrompts.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>

#include "suite/AutomationObject.h"

namespace tolmar::reporter {
namespace {

QString Caption() { return QApplication::applicationDisplayName(); }

// Owns the suite object for its whole lifetime and forwards each call and Detach to it unchanged.
class BusObject : public AutomationCall {
 public:
  explicit BusObject(std::unique_ptr<suite::AutomationObject> object)
      : m_object(std::move(object)) {}
  bool Invoke(int method, QVariantList& arguments, QVariant& result, QString* error) override {
    return m_object->Invoke(method, arguments, result, error);
  }
  void Detach() override { m_object->Detach(); }

 private:
  std::unique_ptr<suite::AutomationObject> m_object;
};

}  // namespace

void UiPrompts::ShowMessage(int /*id*/, const QString& text) {
  QMessageBox::information(m_parent, Caption(), text);
}

// The answer is mapped onto Answer; any result other than Yes or No, including closing the box,
// counts as Cancel. The default button is Cancel when it is offered and No otherwise, so the
// default choice is never Yes.
ReporterPrompts::Answer UiPrompts::Ask(int /*id*/, const QString& text, bool withCancel) {
  const QMessageBox::StandardButtons buttons =
      withCancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                 : QMessageBox::Yes | QMessageBox::No;
  switch (QMessageBox::question(m_parent, Caption(), text, buttons,
                                withCancel ? QMessageBox::Cancel : QMessageBox::No)) {
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    default:
      return Answer::Cancel;
  }
}

// Only a QMainWindow parent has a status bar; for any other parent, or one already destroyed, the
// note is dropped. A shown note clears after 5000 ms.
void UiPrompts::ShowStatus(const QString& text) {
  if (auto* frame = qobject_cast<QMainWindow*>(m_parent.data()))
    frame->statusBar()->showMessage(text, 5000);
}

// attachOnly picks Attach to an existing object over Create; a null result from either is passed
// on as null.
std::unique_ptr<AutomationCall> CreateBusObject(const QString& identifier, bool attachOnly) {
  std::unique_ptr<suite::AutomationObject> object =
      attachOnly ? suite::AutomationObject::Attach(identifier)
                 : suite::AutomationObject::Create(identifier);
  if (!object) return nullptr;
  return std::make_unique<BusObject>(std::move(object));
}

}  // namespace tolmar::reporter
