/*
 * Gives the dictionary windows text and message helpers that do nothing when the string table or
 * prompts are missing: Text and Format return an empty string, Message shows nothing and Confirm
 * answers false.
 */
#include "reporter/ui/DictionaryContext.h"

#include "reporter/document/ReportCommands.h"
#include "suite/StringTable.h"

namespace tolmar::reporter {

QString DictionaryContext::Text(int id) const { return strings ? strings->Text(id) : QString(); }

QString DictionaryContext::Format(int id, const QStringList& arguments) const {
  return strings ? strings->Format(id, arguments) : QString();
}

void DictionaryContext::Message(int id, const QStringList& arguments) const {
  // With no arguments the plain text is shown, and Format is never called.
  if (prompts) prompts->ShowMessage(id, arguments.isEmpty() ? Text(id) : Format(id, arguments));
}

void DictionaryContext::DatabaseMessage(const QString& reason) const { Message(462, {reason}); }

bool DictionaryContext::Confirm(int id) const {
  return prompts && prompts->Ask(id, Text(id), false) == ReporterPrompts::Answer::Yes;
}

}  // namespace tolmar::reporter
