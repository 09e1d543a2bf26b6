/*
 * Serves the two bus methods on one lazily opened database connection. AddCommand checks the shape
 * of its argument list, validates the command with CheckCommand, queues it with RelayQueue and
 * wakes the workers; QueryCommand looks the request up and maps the stored state to a result code.
 * Both return the code as the QVariant and put their text, an id, an answer or an explanation,
 * into an out slot of the same list; a list of the wrong size or types gets an empty QVariant and
 * no text. After a database failure the connection is closed so that the next call opens it again.
 */
#include "RelayhouseService.h"

#include "CommandWorkers.h"
#include "RelayCommands.h"
#include "RelayQueue.h"
#include "database/DbConnection.h"

namespace tolmar::relay {
namespace {

// Checks the exact stored type, so a number passed as text, or as a long long, fails the check.
bool IsInt(const QVariant& value) { return value.userType() == QMetaType::Int; }
bool IsText(const QVariant& value) { return value.userType() == QMetaType::QString; }

}  // namespace

RelayhouseService::RelayhouseService(const RelaySettings& settings, CommandWorkers& workers)
    : m_settings(settings), m_workers(workers), m_db(std::make_unique<db::DbConnection>()) {}

RelayhouseService::~RelayhouseService() = default;

// Opens only when closed, so calls after the first reuse the connection until a failure closes it.
bool RelayhouseService::OpenDatabase(QString& error) {
  if (m_db->IsOpen()) return true;
  if (m_db->Open(m_settings.connect)) return true;
  error = QStringLiteral("the Relayhouse database cannot be opened: ") + m_db->LastError();
  return false;
}

QVariant RelayhouseService::AddCommand(QVariantList& arguments) {
  // Slots 3 and 7 are neither checked nor read; slot 6 is the out slot for the new id or the error
  // text.
  if (arguments.size() != 8 || !IsInt(arguments[0]) || !IsText(arguments[1]) ||
      !IsText(arguments[2]) || !IsText(arguments[4]) || !IsText(arguments[5])) {
    return {};
  }
  QueuedCommand command;
  command.code = arguments[0].toInt();
  command.device = arguments[1].toString().trimmed();
  command.peer = arguments[2].toString();
  command.commandText = arguments[4].toString();
  command.level = arguments[5].toString().trimmed();
  QString error;
  if (!OpenDatabase(error)) {
    arguments[6] = error;
    return RelayResult::kDatabaseError;
  }
  RelayFailure failure;
  // CheckCommand's failure code and text are handed back to the caller unchanged.
  if (!CheckCommand(command, *m_db, failure)) {
    // A connection that broke is opened again for the next caller.
    if (failure.code == RelayResult::kDatabaseError) m_db->Close();
    arguments[6] = failure.text;
    return failure.code;
  }
  RelayQueue queue(*m_db, m_settings.station);
  if (!queue.Add(command, error)) {
    // A failed insert closes the connection, as any database failure here does.
    m_db->Close();
    arguments[6] = QStringLiteral("the command cannot be queued: ") + error;
    return RelayResult::kDatabaseError;
  }
  m_workers.Wake();
  // The id goes back as decimal text with kFinished, which for AddCommand means queued, not run.
  arguments[6] = QString::number(command.id);
  return RelayResult::kFinished;
}

QVariant RelayhouseService::QueryCommand(QVariantList& arguments) {
  if (arguments.size() != 3 || !IsText(arguments[0]) || !IsText(arguments[1])) return {};
  const QString peer = arguments[0].toString();
  const QString requestText = arguments[1].toString().trimmed();
  bool isNumber = false;
  // The trimmed text must be a whole number; "12a" answers unknown request without touching the
  // database.
  const int32_t id = requestText.toInt(&isNumber);
  QString error;
  if (!isNumber) {
    arguments[2] = QStringLiteral("unknown request %1").arg(requestText);
    return RelayResult::kUnknownRequest;
  }
  if (!OpenDatabase(error)) {
    arguments[2] = error;
    return RelayResult::kDatabaseError;
  }
  RelayQueue queue(*m_db, m_settings.station);
  CommandState state;
  bool found = false;
  if (!queue.Find(id, state, found, error)) {
    m_db->Close();
    arguments[2] = QStringLiteral("the Relayhouse database cannot be read: ") + error;
    return RelayResult::kDatabaseError;
  }
  // A request is known only to the peer text that added it.
  if (!found || state.peer != peer) {
    arguments[2] = QStringLiteral("unknown request %1").arg(requestText);
    return RelayResult::kUnknownRequest;
  }
  switch (state.status) {
    case CommandStatus::Queued:
    case CommandStatus::Running:
      // Queued and running both answer kInProgress with an empty text.
      arguments[2] = QString();
      return RelayResult::kInProgress;
    case CommandStatus::Finished:
      arguments[2] = state.answer;
      return RelayResult::kFinished;
    case CommandStatus::Failed:
      break;
  }
  // A failed row returns its stored answer and result, so a result of 9 written by Finish comes
  // back as 9, while 0 or 1 become kFailed.
  arguments[2] = state.answer;
  // A failure never reads as success or "in progress".
  return state.result == RelayResult::kFinished || state.result == RelayResult::kInProgress
             ? RelayResult::kFailed
             : state.result;
}

}  // namespace tolmar::relay
