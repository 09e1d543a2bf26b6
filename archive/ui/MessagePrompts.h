#pragma once

#include <QPointer>
#include <QWidget>

#include "archive/browser/CStowmarkDoc.h"
#include "suite/RelayhouseWait.h"

namespace tolmar::archive::ui {

// Message boxes of the archive manager, titled with the program's name. It
// counts the prompts that are open, so that work started by a timer can tell
// that the user is being asked something and wait for the next turn instead
// of stacking a second question on the first.
class MessagePrompts : public DocumentPrompts, public suite::RelayhousePrompts {
 public:
  explicit MessagePrompts(QWidget* parent = nullptr) : m_parent(parent) {}
  void SetParent(QWidget* parent) { m_parent = parent; }

  void ShowMessage(int messageId, const QString& text) override;
  bool AskYesNo(int messageId, const QString& text) override;
  Answer AskYesNoCancel(int messageId, const QString& text) override;
  void SetWaitCursor(bool on) override;
  // A question whose default button is No (message 360).
  bool AskYesNoDefaultNo(int messageId, const QString& text);

  // True while a prompt or a wait of this program is on the screen.
  static bool Busy();

 private:
  QPointer<QWidget> m_parent;
};

// Marks a stretch of work during which timers must not start more (a
// Relayhouse wait, a refresh in progress).
class BusyScope {
 public:
  BusyScope();
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};

}  // namespace tolmar::archive::ui
