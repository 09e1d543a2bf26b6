#pragma once

#include <QPointer>
#include <QWidget>

#include "reporter/document/ReportCommands.h"

namespace tolmar::reporter {

// The commands' messages as message boxes over the main window; status notes
// in its status bar.
class UiPrompts : public ReporterPrompts {
 public:
  explicit UiPrompts(QWidget* parent) : m_parent(parent) {}
  void ShowMessage(int id, const QString& text) override;
  Answer Ask(int id, const QString& text, bool withCancel) override;
  void ShowStatus(const QString& text) override;

 private:
  QPointer<QWidget> m_parent;
};

// The outside automation objects on the session bus.
std::unique_ptr<AutomationCall> CreateBusObject(const QString& identifier, bool attachOnly);

}  // namespace tolmar::reporter
