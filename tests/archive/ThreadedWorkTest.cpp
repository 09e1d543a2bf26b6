// The two threads beside the window: the thumbnail thread and the child
// loader. Results come back by serial number through the event queue; work
// for nodes deleted meanwhile is dropped.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "ArchiveFixture.h"
#include "archive/browser/CLoadIconThread.h"
#include "archive/browser/ChildLoader.h"
#include "archive/browser/InformationMode.h"

namespace tolmar::archive::test {
namespace {

// Results reach the receiver through the Qt event queue, so waiting must pump events, here in 20
// ms slices. The final call to condition() counts a condition that became true just as the
// deadline expired.
template <class Condition>
bool ProcessUntil(Condition condition, int milliseconds = 20000) {
  QDeadlineTimer deadline(milliseconds);
  while (!condition() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return condition();
}

QImage Picture() {
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

class ThumbnailThread : public ArchiveFixture {
 protected:
  // One series with three images, all loaded into the document.
  std::vector<ArchiveNode*> Images() {
    // Selecting the study before its series matters. The series node is only reached through the
    // study's children after the study is selected, and selecting the series loads the three image
    // nodes.
    EXPECT_TRUE(m_data->Device(1, QStringLiteral("本地存档")));
    EXPECT_TRUE(
        m_data->Patient(1, 1, QStringLiteral("P"), QStringLiteral("N"), QStringLiteral("M")));
    EXPECT_TRUE(m_data->Study(ArchiveTestData::Row(10, 1, 1, QStringLiteral("1.2"),
                                                   QStringLiteral("S"), QStringLiteral("2001"))));
    EXPECT_TRUE(m_data->Series(100, 10, 1, QStringLiteral("1.2.1")));
    for (int i = 1; i <= 3; ++i) {
      EXPECT_TRUE(m_data->Image(i, 100, i, QStringLiteral("1.2.1.%1").arg(i),
                                QStringLiteral("/f/%1").arg(i)));
    }
    MakeDoc();
    m_doc->BuildTree();
    ArchiveNode* study = DeviceNode(1)->Children()[0].get();
    m_doc->SelectNode(*study);
    ArchiveNode* series = study->Children()[0].get();
    m_doc->SelectNode(*series);
    std::vector<ArchiveNode*> images;
    for (const auto& image : series->Children()) images.push_back(image.get());
    return images;
  }
  // Receiver object on the test thread. Deliveries to it run only while this thread processes
  // events.
  QObject m_receiver;
};

TEST_F(ThumbnailThread, DeliversBySerialAndDropsNodesThatWentAway) {
  const std::vector<ArchiveNode*> images = Images();
  ASSERT_EQ(images.size(), 3u);
  std::mutex gate;
  std::condition_variable opened;
  bool open = false;
  std::vector<QString> loaded;
  // The load callback blocks on the gate until the test opens it. This lets the test remove a node
  // while a job for it is already in the thread's hands.
  CLoadIconThread thread(
      &m_receiver,
      [this](uint64_t serial, const QImage& image) { m_doc->ThumbnailLoaded(serial, image); },
      [&](const ThumbnailJob& job) {
        std::unique_lock lock(gate);
        opened.wait(lock, [&] { return open; });
        loaded.push_back(job.filePath);
        return Picture();
      });
  thread.Start();
  std::vector<ThumbnailJob> jobs;
  for (ArchiveNode* image : images) jobs.push_back({image->Serial(), image->Image()->filePath, 0});
  thread.Replace(jobs);
  // The first image goes away while the thread holds its job.
  const uint64_t gone = images[0]->Serial();
  // Removal happens before the gate opens. The first job's picture therefore arrives for a serial
  // the document no longer has, and Find must still return null afterwards.
  m_doc->RemoveEntries({images[0]});
  {
    std::lock_guard lock(gate);
    open = true;
  }
  opened.notify_all();
  ASSERT_TRUE(thread.WaitIdle(10000));
  // images[2] is queued last, so once it is loaded, the other deliveries have been processed.
  ASSERT_TRUE(ProcessUntil([&] { return images[2]->thumbnailLoaded; }));
  EXPECT_EQ(m_doc->Find(gone), nullptr);
  EXPECT_TRUE(images[1]->thumbnailLoaded);
  EXPECT_EQ(images[1]->thumbnail.size(), QSize(4, 4));
  thread.Stop();
}

TEST_F(ThumbnailThread, AReplacedQueueForgetsTheOldList) {
  const std::vector<ArchiveNode*> images = Images();
  std::mutex gate;
  std::condition_variable opened;
  bool open = false;
  std::atomic<int> calls{0};
  CLoadIconThread thread(
      &m_receiver, [](uint64_t, const QImage&) {},
      [&](const ThumbnailJob&) {
        ++calls;
        std::unique_lock lock(gate);
        opened.wait(lock, [&] { return open; });
        return QImage();
      });
  thread.Start();
  thread.Replace({{images[0]->Serial(), QStringLiteral("/a"), 0},
                  {images[1]->Serial(), QStringLiteral("/b"), 0}});
  // Waiting until exactly one call has started means /a is held at the gate. The Replace below
  // then swaps only the waiting part of the queue: /b leaves, /c enters, and Pending is 1.
  ASSERT_TRUE(ProcessUntil([&] { return calls.load() == 1; }));
  thread.Replace({{images[2]->Serial(), QStringLiteral("/c"), 0}});  // the list changed
  EXPECT_EQ(thread.Pending(), 1u);
  {
    std::lock_guard lock(gate);
    open = true;
  }
  opened.notify_all();
  ASSERT_TRUE(thread.WaitIdle(10000));
  EXPECT_EQ(calls.load(), 2) << "/b was dropped with the old list";
}

TEST(ThumbnailQueue, NoJobIsLostBetweenTheCheckAndTheSleep) {
  QObject receiver;
  std::set<uint64_t> delivered;
  CLoadIconThread thread(
      &receiver, [&](uint64_t serial, const QImage&) { delivered.insert(serial); },
      [](const ThumbnailJob&) { return Picture(); });
  thread.Start();
  // Bursts from another thread, each when the queue has just run dry.
  std::thread producer([&] {
    for (uint64_t serial = 1; serial <= 400; ++serial) {
      thread.Add({serial, QStringLiteral("/x"), 0});
      if (serial % 7 == 0) thread.WaitIdle(1000);
    }
  });
  producer.join();
  ASSERT_TRUE(thread.WaitIdle(10000));
  ASSERT_TRUE(ProcessUntil([&] { return delivered.size() == 400; }));
  thread.Stop();
  EXPECT_FALSE(thread.IsRunning());
}

TEST(ThumbnailQueue, ReadsAPictureFromAnImageFile) {
  QTemporaryDir dir;
  QProcess tool;
  tool.start(QStringLiteral(TOLMAR_PROGRAM_DIR) + QStringLiteral("/tolmar"),
             {QStringLiteral("make-demo"), dir.filePath(QStringLiteral("demo")),
              QStringLiteral("--slices"), QStringLiteral("2")});
  // make-demo writes the demo images. The check below reads the first CT slice; the file
  // missing.dcm is never created, so it must give a null image.
  ASSERT_TRUE(tool.waitForFinished(60000) && tool.exitCode() == 0)
      << tool.readAllStandardError().toStdString();
  const QString programFolder = QStringLiteral(TOLMAR_PROGRAM_DIR) + u'/';
  const QImage picture =
      LoadFileThumbnail(dir.filePath(QStringLiteral("demo/CT/IM0001.dcm")), programFolder, 64);
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.width(), 64);  // 512 x 512 scaled to fit
  EXPECT_EQ(picture.height(), 64);
  // The middle of the chest phantom is brighter than the air in the corner.
  EXPECT_GT(qGray(picture.pixel(32, 32)), qGray(picture.pixel(1, 1)));
  EXPECT_TRUE(
      LoadFileThumbnail(dir.filePath(QStringLiteral("missing.dcm")), programFolder, 64).isNull());
}

TEST_F(ThumbnailThread, TheChildLoaderReadsOnItsOwnThreadAndConnection) {
  Images();
  QObject receiver;
  std::vector<ChildResult> results;
  {
    // The loader gets a connection string of its own and runs on its own thread. A device-level
    // request for device 1 must return the one study seeded by Images().
    ThreadedChildLoader loader(QStringLiteral("ODBC;DSN=TolmarPacs"), QString(), &receiver);
    loader.SetCompletion(
        [&](const ChildRequest&, ChildResult result) { results.push_back(std::move(result)); });
    ChildRequest request;
    request.serial = 1;
    request.level = NodeLevel::Device;
    request.infoMode = InfoMode::kEnhancedStudy;
    request.deviceId = 1;
    loader.Submit(request);
    ASSERT_TRUE(ProcessUntil([&] { return !results.empty(); }));
    ASSERT_TRUE(results[0].ok) << results[0].error.toStdString();
    EXPECT_EQ(results[0].children.size(), 1u);
    // A result still queued when the loader goes is dropped, not delivered to a
    // document that may be gone.
    loader.Submit(request);
    QDeadlineTimer deadline(10000);
    // This sleeps instead of pumping events, so the second completion stays queued and
    // undelivered. The loader is then destroyed at the end of the block before processEvents runs.
    while (loader.Busy() && !deadline.hasExpired())
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(loader.Busy());
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(results.size(), 1u);
}

}  // namespace
}  // namespace tolmar::archive::test
