/*
 * Runs child loads in one of two ways. InlineChildLoader reads at once and calls the completion
 * before Submit returns. ThreadedChildLoader queues requests for one worker thread, which reads
 * each one and posts the result to the receiver's thread. The queue, the running flag and the stop
 * flag are shared under one mutex, and m_alive is the flag each posted callback checks before it
 * delivers.
 */
#include "archive/browser/ChildLoader.h"

#include <QMetaObject>

#include "database/DbConnection.h"

namespace tolmar::archive {

void InlineChildLoader::Submit(ChildRequest request) {
  ChildResult result = m_reader.ReadChildren(request);
  if (m_completion) m_completion(request, std::move(result));
}

ThreadedChildLoader::ThreadedChildLoader(QString connect, QString programFolder, QObject* receiver)
    : m_connect(std::move(connect)),
      m_programFolder(std::move(programFolder)),
      m_receiver(receiver),
      m_alive(std::make_shared<bool>(true)) {
  m_thread = std::thread([this] { Run(); });
}

ThreadedChildLoader::~ThreadedChildLoader() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
    // Requests not yet started are discarded, and the worker checks m_stop before it takes another
    // one.
    m_queue.clear();
  }
  m_wake.notify_all();
  // Once the join returns no more results are posted; clearing m_alive after it makes results
  // already posted but not yet delivered do nothing.
  if (m_thread.joinable()) m_thread.join();
  *m_alive = false;
}

void ThreadedChildLoader::Submit(ChildRequest request) {
  {
    std::lock_guard lock(m_mutex);
    // A newer load of the same node replaces one still waiting.
    for (auto it = m_queue.begin(); it != m_queue.end();) {
      // Example: with serials 4, 9, 4 waiting, a new request for 4 leaves 9 and the new 4. A load
      // the worker has already taken is not affected.
      it = it->serial == request.serial ? m_queue.erase(it) : it + 1;
    }
    m_queue.push_back(std::move(request));
  }
  m_wake.notify_one();
}

bool ThreadedChildLoader::Busy() const {
  std::lock_guard lock(m_mutex);
  return m_running || !m_queue.empty();
}

void ThreadedChildLoader::Run() {
  db::DbConnection connection;
  bool opened = false;
  QString openError;
  for (;;) {
    ChildRequest request;
    {
      std::unique_lock lock(m_mutex);
      m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
      if (m_stop) break;
      request = std::move(m_queue.front());
      m_queue.pop_front();
      m_running = true;
    }
    // The connection is opened on the worker thread at the first request that needs the database.
    // A failed open is tried again at the next such request, and each request it fails gets that
    // open error.
    if (!opened && !request.discCatalogue) {
      opened = connection.Open(m_connect);
      if (!opened) openError = connection.LastError();
    }
    ChildResult result;
    if (request.discCatalogue || opened) {
      // Disc-catalogue requests read the catalogue files and get no connection while the database
      // is not open.
      const ArchiveReader reader(opened ? &connection : nullptr, m_programFolder);
      result = reader.ReadChildren(request);
    } else {
      result.ok = false;
      result.error = openError;
    }
    // The result travels as a shared pointer through the receiver's queue.
    auto shared = std::make_shared<ChildResult>(std::move(result));
    auto alive = m_alive;
    Completion completion = m_completion;
    {
      QMetaObject::invokeMethod(
          m_receiver,
          [alive, completion, request, shared]() mutable {
            if (*alive && completion) completion(request, std::move(*shared));
          },
          Qt::QueuedConnection);
    }
    std::lock_guard lock(m_mutex);
    m_running = false;
  }
  connection.Close();
}

}  // namespace tolmar::archive
