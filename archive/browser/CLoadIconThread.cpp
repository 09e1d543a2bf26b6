/*
 * Runs the background thumbnail worker and builds the loader it calls. Producers fill a
 * mutex-guarded deque through Replace, Add or Clear and wake the worker through a condition
 * variable. Run pops one job at a time, calls the loader with the lock released, and posts each
 * non-null image to the receiver's thread as a queued call guarded by a shared alive flag.
 * MakeThumbnailLoader reads a job's file path directly; for a job with only a series id it first
 * looks up the first image path through a connection the loader opens lazily and threadEnd closes
 * on the same thread.
 */
#include "archive/browser/CLoadIconThread.h"

#include <QFile>
#include <QMetaObject>
#include <chrono>

#include "database/DbConnection.h"
#include "dicom/DicomCodec.h"
#include "dicom/IconReader.h"
#include "image/DibBitmap.h"
#include "image/ImageFactory.h"

namespace tolmar::archive {

CLoadIconThread::CLoadIconThread(QObject* receiver, Delivery delivery, Loader loader,
                                 ThreadEnd threadEnd)
    : m_receiver(receiver),
      m_delivery(std::move(delivery)),
      m_loader(std::move(loader)),
      m_threadEnd(std::move(threadEnd)),
      m_alive(std::make_shared<bool>(true)) {}

CLoadIconThread::~CLoadIconThread() {
  // Stop joins first, so nothing is loading; clearing the flag then turns any delivery already
  // queued on the receiver's thread into a no-op, since each queued lambda holds its own copy of
  // the pointer.
  Stop();
  *m_alive = false;
}

void CLoadIconThread::Start() {
  // A second Start while running is ignored; after Stop has joined, joinable is false and a new
  // thread can start.
  if (m_thread.joinable()) return;
  {
    std::lock_guard lock(m_mutex);
    // Reset so a thread started after Stop does not exit at once.
    m_stop = false;
  }
  m_thread = std::thread([this] { Run(); });
}

void CLoadIconThread::Stop() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
    // The worker finishes its current load, wakes to m_stop and exits without taking another job.
    m_queue.clear();
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

void CLoadIconThread::Replace(std::vector<ThumbnailJob> jobs) {
  {
    std::lock_guard lock(m_mutex);
    // Jobs not yet started are discarded; the one being loaded still finishes and is delivered.
    m_queue.assign(std::make_move_iterator(jobs.begin()), std::make_move_iterator(jobs.end()));
  }
  m_wake.notify_one();
}

void CLoadIconThread::Add(ThumbnailJob job) {
  {
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(job));
  }
  m_wake.notify_one();
}

void CLoadIconThread::Clear() {
  std::lock_guard lock(m_mutex);
  m_queue.clear();
}

size_t CLoadIconThread::Pending() const {
  std::lock_guard lock(m_mutex);
  return m_queue.size();
}

bool CLoadIconThread::WaitIdle(int milliseconds) {
  std::unique_lock lock(m_mutex);
  // False on timeout. The predicate holds only between jobs, after Run has cleared m_busy with an
  // empty queue.
  return m_idle.wait_for(lock, std::chrono::milliseconds(milliseconds),
                         [this] { return m_queue.empty() && !m_busy; });
}

void CLoadIconThread::Run() {
  for (;;) {
    ThumbnailJob job;
    {
      std::unique_lock lock(m_mutex);
      // Idle is signalled at the top of each loop, so WaitIdle succeeds only after the previous
      // job's delivery has been posted.
      m_busy = false;
      if (m_queue.empty()) m_idle.notify_all();
      m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
      if (m_stop) {
        m_idle.notify_all();
        break;
      }
      job = std::move(m_queue.front());
      m_queue.pop_front();
      m_busy = true;
    }
    // The lock is released here, so producers can queue or replace jobs during a slow load.
    const QImage image = m_loader ? m_loader(job) : QImage();
    if (image.isNull() || !m_receiver) continue;
    // Everything is captured by value because the lambda runs later on the receiver's thread,
    // possibly after this object is destroyed.
    auto alive = m_alive;
    Delivery delivery = m_delivery;
    const uint64_t serial = job.serial;
    QMetaObject::invokeMethod(
        m_receiver,
        [alive, delivery, serial, image] {
          if (*alive && delivery) delivery(serial, image);
        },
        Qt::QueuedConnection);
  }
  // Runs on this thread after the loop, so a connection opened by the loader is closed on the
  // thread that opened it.
  if (m_threadEnd) m_threadEnd();
}

QImage LoadFileThumbnail(const QString& path, const QString& programFolder, int size) {
  const std::string file = QFile::encodeName(path).toStdString();
  std::vector<uint8_t> packed;
  QImage picture;
  if (ReadDicomIcon(file, packed)) {
    if (auto bitmap = DibBitmap::FromPackedDib(packed)) picture = bitmap->ToQImage();
  }
  if (picture.isNull()) {
    // No stored icon: draw the image itself.
    auto dataSet = ReadDicomImage(file, ReadMode::FullRead, nullptr);
    if (!dataSet) return {};
    // Read once per thread on the first fallback; the programFolder of later calls on that thread
    // is not read again.
    static thread_local SopClassCategories categories;
    static thread_local bool categoriesRead = false;
    if (!categoriesRead) {
      categories =
          SopClassCategories::FromProgramFolder(QFile::encodeName(programFolder).toStdString());
      categoriesRead = true;
    }
    std::string reason;
    // The category comes from the SOP Class UID (0008,0016) of the data set.
    auto image = BuildImage(file, *dataSet, categories.CategoryOf(dataSet->GetText(0x0008, 0x0016)),
                            ImageSettings{}, reason);
    if (!image) return {};
    auto bitmap = image->CreateBitmap(-1, -1);
    if (!bitmap || !image->RenderToDib(*bitmap, nullptr)) return {};
    picture = bitmap->ToQImage();
  }
  if (picture.isNull()) return {};
  // Aspect ratio is kept: a 512x256 picture with size 64 becomes 64x32.
  return picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

ThumbnailLoader MakeThumbnailLoader(QString programFolder, QString connect) {
  // Each loader call runs on the thumbnail thread; the connection is that
  // thread's own, opened at the first series.
  auto connection = std::make_shared<db::DbConnection>();
  ThumbnailLoader loader;
  loader.threadEnd = [connection] { connection->Close(); };
  loader.load = [programFolder, connect, connection](const ThumbnailJob& job) -> QImage {
    QString path = job.filePath;
    // A file path wins; an empty path with seriesId 0 yields a null image.
    if (path.isEmpty() && job.seriesId != 0) {
      // A failed open returns null; the connection stays closed, so the next series job tries
      // again.
      if (!connection->IsOpen() && !connection->Open(connect)) return {};
      QVariant first;
      if (!connection->SelectValue(
              QStringLiteral("SELECT F_FILE_PATH FROM T_IMAGE WHERE F_SER_ID=? "
                             "ORDER BY F_IMG_NO,F_IMG_ID LIMIT 1"),
              {job.seriesId}, first)) {
        return {};
      }
      path = first.toString();
    }
    if (path.isEmpty()) return {};
    return LoadFileThumbnail(path, programFolder, CLoadIconThread::kThumbnailSize);
  };
  return loader;
}

}  // namespace tolmar::archive
