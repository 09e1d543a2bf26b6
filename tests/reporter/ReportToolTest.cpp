// The `tolmar report` commands as a user scripts them: exit codes and the
// "tolmar: SUBJECT: reason" lines.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace tolmar::reporter {
namespace {

struct ToolRun {
  int exitCode = -1;
  QString out;
  QString err;
};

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

QString WriteFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
  QFile file(dir.filePath(QString::fromLatin1(name)));
  file.open(QIODevice::WriteOnly);
  file.write(bytes);
  return file.fileName();
}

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
  EXPECT_EQ(run.exitCode, 1);
  const QString name = QStringLiteral("bad.txt");
  // line 2 from its start; line 3 at "itemsize" after two blanks and "edit(";
  // line 5 at "color" after two blanks and "static("; line 6 at the unclosed "(".
  for (const char* where : {":2:1: ", ":3:8: ", ":5:10: ", ":6:7: "}) {
    EXPECT_TRUE(run.err.contains(name + QString::fromLatin1(where))) << where << "\n"
                                                                     << run.err.toStdString();
  }
  EXPECT_TRUE(run.err.startsWith(QStringLiteral("tolmar: "))) << run.err.toStdString();
}

TEST(ReportCheck, WrongCommandLinesAndMissingFiles) {
  EXPECT_EQ(RunTolmar({"report", "check"}).exitCode, 2);
  EXPECT_EQ(RunTolmar({"report"}).exitCode, 2);
  EXPECT_EQ(RunTolmar({"report", "frobnicate"}).exitCode, 2);
  const ToolRun missing = RunTolmar({"report", "check", "/nonexistent/format.txt"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.startsWith(QStringLiteral("tolmar: /nonexistent/format.txt: ")))
      << missing.err.toStdString();
}

}  // namespace
}  // namespace tolmar::reporter
