// `tolmar query`: the query bar's condition from the command line, the
// studies it selects listed as `tolmar db studies` lists them.
#include <gtest/gtest.h>

#include <QProcess>

#include "ArchiveFixture.h"

namespace tolmar::archive::test {
namespace {

// Result of one run of the tool. An exitCode of -1 means the run did not finish within the wait or
// did not end normally. Such a result fails every test here, because each one expects 0, 1 or 2.
struct ToolResult {
  int exitCode = -1;
  QString out;
  QString err;
};

// Starts the built tolmar program with the given arguments and waits up to 60 seconds. On timeout
// it returns the default result, with exit code -1 and empty output. A crash also gives -1. Both
// output streams are decoded as UTF-8, so the Chinese names compare as text.
ToolResult Tolmar(const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral(TOLMAR_PROGRAM_DIR) + QStringLiteral("/tolmar"), arguments);
  ToolResult result;
  if (!tool.waitForFinished(60000)) return result;
  result.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
  result.out = QString::fromUtf8(tool.readAllStandardOutput());
  result.err = QString::fromUtf8(tool.readAllStandardError());
  return result;
}

class QueryTool : public ArchiveFixture {
 protected:
  void SetUp() override {
    ArchiveFixture::SetUp();
    if (HasFatalFailure()) return;
    // Two patients share device 1: an apostrophe name and a Chinese name. Their three studies sit
    // around a month boundary (Jan 5, Jan 31 at 23:00, Feb 1), so the date cases can test the
    // inclusive end day.
    ASSERT_TRUE(m_data->Device(1, QStringLiteral("本地存档")));
    ASSERT_TRUE(m_data->Patient(1, 1, QStringLiteral("P1"), QStringLiteral("O'BRIEN^PAT"),
                                QStringLiteral("M")));
    ASSERT_TRUE(
        m_data->Patient(2, 1, QStringLiteral("P2"), QStringLiteral("张伟"), QStringLiteral("F")));
    ASSERT_TRUE(m_data->Study(
        ArchiveTestData::Row(10, 1, 1, QStringLiteral("1.1"), QStringLiteral("A1"),
                             QStringLiteral("2001.01.05 10:00:00"), QStringLiteral("CT"))));
    ASSERT_TRUE(m_data->Study(
        ArchiveTestData::Row(11, 2, 1, QStringLiteral("1.2"), QStringLiteral("A2"),
                             QStringLiteral("2001.01.31 23:00:00"), QStringLiteral("MR"))));
    ASSERT_TRUE(m_data->Study(
        ArchiveTestData::Row(12, 2, 1, QStringLiteral("1.3"), QStringLiteral("A3"),
                             QStringLiteral("2001.02.01 08:00:00"), QStringLiteral("US"))));
    m_db.reset();  // the tool writes nothing, but let it have the file alone
  }

  // The lines `tolmar db studies` gives for these keys.
  QStringList StudiesLines(const QStringList& keys) {
    // Runs `tolmar db studies` once per call. It keeps only the lines whose first tab-separated
    // field is one of the keys, in the order that command prints them. With no keys it returns an
    // empty list, the expected output of a query that selects nothing.
    const ToolResult all = Tolmar({QStringLiteral("db"), QStringLiteral("studies")});
    EXPECT_EQ(all.exitCode, 0) << all.err.toStdString();
    QStringList lines;
    for (const QString& line : all.out.split(u'\n', Qt::SkipEmptyParts)) {
      if (keys.contains(line.section(u'\t', 0, 0))) lines << line;
    }
    return lines;
  }
};

TEST_F(QueryTool, ListsTheMatchingStudiesAsDbStudiesDoes) {
  struct Case {
    QStringList arguments;
    QStringList keys;
  };
  // The cases, in order: the apostrophe is matched literally; the SQL-like text matches no one; 张
  // matches only P2's two studies; sex and a comma list of modalities combine; the --to day
  // includes Jan 31 at 23:00 but not Feb 1; patient number P2 with study number 3 selects only
  // study 12; no arguments select all three.
  const Case cases[] = {
      {{QStringLiteral("--name"), QStringLiteral("O'BRIEN")}, {QStringLiteral("10")}},
      {{QStringLiteral("--name"), QStringLiteral("' OR 1=1 --")}, {}},
      {{QStringLiteral("--name"), QStringLiteral("张")},
       {QStringLiteral("11"), QStringLiteral("12")}},
      {{QStringLiteral("--sex"), QStringLiteral("F"), QStringLiteral("--modality"),
        QStringLiteral("US,MR")},
       {QStringLiteral("11"), QStringLiteral("12")}},
      {{QStringLiteral("--from"), QStringLiteral("2001.01.05"), QStringLiteral("--to"),
        QStringLiteral("2001.01.31")},
       {QStringLiteral("10"), QStringLiteral("11")}},
      {{QStringLiteral("--number"), QStringLiteral("P2"), QStringLiteral("--study-number"),
        QStringLiteral("3")},
       {QStringLiteral("12")}},
      {{}, {QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")}},
  };
  for (const Case& c : cases) {
    const ToolResult result = Tolmar(QStringList{QStringLiteral("query")} + c.arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The lists are compared in order, so query must print the same lines and ordering as db
    // studies, not just the same set.
    EXPECT_EQ(result.out.split(u'\n', Qt::SkipEmptyParts), StudiesLines(c.keys))
        << c.arguments.join(u' ').toStdString();
  }
}

TEST_F(QueryTool, PrintsTheConditionInBothForms) {
  const ToolResult result =
      Tolmar({QStringLiteral("query"), QStringLiteral("--name"), QStringLiteral("Li"),
              QStringLiteral("--sex"), QStringLiteral("O"), QStringLiteral("--modality"),
              QStringLiteral("CT"), QStringLiteral("--days"), QStringLiteral("7"),
              QStringLiteral("--conditions")});
  ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
  // The first line is the SQL condition: --days 7 becomes relative @TODAY markers, and name and
  // modality become LIKE patterns. The second line holds only name (with a trailing *) and sex, in
  // the ;~; form.
  EXPECT_EQ(
      result.out,
      QStringLiteral("(F_PAT_NAME LIKE '%Li%') AND (F_SEX='O') AND (F_MODALITY LIKE '%CT%') AND "
                     "((F_STU_DATE>'@TODAY-7@ 24') AND (F_STU_DATE<'@TODAY+1@'))\n"
                     ";~;PATIENT_NAME=Li*;~;PATIENT_SEX=O\n"));
}

TEST_F(QueryTool, RefusesWrongCommandLinesAndUnknownDevices) {
  // Each entry must be refused with exit 2: the sex X; --days together with a range; --from
  // without --to; a date with dashes; a device that is not a number; a name holding the ;~;
  // separator; an unknown option.
  const QStringList wrong[] = {
      {QStringLiteral("--sex"), QStringLiteral("X")},
      {QStringLiteral("--days"), QStringLiteral("3"), QStringLiteral("--from"),
       QStringLiteral("2001.01.01"), QStringLiteral("--to"), QStringLiteral("2001.01.02")},
      {QStringLiteral("--from"), QStringLiteral("2001.01.01")},
      {QStringLiteral("--from"), QStringLiteral("2001-01-01"), QStringLiteral("--to"),
       QStringLiteral("2001.01.02")},
      {QStringLiteral("--device"), QStringLiteral("one")},
      {QStringLiteral("--name"), QStringLiteral("a;~;b")},
      {QStringLiteral("--colour")},
  };
  for (const QStringList& arguments : wrong) {
    const ToolResult result = Tolmar(QStringList{QStringLiteral("query")} + arguments);
    EXPECT_EQ(result.exitCode, 2) << arguments.join(u' ').toStdString();
    EXPECT_TRUE(result.err.startsWith(QStringLiteral("tolmar query: ")))
        << result.err.toStdString();
  }
  // A well-formed device number that the database lacks is a different failure. It gives exit 1
  // and a message prefixed "tolmar:", not "tolmar query:".
  const ToolResult missing =
      Tolmar({QStringLiteral("query"), QStringLiteral("--device"), QStringLiteral("9")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err.trimmed(), QStringLiteral("tolmar: device 9: no such device"));
}

}  // namespace
}  // namespace tolmar::archive::test
