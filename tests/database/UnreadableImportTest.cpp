// `tolmar import` with files and folders it cannot read: each is named on standard error
// and fails the run (exit 1) instead of passing as "not DICOM" or being skipped, and the
// temporary file of a write that was killed is no image to file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "TestDatabases.h"
#include "ToolProcess.h"

namespace tolmar::db::test {
namespace {

// Root reads everything; without the two capabilities the permission bits apply to it too.
ToolRun RunWithoutOverride(const QStringList& args) {
  if (::geteuid() != 0) return RunTool(args);
  return RunProcess(QStringLiteral("setpriv"),
                    QStringList{QStringLiteral("--bounding-set=-dac_override,-dac_read_search"), kTolmar} + args);
}

TEST(ImportTool, UnreadableFilesAndFoldersAreNamedAndFailTheRun) {
  QString reason;
  ASSERT_TRUE(TestDatabases::Instance().Wipe(Engine::Sqlite, reason)) << reason.toStdString();
  ASSERT_EQ(RunWithoutOverride({QStringLiteral("db"), QStringLiteral("init")}).exitCode, 0);
  QTemporaryDir root;
  const QString demo = root.filePath(QStringLiteral("demo"));
  ASSERT_EQ(RunWithoutOverride({QStringLiteral("make-demo"), demo, QStringLiteral("--slices"), QStringLiteral("2")})
                .exitCode,
            0);
  const QString ct = demo + QStringLiteral("/CT");
  const QStringList slices = QDir(ct).entryList({QStringLiteral("*.dcm")}, QDir::Files, QDir::Name);
  ASSERT_GE(slices.size(), 2);
  // One slice unreadable; a readable copy of another inside a folder that cannot be listed;
  // a killed write's temporary file holding a whole image beside them.
  const QString secret = ct + QLatin1Char('/') + slices[0];
  const QString locked = demo + QStringLiteral("/locked");
  ASSERT_TRUE(QDir().mkdir(locked));
  ASSERT_TRUE(QFile::copy(ct + QLatin1Char('/') + slices[1], locked + QStringLiteral("/copy.dcm")));
  {
    QFile slice(ct + QLatin1Char('/') + slices[1]);
    QFile partial(ct + QStringLiteral("/.extra.dcm.tolmar-partial-999999"));
    ASSERT_TRUE(slice.open(QIODevice::ReadOnly) && partial.open(QIODevice::WriteOnly));
    partial.write(slice.read(300));  // read, it would fail as a cut DICOM file
  }
  ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);

  const ToolRun run = RunWithoutOverride({QStringLiteral("import"), demo});
  ::chmod(QFile::encodeName(locked).constData(), 0700);
  EXPECT_EQ(run.exitCode, 1) << run.out.toStdString() << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral("tolmar: ") + secret + QStringLiteral(": cannot open file: Permission denied")))
      << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral("tolmar: ") + locked + QStringLiteral(": cannot read folder: ")))
      << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral(" 0 not DICOM, 2 failed"))) << run.out.toStdString();
  EXPECT_FALSE(run.err.contains(QStringLiteral("tolmar-partial"))) << run.err.toStdString();
}

}  // namespace
}  // namespace tolmar::db::test
