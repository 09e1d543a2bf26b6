// tolmar report start-file STUDY-KEY OUT [--dsn NAME] | report check FORMAT.txt |
// report print STUDY-KEY OUT.pdf [--dsn NAME]
#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>
#include <cstdio>
#include <memory>

#include "ToolCommand.h"
#include "reporter/format/FormatLexer.h"
#include "reporter/format/FormatTextFile.h"
#include "reporter/page/CReportPage.h"

namespace tolmar::tool {
namespace {

using namespace tolmar::reporter;

void PrintProblems(const std::string& file, const QString& text,
                   const std::vector<FormatProblem>& problems, qsizetype base) {
  for (const FormatProblem& problem : problems) {
    const TextPosition at = PositionOf(text, base + std::max<qsizetype>(problem.offset, 0));
    PrintError(file + ":" + std::to_string(at.line) + ":" + std::to_string(at.column),
               problem.reason.toStdString());
  }
}

// Builds the page and every sub-page as the report writer would (without a
// report, so buttons are left out) and names what the page cannot use.
int CheckFormat(Arguments& arguments) {
  if (!arguments.UnknownOption().empty())
    return UsageError("report", "unknown option " + arguments.UnknownOption());
  if (arguments.Rest().size() != 1) return UsageError("report", "check needs one FORMAT.txt");
  const std::string file = arguments.Rest().front();
  QString text;
  QString error;
  if (!FormatTextFile::Read(QString::fromStdString(file), text, &error)) {
    PrintError(file, error.toStdString());
    return kExitFailure;
  }
  CReportPage page;
  const bool balanced = page.Build(text, nullptr);
  size_t problems = page.Problems().size();
  PrintProblems(file, text, page.Problems(), 0);
  for (const SubPage& subPage : page.SubPages()) {
    CReportPage sub;
    // Sub-page positions count from the sub-page's own text.
    if (!sub.Build(subPage.text, nullptr) || !sub.Problems().empty()) {
      PrintProblems(file, text, sub.Problems(), subPage.offset);
      problems += sub.Problems().size();
    }
  }
  if (!balanced || problems > 0) return kExitFailure;
  const PageRect& rect = page.PageRectangle();
  std::printf("%s: %zu controls, %zu sub-pages, page %d x %d\n", file.c_str(), page.Items().size(),
              page.SubPages().size(), rect.Width(), rect.Height());
  return kExitOk;
}

int RunReport(const std::vector<std::string>& args) {
  if (args.empty()) return UsageError("report", "need a sub-command: start-file, check or print");
  const std::string action = args.front();
  Arguments arguments(std::vector<std::string>(args.begin() + 1, args.end()));
  if (action == "check") {
    int argc = 1;
    char name[] = "tolmar";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    return CheckFormat(arguments);
  }
  return UsageError("report", "unknown sub-command " + action);
}

const CommandRegistration kRegistration(
    {"report",
     "report start-file STUDY-KEY OUT [--dsn NAME] | report check FORMAT.txt | report print "
     "STUDY-KEY OUT.pdf [--dsn NAME]",
     "write a study's report start file, check a report format, or print a study's stored report "
     "to PDF",
     RunReport});

}  // namespace
}  // namespace tolmar::tool
