#pragma once

#include <QObject>
#include <QPointer>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "archive/browser/ArchiveReader.h"

namespace tolmar::archive {

// Loads the children of nodes. The document hands a copy of what the load
// needs and gets the result back with the node's serial number and ticket, so
// a result for a node that was deleted or reloaded meanwhile is recognised and
// dropped.
class ChildLoader {
 public:
  using Completion = std::function<void(const ChildRequest& request, ChildResult result)>;

  virtual ~ChildLoader() = default;
  void SetCompletion(Completion completion) { m_completion = std::move(completion); }
  virtual void Submit(ChildRequest request) = 0;
  // True while loads are queued or running.
  virtual bool Busy() const = 0;

 protected:
  Completion m_completion;
};

// Runs each load at once on the caller's thread (tools, tests, small reads).
class InlineChildLoader : public ChildLoader {
 public:
  explicit InlineChildLoader(const ArchiveReader& reader) : m_reader(reader) {}
  void Submit(ChildRequest request) override;
  bool Busy() const override { return false; }

 private:
  const ArchiveReader& m_reader;
};

// Runs the loads on one worker thread with its own database connection (a
// connection belongs to the thread that opened it), so a long list never
// blocks the window. Results are handed to the receiver's thread through its
// event queue; a loader destroyed first simply drops what is still queued.
class ThreadedChildLoader : public ChildLoader {
 public:
  // connect: the connect text of the worker's own connection.
  ThreadedChildLoader(QString connect, QString programFolder, QObject* receiver);
  ~ThreadedChildLoader() override;

  void Submit(ChildRequest request) override;
  bool Busy() const override;

 private:
  void Run();

  QString m_connect;
  QString m_programFolder;
  QObject* m_receiver;  // outlives the loader
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<ChildRequest> m_queue;
  bool m_running = false;  // a load is being read
  bool m_stop = false;
  std::shared_ptr<bool> m_alive;
  std::thread m_thread;
};

}  // namespace tolmar::archive
