// Output to the report writer across processes: a second process claims the
// report writer's window title on the private test bus and reports the
// commands it receives.
#include <gtest/gtest.h>

#include "DBusTestSupport.h"
#include "ViewerFixtures.h"
#include "viewer/export/OutputWindows.h"
#include "viewer/export/ReportOutput.h"

namespace tolmar::viewer {
namespace {

// Runs the program named by TOLMAR_WINDOW_PEER as a child process, passing it the window title to
// claim, and reads what it prints one line at a time.
class WindowPeer {
 public:
  explicit WindowPeer(const QString& title) {
    m_process.start(QStringLiteral(TOLMAR_WINDOW_PEER), {title});
  }
  // Asks the peer to stop, then kills it if it is still running after three seconds, so a hung
  // peer cannot outlive the test.
  ~WindowPeer() {
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
      m_process.kill();
      m_process.waitForFinished(3000);
    }
  }
  // Waits in slices until a whole line is buffered or the deadline passes, and returns an empty
  // string on timeout. The slice is at least 1 ms, so a nearly expired deadline never becomes a
  // zero-length wait.
  QString ReadLine(int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!m_process.canReadLine() && !deadline.hasExpired())
      m_process.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    return m_process.canReadLine() ? QString::fromUtf8(m_process.readLine()).trimmed() : QString();
  }

 private:
  QProcess m_process;
};

TEST(ReportOutputOnTheBus, TheReportWriterByItsTitleReceivesThePasteCommand) {
  auto image = test::MakeImage({});
  ASSERT_TRUE(image);
  const auto windows = MakeBusOutputWindows();
  int copies = 0;
  const auto copy = [&] { return ++copies > 0; };
  // With no peer running there is no report writer to find, so the copy callback must not run and
  // the counter stays at 0.
  EXPECT_FALSE(OutputToReport(image.get(), *windows, "Reporter", copy)) << "no report writer yet";
  EXPECT_EQ(copies, 0);

  WindowPeer reporter(QStringLiteral("Reporter"));
  // The peer prints "ready" only after it has claimed the title. Output is attempted only after
  // that line, so the report writer can be found.
  ASSERT_EQ(reporter.ReadLine(), QStringLiteral("ready"));
  EXPECT_TRUE(CanOutputToReport(true, image.get(), *windows, "Reporter"));
  ASSERT_TRUE(OutputToReport(image.get(), *windows, "Reporter", copy));
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(reporter.ReadLine(), QStringLiteral("command 32788"));
}

}  // namespace
}  // namespace tolmar::viewer
