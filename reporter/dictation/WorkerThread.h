#pragma once

#include <QDeadlineTimer>
#include <QThread>
#include <functional>
#include <mutex>

#include "reporter/dictation/DictationMessages.h"

class QObject;

namespace tolmar::reporter {

// A worker thread with its own message queue: messages posted from any thread
// are handled one after the other on the worker's thread, which runs an event
// loop so that sound devices and timers made there work. The thread ends when
// a handler calls EndThread; messages still queued then are dropped (and
// their buffers freed) when the worker is destroyed, which is only allowed
// once its thread has ended.
class WorkerThread {
 public:
  explicit WorkerThread(const char* name);
  virtual ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  void Start();
  void Post(ThreadMessage message);
  // Waits up to `milliseconds` for the thread to end.
  bool Wait(int milliseconds);
  bool HasEnded() const;
  QThread& Thread() { return m_thread; }

 protected:
  // On the worker thread.
  virtual void Handle(ThreadMessage& message) = 0;
  // Ends the thread after the current message; call from a handler, after
  // destroying what was made on the thread.
  void EndThread();
  // An object living on the worker thread: the parent of its timers.
  QObject* Context() const { return m_context; }

 private:
  QThread m_thread;
  QObject* m_context = nullptr;
  bool m_started = false;
};

// Delivers what the workers report to the user-interface thread. Events
// posted after Detach (the dictation is gone) are dropped.
class DictationEvents {
 public:
  explicit DictationEvents(QObject* receiver) : m_receiver(receiver) {}
  void Post(std::function<void()> event);
  void Detach();

 private:
  std::mutex m_mutex;
  QObject* m_receiver;
};

}  // namespace tolmar::reporter
