// The `tolmar report` commands as a user scripts them: exit codes and the
// "tolmar: SUBJECT: reason" lines.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "ReporterTestSupport.h"
#include "database/StudyRecord.h"
#include "reporter/format/DefaultFormats.h"
#include "suite/ReportStartFile.h"
#include "MissingOracle.h"

namespace tolmar::reporter {
namespace {

// Result of one tool run. exitCode stays -1 when the run timed out or did not end normally.
struct ToolRun {
  int exitCode = -1;
  QString out;
  QString err;
};

// Starts the built tolmar binary and waits up to 60 s. If it times out, the default ToolRun comes
// back with empty output. A crash gives exit code -1. Both output streams are decoded as UTF-8.
ToolRun RunTolmar(const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral(TOLMAR_PROGRAM_DIR "/tolmar"), arguments);
  ToolRun run;
  if (!tool.waitForFinished(60000)) return run;
  run.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
  run.out = QString::fromUtf8(tool.readAllStandardOutput());
  run.err = QString::fromUtf8(tool.readAllStandardError());
  return run;
}

// Writes the bytes into the temporary directory and returns the full path. The tool names that
// file in its error lines.
QString WriteFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
  QFile file(dir.filePath(QString::fromLatin1(name)));
  file.open(QIODevice::WriteOnly);
  file.write(bytes);
  return file.fileName();
}

// The format has two top-level controls and one sub-page, which holds an edit of its own. The
// summary counts 2 controls, so that inner edit is not part of the count. The page size comes from
// pagesize.
TEST(ReportCheck, AGoodFormatPassesWithASummary) {
  QTemporaryDir dir;
  const QString path =
      WriteFile(dir, "good.txt",
                "pagesize(400,300)\nstatic(itemsize(0,0,100,20)context(姓名：))\n"
                "edit(itemsize(100,0,300,20)columnid(4))\n"
                "subpage(pageid(1)pagesize(200,100)edit(itemsize(0,0,50,20)columnid(98)))\n");
  const ToolRun run = RunTolmar({"report", "check", path});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains("2 controls, 1 sub-pages, page 400 x 300")) << run.out.toStdString();
}

TEST(ReportCheck, ErrorsNameTheLineAndColumn) {
  QTemporaryDir dir;
  const QString path = WriteFile(dir, "bad.txt",
                                 "pagesize(400,300)\n"
                                 "static(itemsize(0,0,500,20)context(x))\n"
                                 "  edit(itemsize(1,2,3)columnid(4))\n"
                                 "subpage(pageid(2)\n  static(color(1,2)))\n"
                                 "static(context(b)");
  const ToolRun run = RunTolmar({"report", "check", path});
  // Exit code 1 means the file was read but the format is invalid, unlike the exit code 2 given
  // for usage errors.
  EXPECT_EQ(run.exitCode, 1);
  const QString name = QStringLiteral("bad.txt");
  // line 2 from its start; line 3 at "itemsize" after two blanks and "edit(";
  // line 5 at "color" after two blanks and "static("; line 6 at the unclosed "(".
  for (const char* where : {":2:1: ", ":3:8: ", ":5:10: ", ":6:7: "}) {
    // Each error is prefixed by the file name and a 1-based line:column. The "2:1" case is a
    // static whose width of 500 runs past the 400-wide page.
    EXPECT_TRUE(run.err.contains(name + QString::fromLatin1(where))) << where << "\n"
                                                                     << run.err.toStdString();
  }
  EXPECT_TRUE(run.err.startsWith(QStringLiteral("tolmar: "))) << run.err.toStdString();
}

// A missing argument or an unknown subcommand exits 2. An unreadable file exits 1, with the path
// as the subject of the message.
TEST(ReportCheck, WrongCommandLinesAndMissingFiles) {
  EXPECT_EQ(RunTolmar({"report", "check"}).exitCode, 2);
  EXPECT_EQ(RunTolmar({"report"}).exitCode, 2);
  EXPECT_EQ(RunTolmar({"report", "frobnicate"}).exitCode, 2);
  const ToolRun missing = RunTolmar({"report", "check", "/nonexistent/format.txt"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.startsWith(QStringLiteral("tolmar: /nonexistent/format.txt: ")))
      << missing.err.toStdString();
}

// Seeds the default formats so that printing finds a layout, and adds one MR study, with 李雷 as the
// name in column 4.
class StoredReportTools : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& database = test::ReporterTestDatabase::Instance();
    m_db = database.Db();
    ASSERT_NE(m_db, nullptr) << database.Reason().toStdString();
    ASSERT_TRUE(database.Empty());
    ASSERT_TRUE(SeedDefaultFormats(*m_db));
    m_study = database.AddStudy(QStringLiteral("李雷"), QStringLiteral("MR"), QStringLiteral("R7"));
    ASSERT_TRUE(m_dir.isValid());
  }
  db::DbConnection* m_db = nullptr;
  int32_t m_study = 0;
  QTemporaryDir m_dir;
};

// Runs write, start-file and print in turn against one study. Column 108 comes back as texts[0]
// and column 109 as texts[1] in the decoded start file.
TEST_F(StoredReportTools, WriteThenStartFileThenPrint) {
  const QString key = QString::number(m_study);
  // T_USER is empty: the workstation's user writes.
  const ToolRun write =
      RunTolmar({"report", "write", key, "108=脑实质信号未见异常。", "109=颅脑MR平扫未见异常。",
                 "--user", "wang", "--dsn", "TolmarPacs"});
  ASSERT_EQ(write.exitCode, 0) << write.err.toStdString();
  EXPECT_TRUE(write.out.contains(QStringLiteral("report 1 of study %1 stored").arg(m_study)))
      << write.out.toStdString();

  const QString startFile = m_dir.filePath("KTQV0001.tmp");
  const ToolRun start = RunTolmar({"report", "start-file", key, startFile});
  ASSERT_EQ(start.exitCode, 0) << start.err.toStdString();
  QFile file(startFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  suite::ReportStartFile decoded;
  // Decode reads the raw file bytes and reports StartFileError::None only when the whole layout
  // parses.
  ASSERT_EQ(suite::ReportStartFile::Decode(
                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()),
                                         static_cast<size_t>(bytes.size())),
                decoded),
            suite::StartFileError::None);
  EXPECT_EQ(decoded.mode, "MODIFY REPORT");
  EXPECT_EQ(QString::fromStdString(decoded.texts[0]), QStringLiteral("脑实质信号未见异常。"));
  EXPECT_EQ(QString::fromStdString(decoded.texts[1]), QStringLiteral("颅脑MR平扫未见异常。"));
  db::STUDY_RECORD study;
  ASSERT_TRUE(study.FromBytes(decoded.studyBlock));
  EXPECT_EQ(QString::fromStdString(study.GetColumn(4)), QStringLiteral("李雷"));
  // 16 + 1412 + 528 bytes, six counts, and the two texts.
  EXPECT_EQ(bytes.size(), 1980 + QByteArray("脑实质信号未见异常。").size() +
                              QByteArray("颅脑MR平扫未见异常。").size());

  const QString pdf = m_dir.filePath("report.pdf");
  const ToolRun print = RunTolmar({"report", "print", key, pdf});
  ASSERT_EQ(print.exitCode, 0) << print.err.toStdString();
  const QString pdfToText = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  // Without pdftotext the text cannot be checked. CI treats this as a failure; elsewhere the check
  // is marked as missing its oracle.
  if (pdfToText.isEmpty()) {
    if (qEnvironmentVariableIsSet("CI")) FAIL() << "pdftotext is not installed (poppler-utils)";
    TOLMAR_ORACLE_MISSING() << "pdftotext is not installed";
  }
  QProcess text;
  text.start(pdfToText, {"-enc", "UTF-8", pdf, "-"});
  ASSERT_TRUE(text.waitForFinished(30000));
  // NFKC folding and removing all whitespace keep line breaks and compatibility forms from
  // splitting the expected strings.
  const QString printed = QString::fromUtf8(text.readAllStandardOutput())
                              .normalized(QString::NormalizationForm_KC)
                              .remove(QRegularExpression(QStringLiteral("\\s")));
  EXPECT_TRUE(printed.contains(QStringLiteral("李雷"))) << printed.toStdString();
  // This title comes from the seeded default MR format, not from the stored report.
  EXPECT_TRUE(printed.contains(QStringLiteral("MR检查诊断报告单"))) << printed.toStdString();
  EXPECT_TRUE(printed.contains(QStringLiteral("脑实质信号未"))) << printed.toStdString();
}

TEST_F(StoredReportTools, StartFileOfAStudyWithoutReport) {
  const QString startFile = m_dir.filePath("empty.tmp");
  const ToolRun start = RunTolmar({"report", "start-file", QString::number(m_study), startFile});
  ASSERT_EQ(start.exitCode, 0) << start.err.toStdString();
  // A study without a report still yields the fixed 1980 bytes, with both texts empty.
  EXPECT_EQ(QFile(startFile).size(), 1980);
}

TEST_F(StoredReportTools, ErrorsAndRefusals) {
  // An unknown study exits 1 with "study 99999" as the subject and creates no PDF.
  const ToolRun missing = RunTolmar({"report", "print", "99999", m_dir.filePath("x.pdf")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.contains(QStringLiteral("tolmar: study 99999: ")))
      << missing.err.toStdString();
  EXPECT_FALSE(QFile::exists(m_dir.filePath("x.pdf")));
  // Each of these is a usage error with exit code 2: a non-numeric key, a missing output path, an
  // assignment without "=", and --dsn without a value.
  EXPECT_EQ(RunTolmar({"report", "start-file", "abc", m_dir.filePath("x")}).exitCode, 2);
  EXPECT_EQ(RunTolmar({"report", "print", QString::number(m_study)}).exitCode, 2);
  EXPECT_EQ(RunTolmar({"report", "write", QString::number(m_study), "notacolumn"}).exitCode, 2);
  EXPECT_EQ(RunTolmar({"report", "start-file", "1", "out", "--dsn"}).exitCode, 2);
  // A user the user table does not know has no rights: nothing is stored.
  ASSERT_TRUE(m_db->ExecuteSQL(
      QStringLiteral("INSERT INTO T_USER VALUES (1,'admin','',' ',131072,64,'')")));
  const ToolRun refused =
      RunTolmar({"report", "write", QString::number(m_study), "108=x", "--user", "nobody"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(refused.err.contains(QStringLiteral("tolmar: column 108: refused")))
      << refused.err.toStdString();
  // A count of zero confirms that the refused write stored nothing.
  QVariant rows;
  ASSERT_TRUE(m_db->SelectValue(QStringLiteral("SELECT COUNT(*) FROM T_REPORT"), {}, rows));
  EXPECT_EQ(rows.toInt(), 0);
}

}  // namespace
}  // namespace tolmar::reporter
