#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QSize>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tolmar {
class DicomImage;
}

namespace tolmar::viewer {

// The thumbnails of the thumbnail bar, made off the user-interface thread and
// kept until the image's picture changes. Asking for a thumbnail that is not
// there takes a small render of the image at once (a nearest-neighbour sample
// at twice the thumbnail's size, so the user-interface thread never touches
// more than a few thousand pixels per image) and leaves the rest - smoothing,
// fitting, the background - to a worker thread; the caller is told when new
// thumbnails are in. Only what the bar paints is asked for, so a hidden bar
// costs nothing.
class ThumbnailMaker {
 public:
  // `ready` runs on the thread that made the maker, once per burst of results.
  explicit ThumbnailMaker(std::function<void()> ready);
  ~ThumbnailMaker();
  ThumbnailMaker(const ThumbnailMaker&) = delete;
  ThumbnailMaker& operator=(const ThumbnailMaker&) = delete;

  // The thumbnail of the image's current picture at `size` on `background`;
  // a null picture while it is being made.
  QImage Thumbnail(DicomImage& image, QSize size, QColor background = Qt::black);
  // Forgets the thumbnails of every image not in the list (images deleted).
  void Retain(const std::vector<const DicomImage*>& images);
  // Thumbnails asked for and not made yet, and thumbnails made and kept.
  int Pending() const;
  int Ready() const;
  // Holds the worker (tests show that the window keeps going meanwhile).
  void SetPaused(bool paused);

 private:
  struct Key {
    const DicomImage* image = nullptr;
    uint64_t generation = 0;
    int width = 0;
    int height = 0;
    std::string path;  // an address reused by another image is another key
    bool operator==(const Key&) const = default;
  };
  struct Job {
    Key key;
    QImage sample;
    QColor background;
  };
  struct Entry {
    Key key;
    QImage picture;  // null while pending
  };

  void Run();
  static QImage Sample(DicomImage& image, QSize size);

  std::function<void()> m_ready;
  QObject m_context;  // results are announced through this thread's event loop
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<Job> m_jobs;
  std::map<const DicomImage*, Entry> m_entries;
  int m_pending = 0;
  bool m_paused = false;
  bool m_stop = false;
  bool m_announced = false;
  std::thread m_worker;
};

}  // namespace tolmar::viewer
