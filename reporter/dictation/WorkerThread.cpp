/*
 * Runs each worker's messages on its own QThread through a QObject context moved to that thread.
 * Post queues a lambda on the context, so messages are handled one at a time there. Before Start
 * there is no context, and Post drops the message. DictationEvents passes reports to the
 * user-interface object under a mutex.
 */
#include "reporter/dictation/WorkerThread.h"

#include <QMetaObject>
#include <QObject>

namespace tolmar::reporter {

WorkerThread::WorkerThread(const char* name) { m_thread.setObjectName(QString::fromLatin1(name)); }

WorkerThread::~WorkerThread() {
  // Owners destroy a worker only after its thread has ended; the context then
  // takes its undelivered messages with it.
  delete m_context;
}

void WorkerThread::Start() {
  if (m_started) return;
  m_started = true;
  m_context = new QObject;
  m_context->moveToThread(&m_thread);
  m_thread.start();
}

void WorkerThread::Post(ThreadMessage message) {
  if (!m_context) return;
  QMetaObject::invokeMethod(
      m_context, [this, message = std::move(message)]() mutable { Handle(message); },
      Qt::QueuedConnection);
}

bool WorkerThread::Wait(int milliseconds) {
  if (!m_started) return true;
  return m_thread.wait(QDeadlineTimer(milliseconds));
}

// A worker never started counts as ended, so its owner may destroy it at once.
bool WorkerThread::HasEnded() const { return !m_started || m_thread.isFinished(); }

void WorkerThread::EndThread() { m_thread.quit(); }

void DictationEvents::Post(std::function<void()> event) {
  std::lock_guard lock(m_mutex);
  // The lock keeps Detach from clearing the receiver while an event is being queued to it.
  if (!m_receiver) return;
  QMetaObject::invokeMethod(m_receiver, std::move(event), Qt::QueuedConnection);
}

void DictationEvents::Detach() {
  std::lock_guard lock(m_mutex);
  m_receiver = nullptr;
}

}  // namespace tolmar::reporter
