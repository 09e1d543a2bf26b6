/*
 * Tests the temporary-file and command-line helpers. ScopedEnv points TMPDIR or XDG_DATA_HOME at a
 * test folder for one scope, so helpers that choose their location from the environment write
 * inside a QTemporaryDir. ModeOf reads the permission bits, so tests can require owner-only modes,
 * 0600 for files and 0700 for the fallback folder. Parametrised cases pin down two things: which
 * paths count as viewer start files, and which spellings of the /Init switch count.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

#include "suite/CommandLine.h"
#include "suite/PatientHandOverFile.h"
#include "suite/TempFiles.h"

using namespace tolmar::suite;

namespace {

// Sets an environment variable for one scope and afterwards restores it. m_had tells an unset
// variable apart from one set to an empty value, so the destructor can unset it rather than leave
// it empty.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QByteArray& value)
      : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
    qputenv(name, value);
  }
  ~ScopedEnv() {
    if (m_had)
      qputenv(m_name, m_old);
    else
      qunsetenv(m_name);
  }

 private:
  const char* m_name;
  bool m_had;
  QByteArray m_old;
};

// Keeps only the permission bits. If stat fails, the zero-initialised struct gives 0.
mode_t ModeOf(const QString& path) {
  struct stat info {};
  ::stat(QFile::encodeName(path).constData(), &info);
  return info.st_mode & 0777;
}

// Copies the text without its terminating NUL, matching what the helpers write and read.
std::vector<std::uint8_t> Bytes(const char* text) {
  return std::vector<std::uint8_t>(text, text + std::strlen(text));
}

TEST(TempFilesTest, StartFilesAreUniqueOwnerOnlyAndRecognisedByTheViewer) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  // Unique files should land in this folder, which is checked against the file's absolute path
  // below.
  ScopedEnv tmpdir("TMPDIR", QFile::encodeName(temp.path()));

  const QString first = WriteUniqueTempFile(TempPrefix::kViewerStart, Bytes("one"));
  const QString second = WriteUniqueTempFile(TempPrefix::kViewerStart, Bytes("two"));
  ASSERT_FALSE(first.isEmpty());
  ASSERT_FALSE(second.isEmpty());
  EXPECT_NE(first, second);
  EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
  EXPECT_TRUE(QFileInfo(first).fileName().startsWith(QStringLiteral("QV")));
  EXPECT_TRUE(IsViewerStartFilePath(first));
  // Owner read and write only.
  EXPECT_EQ(ModeOf(first), 0600u);

  std::vector<std::uint8_t> read;
  ASSERT_TRUE(ReadWholeFile(first, read));
  EXPECT_EQ(read, Bytes("one"));
}

TEST(TempFilesTest, UnusableTempFolderFallsBackToUniqueNamesInTheDataFolder) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  // TMPDIR names a folder that does not exist, which forces the fallback under the XDG_DATA_HOME
  // data folder.
  ScopedEnv tmpdir("TMPDIR", QFile::encodeName(home.path() + QStringLiteral("/missing")));
  ScopedEnv data("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));

  const QString first = WriteUniqueTempFile(TempPrefix::kViewerStart, Bytes("first viewer"));
  const QString second = WriteUniqueTempFile(TempPrefix::kViewerStart, Bytes("second viewer"));
  ASSERT_FALSE(first.isEmpty());
  ASSERT_FALSE(second.isEmpty());
  // Two viewer starts no longer share one fixed name: neither file is lost.
  EXPECT_NE(first, second);
  EXPECT_TRUE(first.startsWith(home.path() + QStringLiteral("/data/")));
  std::vector<std::uint8_t> read;
  ASSERT_TRUE(ReadWholeFile(first, read));
  EXPECT_EQ(read, Bytes("first viewer"));
  // The fallback folder itself is created owner-only.
  EXPECT_EQ(ModeOf(QFileInfo(first).absolutePath()), 0700u);
  EXPECT_EQ(ModeOf(first), 0600u);
  // The hand-over file uses the same fallback folder as the start files.
  EXPECT_TRUE(PatientHandOverPath().startsWith(QFileInfo(first).absolutePath()));
}

TEST(TempFilesTest, FixedNameFileReplacesTheOldOneOwnerOnly) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const QString path = temp.filePath(QString::fromLatin1(kPatientHandOverFileName));
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older and longer hand-over file");
    // The old file is longer than the new content and readable by others, so the check shows that
    // the write truncates it and resets its mode to 0600.
    old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
  }
  ASSERT_TRUE(WriteFileOwnerOnly(path, Bytes("new")));
  std::vector<std::uint8_t> read;
  ASSERT_TRUE(ReadWholeFile(path, read));
  EXPECT_EQ(read, Bytes("new"));
  EXPECT_EQ(ModeOf(path), 0600u);
}

TEST(TempFilesTest, ReadingRefusesFilesAboveTheLimit) {
  QTemporaryDir temp;
  const QString path = temp.filePath(QStringLiteral("big"));
  ASSERT_TRUE(WriteFileOwnerOnly(path, Bytes("0123456789")));
  std::vector<std::uint8_t> read;
  // The limit is inclusive: the 10-byte file is refused at 9 and accepted at 10. A missing file
  // gives false.
  EXPECT_FALSE(ReadWholeFile(path, read, 9));
  EXPECT_TRUE(ReadWholeFile(path, read, 10));
  EXPECT_FALSE(ReadWholeFile(temp.filePath(QStringLiteral("absent")), read));
}

TEST(TempFilesTest, TakingAStartFileReadsThenDeletesIt) {
  QTemporaryDir temp;
  ScopedEnv tmpdir("TMPDIR", QFile::encodeName(temp.path()));
  const QString path = WriteUniqueTempFile(TempPrefix::kReportStart, Bytes("report"));
  std::vector<std::uint8_t> read;
  ASSERT_TRUE(TakeStartFile(path, read));
  EXPECT_EQ(read, Bytes("report"));
  EXPECT_FALSE(QFile::exists(path));
  // The first take deleted the file, so a second take fails.
  EXPECT_FALSE(TakeStartFile(path, read));
}

TEST(TempFilesTest, HandOverMoveReplacesAnOlderFile) {
  QTemporaryDir temp;
  ScopedEnv tmpdir("TMPDIR", QFile::encodeName(temp.path()));
  const QString handOver = PatientHandOverPath();
  ASSERT_TRUE(WriteFileOwnerOnly(handOver, Bytes("stale")));
  const QString written = WriteUniqueTempFile(TempPrefix::kReportStart, Bytes("capture start"));
  // The move must replace the existing hand-over file and leave no source behind.
  ASSERT_TRUE(MoveFileReplacing(written, handOver));
  std::vector<std::uint8_t> read;
  ASSERT_TRUE(ReadWholeFile(handOver, read));
  EXPECT_EQ(read, Bytes("capture start"));
  EXPECT_FALSE(QFile::exists(written));
}

TEST(CommandLineTest, StartedProgramGetsAStartFilePathWithBlanksAsOneArgument) {
  QTemporaryDir folder;
  const QString programFolder = folder.path() + QLatin1Char('/');
  const QString output = folder.filePath(QStringLiteral("args.txt"));
  {
    QFile script(programFolder + QStringLiteral("Viewer"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes "$#|$1" to a temporary file and then renames it, so the polling loop never
    // reads a half-written args.txt.
    script.write(
        "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$0.out.tmp\" && mv \"$0.out.tmp\" \"$(dirname "
        "\"$0\")/args.txt\"\n");
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  const QString startFile = QStringLiteral("/tmp/my studies/QV12.tmp");
  qint64 pid = 0;
  ASSERT_TRUE(StartProgramDetached(programFolder, QStringLiteral("Viewer"), {startFile}, &pid));
  EXPECT_GT(pid, 0);
  // Waits up to 250 × 20 ms = 5 s for the detached child.
  for (int i = 0; i < 250 && !QFile::exists(output); ++i) ::usleep(20000);
  QFile result(output);
  ASSERT_TRUE(result.open(QIODevice::ReadOnly));
  // "1|" plus the full path shows that the path with a blank arrived as a single argument.
  EXPECT_EQ(QString::fromUtf8(result.readAll()), QStringLiteral("1|") + startFile);
  // A program absent from the folder gives false; the pid pointer may be left out.
  EXPECT_FALSE(StartProgramDetached(programFolder, QStringLiteral("Missing"), {startFile}));
}

struct PathCase {
  const char* name;
  const char* path;
  bool startFile;
};

class ViewerStartFileRecognitionTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(ViewerStartFileRecognitionTest, FileNameEndingInDotTmpIsAStartFile) {
  EXPECT_EQ(IsViewerStartFilePath(QString::fromUtf8(GetParam().path)), GetParam().startFile);
}

// Only a final .tmp extension counts, in any letter case; .tmp inside a folder name or before
// another extension does not.
INSTANTIATE_TEST_SUITE_P(
    Paths, ViewerStartFileRecognitionTest,
    ::testing::Values(PathCase{"LowerCaseExtension", "/tmp/QVab12cd.tmp", true},
                      PathCase{"UpperCaseExtension", "/tmp/QVAB.TMP", true},
                      PathCase{"DotTmpInsideFolderName", "/data/x.tmpfiles/1.dcm", false},
                      PathCase{"DotTmpInsideImageName", "/data/image.tmp.dcm", false},
                      PathCase{"FolderNamedDotTmpD", "/data/study.tmp.d", false},
                      PathCase{"FallbackName", "/home/u/.local/share/tolmar/tmp/VoQV.tmp", true},
                      PathCase{"ImageFile", "/data/images/1.dcm", false},
                      PathCase{"TmpWithoutDot", "/tmp/QVabc", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineTest, ProgramIsQuotedAndFollowedByTheStartFile) {
  // The program path is quoted and the start file follows unquoted.
  EXPECT_EQ(FormatCommandLine(QStringLiteral("/opt/tolmar/"), QStringLiteral("Pictorium"),
                              QStringLiteral("/tmp/QV1.tmp")),
            QStringLiteral("\"/opt/tolmar/Pictorium\" /tmp/QV1.tmp"));
}

struct InitCase {
  const char* name;
  QStringList arguments;
  bool hasSwitch;
  QStringList rest;  // what is left to open
};

class InitSwitchTest : public ::testing::TestWithParam<InitCase> {};

TEST_P(InitSwitchTest, IsOneWholeArgumentInAnyCase) {
  const InitCase& c = GetParam();
  EXPECT_EQ(HasInitSwitch(c.arguments), c.hasSwitch);
  EXPECT_EQ(WithoutInitSwitch(c.arguments), c.rest);
}

// The switch matches only a whole argument equal to /Init, ignoring case. WithoutInitSwitch drops
// it and keeps the other arguments in order.
INSTANTIATE_TEST_SUITE_P(
    Spellings, InitSwitchTest,
    ::testing::Values(
        InitCase{"AsWritten", {"/Init"}, true, {}},
        InitCase{"Lower", {"/init"}, true, {}},
        InitCase{"Upper", {"/INIT"}, true, {}},
        InitCase{"Mixed", {"/iNiT"}, true, {}},
        InitCase{"AfterTheStartFile", {"/tmp/QV1.tmp", "/INIT"}, true, {"/tmp/QV1.tmp"}},
        InitCase{"BeforeTheStartFile", {"/init", "/tmp/QV1.tmp"}, true, {"/tmp/QV1.tmp"}},
        InitCase{"None", {}, false, {}},
        InitCase{"FolderNamedInit", {"/Init/QV1.tmp"}, false, {"/Init/QV1.tmp"}},
        InitCase{"FolderStartingWithInit", {"/initial/a.dcm"}, false, {"/initial/a.dcm"}},
        InitCase{"LongerSwitch", {"/Initialise"}, false, {"/Initialise"}},
        InitCase{"WithoutSlash", {"Init"}, false, {"Init"}},
        InitCase{"DashForm", {"-Init"}, false, {"-Init"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
