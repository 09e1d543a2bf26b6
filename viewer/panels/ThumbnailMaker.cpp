/*
 * Builds thumbnails in two stages. Thumbnail runs on the caller's thread: it checks the cache
 * keyed by image address, takes a reduced sample through Sample and queues a Job. Run runs on the
 * worker thread: it fills the background, smooths and centres the sample, then stores the picture
 * only if the entry's key still matches. Jobs, entries, counters and the pause and stop flags are
 * all guarded by m_mutex and signalled through m_wake.
 */
#include "viewer/panels/ThumbnailMaker.h"

#include <QPainter>
#include <algorithm>
#include <unordered_set>

#include "image/DibBitmap.h"
#include "image/DicomImage.h"

namespace tolmar::viewer {

ThumbnailMaker::ThumbnailMaker(std::function<void()> ready) : m_ready(std::move(ready)) {
  // The thread starts in the body, so every member Run reads is already constructed.
  m_worker = std::thread([this] { Run(); });
}

ThumbnailMaker::~ThumbnailMaker() {
  {
    std::lock_guard lock(m_mutex);
    // Setting the flag under the lock means Run's wait predicate cannot miss it; jobs still queued
    // are dropped rather than finished.
    m_stop = true;
  }
  m_wake.notify_all();
  m_worker.join();
}

QImage ThumbnailMaker::Sample(DicomImage& image, QSize size) {
  const int columns = image.Columns();
  const int rows = image.Rows();
  if (columns < 1 || rows < 1) return {};
  if (image.Type() == PixelType::Colour) {
    // A colour picture's brightness and contrast live only in its rendered bitmap.
    const DibBitmap* bitmap = image.RenderedBitmap();
    return bitmap ? bitmap->ToQImage(QRect(0, 0, columns, rows)) : QImage();
  }
  // Twice the thumbnail is enough for a smooth reduction; never more than the image.
  const double scale = std::min({1.0, 2.0 * size.width() / columns, 2.0 * size.height() / rows});
  const int width = std::max(1, static_cast<int>(columns * scale));
  const int height = std::max(1, static_cast<int>(rows * scale));
  auto bitmap = image.CreateBitmap(width, height);
  const ImageRect whole{0, 0, columns, rows};
  if (!bitmap || !image.RenderToDib(*bitmap, &whole)) return {};
  return bitmap->ToQImage();
}

QImage ThumbnailMaker::Thumbnail(DicomImage& image, QSize size, QColor background) {
  if (size.isEmpty()) return {};
  // Any change in generation, size or path misses the cache and queues a new job.
  const Key key{&image, image.RenderGeneration(), size.width(), size.height(), image.Path()};
  {
    std::lock_guard lock(m_mutex);
    const auto found = m_entries.find(&image);
    if (found != m_entries.end() && found->second.key == key) return found->second.picture;
  }
  // Sampled here, on the thread that owns the image; the rest goes to the worker.
  QImage sample = Sample(image, size);
  if (sample.isNull()) return {};
  {
    std::lock_guard lock(m_mutex);
    // The null picture marks the entry pending: Ready skips it, and a repeat call with the same
    // key returns null without queueing again.
    m_entries[&image] = Entry{key, QImage()};
    m_jobs.push_back(Job{key, std::move(sample), background});
    ++m_pending;
  }
  m_wake.notify_one();
  return {};
}

void ThumbnailMaker::Retain(const std::vector<const DicomImage*>& images) {
  const std::unordered_set<const DicomImage*> live(images.begin(), images.end());
  std::lock_guard lock(m_mutex);
  // Jobs for erased images still run, but Run then finds no entry and discards the result.
  std::erase_if(m_entries, [&](const auto& entry) { return !live.count(entry.first); });
}

int ThumbnailMaker::Pending() const {
  std::lock_guard lock(m_mutex);
  return m_pending;
}

int ThumbnailMaker::Ready() const {
  std::lock_guard lock(m_mutex);
  return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(), [](const auto& entry) {
    return !entry.second.picture.isNull();
  }));
}

void ThumbnailMaker::SetPaused(bool paused) {
  {
    std::lock_guard lock(m_mutex);
    m_paused = paused;
  }
  m_wake.notify_all();
}

void ThumbnailMaker::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(m_mutex);
      // A pause holds queued jobs, but a stop still ends the loop.
      m_wake.wait(lock, [this] { return m_stop || (!m_paused && !m_jobs.empty()); });
      if (m_stop) return;
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
    }
    const QSize size(job.key.width, job.key.height);
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(job.background);
    const QImage fitted = job.sample.convertToFormat(QImage::Format_RGB32)
                              .scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    {
      QPainter painter(&picture);
      // Centred. Example: a 64 x 64 thumbnail with a 64 x 48 fitted sample is drawn at (0, 8).
      painter.drawImage((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2,
                        fitted);
    }
    bool announce = false;
    {
      std::lock_guard lock(m_mutex);
      --m_pending;
      const auto found = m_entries.find(job.key.image);
      // An image that changed or went meanwhile keeps no stale picture.
      if (found != m_entries.end() && found->second.key == job.key)
        found->second.picture = std::move(picture);
      // Only the first result since the last callback posts one; later results share it.
      announce = !m_announced;
      m_announced = true;
    }
    if (announce) {
      QMetaObject::invokeMethod(
          &m_context,
          [this] {
            {
              std::lock_guard lock(m_mutex);
              // Cleared before m_ready runs, so results arriving during the callback post a new
              // call.
              m_announced = false;
            }
            if (m_ready) m_ready();
          },
          Qt::QueuedConnection);
    }
  }
}

}  // namespace tolmar::viewer
