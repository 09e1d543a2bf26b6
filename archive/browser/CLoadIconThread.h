#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tolmar::archive {

// One thumbnail wanted: the node's serial number and copies of what is needed
// to find its picture, so the thread never touches a node.
struct ThumbnailJob {
  uint64_t serial = 0;
  QString filePath;      // an image file
  int32_t seriesId = 0;  // or a series whose first image is looked up
};

// The thumbnail thread: one per program. Producers queue jobs; the thread
// sleeps on a condition variable while the queue is empty (a job queued
// between its check and its sleep is not missed), loads each picture from a
// copy of the job, and hands the result back by serial number on the
// receiver's thread, where the document finds the node again or learns it is
// gone.
class CLoadIconThread {
 public:
  static constexpr int kThumbnailSize = 64;
  using Loader = std::function<QImage(const ThumbnailJob& job)>;
  using Delivery = std::function<void(uint64_t serial, const QImage& image)>;
  // Runs on the thread as it ends (what the loader opened there is closed there).
  using ThreadEnd = std::function<void()>;

  // receiver: the object on whose thread results are delivered; it must
  // outlive the thread.
  CLoadIconThread(QObject* receiver, Delivery delivery, Loader loader, ThreadEnd threadEnd = {});
  ~CLoadIconThread();
  CLoadIconThread(const CLoadIconThread&) = delete;
  CLoadIconThread& operator=(const CLoadIconThread&) = delete;

  void Start();
  // Stops the thread after the picture it is loading; queued jobs are dropped.
  void Stop();
  bool IsRunning() const { return m_thread.joinable(); }

  // Replaces the queue with the jobs of the list now shown (the interest list).
  void Replace(std::vector<ThumbnailJob> jobs);
  void Add(ThumbnailJob job);
  void Clear();
  size_t Pending() const;
  // Waits until the queue is empty and nothing is loading (tests, shut-down).
  bool WaitIdle(int milliseconds);

 private:
  void Run();

  QObject* m_receiver;
  Delivery m_delivery;
  Loader m_loader;
  ThreadEnd m_threadEnd;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_idle;
  std::deque<ThumbnailJob> m_queue;
  bool m_busy = false;
  bool m_stop = false;
  std::shared_ptr<bool> m_alive;
  std::thread m_thread;
};

// The picture of an image file: the icon stored inside it, or else the image
// itself scaled to fit size x size. Null when neither can be read.
QImage LoadFileThumbnail(const QString& path, const QString& programFolder, int size);

// The thumbnail loader of the program: image files directly, series through
// their first image in the database reached by connect (opened on the
// thread that loads and closed there by threadEnd).
struct ThumbnailLoader {
  CLoadIconThread::Loader load;
  CLoadIconThread::ThreadEnd threadEnd;
};
ThumbnailLoader MakeThumbnailLoader(QString programFolder, QString connect);

}  // namespace tolmar::archive
