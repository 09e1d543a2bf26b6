// `tolmar report templates`: what a new installation's `tolmar db init` files
// (places, templates, phrases, term tables) listed one line each, filed once.
#include <gtest/gtest.h>

#include <QProcess>

#include "ReporterTestSupport.h"

namespace tolmar::reporter {
namespace {

// exitCode stays -1 when the program timed out or did not exit normally, so a test can tell that
// apart from a real exit code.
struct ToolResult {
  int exitCode = -1;
  QString out;
  QString err;
};

// The tool starts as a child of this process and inherits its environment, including ODBCINI when
// the database singleton has set it. "TolmarPacs" then names this process's SQLite file.
ToolResult Tolmar(const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral(TOLMAR_PROGRAM_DIR "/tolmar"), arguments);
  ToolResult run;
  // A run that is still going after 60 seconds returns with empty output and exit code -1.
  if (!tool.waitForFinished(60000)) return run;
  run.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
  run.out = QString::fromUtf8(tool.readAllStandardOutput());
  run.err = QString::fromUtf8(tool.readAllStandardError());
  return run;
}

TEST(TemplatesTool, ListsWhatANewInstallationStartsWithOnce) {
  auto& database = test::ReporterTestDatabase::Instance();
  ASSERT_NE(database.Db(), nullptr) << database.Reason().toStdString();
  // The tables are emptied first, so init finds a new installation and files its full set.
  ASSERT_TRUE(database.Empty());
  const ToolResult init = Tolmar({"db", "init", "--dsn", "TolmarPacs"});
  ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
  EXPECT_TRUE(init.out.contains(
      QStringLiteral("8 examination places, 5 report templates, 8 phrases and 2 term tables filed")))
      << init.out.toStdString();

  const ToolResult list = Tolmar({"report", "templates", "--dsn", "TolmarPacs"});
  ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
  const QStringList lines = list.out.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 5 + 8) << list.out.toStdString();
  EXPECT_EQ(lines[0], QStringLiteral("template\t1\tCT\t001\t胸部\tshared\t胸部CT平扫 正常"));
  EXPECT_EQ(lines[1], QStringLiteral("template\t2\tCT\t001001\t肺\tshared\t肺炎"));
  EXPECT_EQ(lines[3], QStringLiteral("template\t4\tMR\t101\t头颅\tshared\t头颅MR平扫 正常"));
  EXPECT_EQ(lines[4], QStringLiteral("template\t5\tUS\t201\t腹部\tshared\t腹部超声 正常"));
  // Phrases by abbreviation.
  EXPECT_EQ(lines[5], QStringLiteral("phrase\t1\tfwlq\t两肺纹理清晰"));
  EXPECT_EQ(lines[9], QStringLiteral("phrase\t5\twjxqjy\t未见胸腔积液"));
  EXPECT_EQ(lines[12], QStringLiteral("phrase\t4\tzgjz\t纵隔居中"));

  // Run again: nothing more is filed, and the term tables are there once.
  const ToolResult again = Tolmar({"db", "init", "--dsn", "TolmarPacs"});
  ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
  // The second init's output does not mention templates, so nothing was filed again.
  EXPECT_FALSE(again.out.contains(QStringLiteral("templates"))) << again.out.toStdString();
  // This run passes no --dsn and must still print the same listing as before.
  EXPECT_EQ(Tolmar({"report", "templates"}).out, list.out);
  QVariant count;
  ASSERT_TRUE(database.Db()->SelectValue(QStringLiteral("SELECT COUNT(*) FROM T_TERM_DIAG"), {}, count));
  // Still 8 rows after two inits, so the term rows were not duplicated.
  EXPECT_EQ(count.toInt(), 8);
}

TEST(TemplatesTool, WrongCommandLinesAndMissingDataSources) {
  const ToolResult unknown = Tolmar({"report", "templates", "--user", "x"});
  // Exit code 2 marks an unknown option or an extra argument; 1, below, marks a data source that
  // cannot be opened.
  EXPECT_EQ(unknown.exitCode, 2);
  const ToolResult extra = Tolmar({"report", "templates", "more"});
  EXPECT_EQ(extra.exitCode, 2);
  const ToolResult missing = Tolmar({"report", "templates", "--dsn", "NoSuchSource"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.startsWith(QStringLiteral("tolmar: NoSuchSource: "))) << missing.err.toStdString();
}

}  // namespace
}  // namespace tolmar::reporter
