// The film hand-over across processes on the private test bus: viewers (the
// film peer, running the viewer's film output) hand jobs to the film program
// Pellicor, which prints them to PDF files read back with pdftotext.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "DBusTestSupport.h"
#include "ViewerFixtures.h"
#include "suite/ProfileStore.h"
#include "suite/WindowMessenger.h"

namespace tolmar::viewer {
namespace {

const QString kPellicor = QStringLiteral(TOLMAR_PROGRAM_DIR) + "/Pellicor";

// A program of the test with its output read line by line, stopped by its own handle.
class Program {
 public:
  Program(const QString& path, const QStringList& arguments,
          const QProcessEnvironment& environment) {
    m_process.setProcessEnvironment(environment);
    m_process.start(path, arguments);
  }
  ~Program() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
      m_process.kill();
      m_process.waitForFinished(5000);
    }
  }
  // The next line that starts with `prefix`, or empty after the timeout.
  QString WaitFor(const QString& prefix, int timeoutMs = 30000) {
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
      while (m_process.canReadLine()) {
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        m_lines << line;
        if (line.startsWith(prefix)) return line;
      }
      if (deadline.hasExpired()) return {};
      if (!m_process.waitForReadyRead(
              static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))) &&
          m_process.state() == QProcess::NotRunning && !m_process.canReadLine())
        return {};
    }
  }
  // Everything up to the end of the program.
  QStringList Finish(int timeoutMs = 30000) {
    m_process.waitForFinished(timeoutMs);
    while (m_process.canReadLine()) m_lines << QString::fromUtf8(m_process.readLine()).trimmed();
    return m_lines;
  }
  const QStringList& Lines() const { return m_lines; }

 private:
  QProcess m_process;
  QStringList m_lines;
};

class FilmAcrossProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    static int run = 0;
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert("XDG_CONFIG_HOME", m_profiles.Path());
    m_environment.insert(
        "TOLMAR_FILM_SWAP_NAME",
        QStringLiteral("tolmar-film-%1-%2").arg(QCoreApplication::applicationPid()).arg(++run));
    m_environment.insert("QT_QPA_PLATFORM", "offscreen");
    m_films = m_dir.filePath("films");
    ASSERT_TRUE(suite::WriteProfileValue(suite::ProfileStore::kGeneralProfile, "PrintFilm",
                                         "PdfFolder", m_films));
    for (int i = 1; i <= 2; ++i) {
      test::ImageSpec spec;
      spec.instance = i;
      spec.rows = spec.columns = 64;
      m_images << m_dir.filePath(QStringLiteral("IM%1.dcm").arg(i));
      ASSERT_TRUE(test::WriteImageFile(m_images.last(), spec));
    }
  }
  std::unique_ptr<Program> StartPellicor(int holdMs = 0) {
    QProcessEnvironment environment = m_environment;
    if (holdMs > 0) environment.insert("TOLMAR_PELLICOR_HOLD_MS", QString::number(holdMs));
    auto pellicor = std::make_unique<Program>(kPellicor, QStringList{}, environment);
    EXPECT_EQ(pellicor->WaitFor("ready"), "ready");
    return pellicor;
  }
  std::unique_ptr<Program> StartViewer(const QStringList& arguments) {
    return std::make_unique<Program>(QStringLiteral(TOLMAR_FILM_PEER), arguments, m_environment);
  }
  QStringList Films() const { return QDir(m_films).entryList({"*.pdf"}, QDir::Files, QDir::Name); }
  static int Count(const QStringList& lines, const QString& prefix) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const QString& l) { return l.startsWith(prefix); }));
  }

  test::PrivateProfileFolder m_profiles;
  QTemporaryDir m_dir;
  QString m_films;
  QStringList m_images;
  QProcessEnvironment m_environment;
};

TEST_F(FilmAcrossProcesses, PellicorPrintsTheViewersJobOnAFilmSheet) {
  auto pellicor = StartPellicor();
  auto viewer = StartViewer(QStringList{"--name", QStringLiteral("张三")} + m_images);
  const QStringList said = viewer->Finish();
  EXPECT_TRUE(said.contains("outcome sent")) << said.join("; ").toStdString();
  const QString printed = pellicor->WaitFor("printed");
  ASSERT_TRUE(printed.endsWith("cells=2 images=2 missing=0")) << printed.toStdString();
  ASSERT_EQ(Films().size(), 1);
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
    if (qEnvironmentVariableIsSet("CI")) FAIL() << "oracle missing: pdftotext";
    return;
  }
  QProcess text;
  text.start("pdftotext", {QDir(m_films).filePath(Films().first()), "-"});
  ASSERT_TRUE(text.waitForFinished(30000));
  EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("张三")));

  // The area is free again: the next job goes through.
  auto again = StartViewer(m_images.mid(0, 1));
  EXPECT_TRUE(again->Finish().contains("outcome sent"));
  EXPECT_TRUE(pellicor->WaitFor("printed").endsWith("cells=1 images=1 missing=0"));
}

TEST_F(FilmAcrossProcesses, TwoViewersAtOnceNeverMixOrLoseTheirJobs) {
  // Pellicor holds each job a while, so the second viewer usually finds it busy;
  // whichever way the two meet, every job is printed whole or refused as busy.
  auto pellicor = StartPellicor(700);
  auto first = StartViewer(m_images.mid(0, 1));
  auto second = StartViewer(m_images.mid(1, 1));
  const QStringList a = first->Finish();
  const QStringList b = second->Finish();
  const int sent = Count(a, "outcome sent") + Count(b, "outcome sent");
  const int busy = Count(a, "outcome busy") + Count(b, "outcome busy");
  EXPECT_EQ(sent + busy, 2) << a.join("; ").toStdString() << " | " << b.join("; ").toStdString();
  EXPECT_GE(sent, 1);
  EXPECT_EQ(Count(a, "message 192") + Count(b, "message 192"), busy);
  for (int i = 0; i < sent; ++i) {
    EXPECT_TRUE(pellicor->WaitFor("printed").endsWith("cells=1 images=1 missing=0"));
  }
  EXPECT_EQ(Films().size(), sent);
}

TEST_F(FilmAcrossProcesses, ABusyFilmProgramNeverPrintsAJobTwice) {
  auto pellicor = StartPellicor(500);
  auto first = StartViewer(m_images);
  EXPECT_TRUE(first->Finish().contains("outcome sent"));
  // The command again while the job is held and after it was printed: no new job, no new sheet.
  suite::WindowMessenger messenger;
  EXPECT_TRUE(messenger.SendCommand("Pellicor", 32854));
  EXPECT_TRUE(messenger.SendCommand("Pellicor", 32854));
  EXPECT_FALSE(pellicor->WaitFor("printed").isEmpty());
  EXPECT_TRUE(messenger.SendCommand("Pellicor", 32854));
  // A later job is the only other sheet; any repeat would have come before it.
  auto second = StartViewer(m_images.mid(0, 1));
  EXPECT_TRUE(second->Finish().contains("outcome sent"));
  EXPECT_TRUE(pellicor->WaitFor("printed").endsWith("cells=1 images=1 missing=0"));
  EXPECT_EQ(Count(pellicor->Lines(), "printed"), 2);
  EXPECT_EQ(Films().size(), 2);
}

TEST_F(FilmAcrossProcesses, AFilmProgramNotRunningIsStartedByItsFileName) {
  // The default "Pellicor.EXE" names the program "Pellicor" of the program folder.
  m_environment.insert("TOLMAR_FILM_PEER_PAUSE_MS", "300");
  auto viewer = StartViewer(m_images.mid(0, 1));
  const QString started = viewer->WaitFor("started");
  ASSERT_FALSE(started.isEmpty()) << viewer->Finish().join("; ").toStdString();
  const qint64 pid = started.section(' ', 1).toLongLong();
  const QStringList said = viewer->Finish();
  EXPECT_TRUE(said.contains("outcome sent")) << said.join("; ").toStdString();
  EXPECT_TRUE(WaitFor([this] { return Films().size() == 1; }, 30000));
  if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGTERM);
}

}  // namespace
}  // namespace tolmar::viewer
