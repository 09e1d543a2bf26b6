// tolmar report start-file STUDY-KEY OUT [--dsn NAME] | report check FORMAT.txt |
// report print STUDY-KEY OUT.pdf [--dsn NAME] |
// report write STUDY-KEY COLUMN=TEXT... [--user NAME] [--dsn NAME] |
// report templates [--dsn NAME]
#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>
#include <cstdio>
#include <memory>

#include "ToolCommand.h"
#include "database/DbConnection.h"
#include "reporter/document/CReporterDoc.h"
#include "reporter/document/CurrentUser.h"
#include "reporter/document/ReportOpening.h"
#include "reporter/document/ReportStore.h"
#include "reporter/format/AtomicFileWrite.h"
#include "reporter/format/FormatLexer.h"
#include "reporter/format/FormatSource.h"
#include "reporter/format/FormatTextFile.h"
#include "reporter/format/ModalityIds.h"
#include "reporter/page/CReportPage.h"
#include "reporter/paint/ReportPrinting.h"
#include "reporter/templates/PhraseBook.h"
#include "suite/OutsideLibraries.h"
#include "suite/ProfileStore.h"
#include "suite/ProgramFolder.h"
#include "suite/ReportStartFile.h"

namespace tolmar::tool {
namespace {

using namespace tolmar::reporter;

// Maps each problem's character offset to a line and column of the whole file text. base is where
// the checked text starts, so a problem at offset 5 in a sub-page starting at 120 is reported at
// position 125 of the file. Negative offsets count as 0.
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
  // Nothing is taken as an option here, so any option given to check is reported as unknown before
  // the operand count is checked.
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
  // Built with no document. The result tells whether the parentheses balance, and the problems the
  // page collected are printed whatever the result.
  const bool balanced = page.Build(text, nullptr);
  size_t problems = page.Problems().size();
  PrintProblems(file, text, page.Problems(), 0);
  // Each sub-page is built on its own. Its problems are printed against the main text at the
  // sub-page's offset and added to the count.
  for (const SubPage& subPage : page.SubPages()) {
    CReportPage sub;
    // Sub-page positions count from the sub-page's own text.
    if (!sub.Build(subPage.text, nullptr) || !sub.Problems().empty()) {
      PrintProblems(file, text, sub.Problems(), subPage.offset);
      problems += sub.Problems().size();
    }
  }
  // Unbalanced parentheses or any problem in the page or a sub-page gives exit 1 with no summary
  // line. A clean format prints a line such as "f.txt: 12 controls, 2 sub-pages, page 800 x 1100".
  if (!balanced || problems > 0) return kExitFailure;
  const PageRect& rect = page.PageRectangle();
  std::printf("%s: %zu controls, %zu sub-pages, page %d x %d\n", file.c_str(), page.Items().size(),
              page.SubPages().size(), rect.Width(), rect.Height());
  return kExitOk;
}

// The options every database sub-command takes, and its study key.
struct StudyArguments {
  // Default data source name, replaced by --dsn.
  std::string dsn = "TolmarPacs";
  // Set only after parsing succeeds, and then always from 1 to 2147483647.
  int32_t studyKey = 0;
  // The operands after the study key, in order.
  std::vector<std::string> rest;
};

// operands counts the study key too: start-file passes 2 for STUDY-KEY and OUT. With allowMore,
// operands is a minimum, so write needs the key and at least one assignment. Returns kExitOk or
// the usage error's code, which callers return unchanged.
int ReadStudyArguments(Arguments& arguments, size_t operands, StudyArguments& out,
                       bool allowMore = false) {
  bool missing = false;
  arguments.TakeOption("--dsn", out.dsn, missing);
  if (missing) return UsageError("report", "--dsn needs a data source name");
  if (!arguments.UnknownOption().empty())
    return UsageError("report", "unknown option " + arguments.UnknownOption());
  const auto& rest = arguments.Rest();
  if (rest.size() < operands || (!allowMore && rest.size() != operands)) {
    return UsageError("report", "wrong number of arguments");
  }
  bool ok = false;
  const qlonglong key = QString::fromStdString(rest.front()).toLongLong(&ok);
  // "0", "-3", "abc" and "2147483648" are all refused, so the narrowing to int32_t below keeps the
  // value.
  if (!ok || key <= 0 || key > 2147483647LL)
    return UsageError("report", "STUDY-KEY must be a positive number");
  out.studyKey = static_cast<int32_t>(key);
  out.rest.assign(rest.begin() + 1, rest.end());
  return kExitOk;
}

bool OpenDatabase(const std::string& dsn, db::DbConnection& connection) {
  // --dsn Archive opens "ODBC;DSN=Archive". On failure, the connection's last error is printed
  // under the data source name.
  if (connection.Open(QStringLiteral("ODBC;DSN=") + QString::fromStdString(dsn))) return true;
  PrintError(dsn, connection.LastError().toStdString());
  return false;
}

bool ReadStudy(db::DbConnection& connection, const StudyArguments& study, StudyReport& out) {
  QString error;
  // Errors are printed here under "study N", so callers only return failure.
  if (ReadStudyReport(connection, study.studyKey, out, &error)) return true;
  PrintError("study " + std::to_string(study.studyKey), error.toStdString());
  return false;
}

// The report start file the archive manager writes for a study's newest report.
int WriteStartFile(Arguments& arguments) {
  StudyArguments study;
  if (const int code = ReadStudyArguments(arguments, 2, study); code != kExitOk) return code;
  int argc = 1;
  char name[] = "tolmar";
  char* argv[] = {name, nullptr};
  // Only a core application is created, since this sub-command reads data and writes a file but
  // paints nothing.
  QCoreApplication app(argc, argv);
  db::DbConnection connection;
  StudyReport read;
  if (!OpenDatabase(study.dsn, connection) || !ReadStudy(connection, study, read))
    return kExitFailure;
  suite::ReportStartFile file;
  file.studyBlock = read.study.ToBytes();
  file.reportBlock = read.report.FixedPartBytes();
  const auto memos = read.report.Memos();
  // The report's memo texts fill file.texts in the order Memos returns them.
  for (size_t i = 0; i < memos.size(); ++i) file.texts[i] = *memos[i];
  std::vector<uint8_t> bytes;
  QString error;
  // The study key was removed from rest, so front is OUT.
  const std::string& out = study.rest.front();
  // Encoding happens before anything is written, so when it fails OUT is not touched. Every
  // encoding failure is reported as an over-long text.
  if (file.Encode(bytes) != suite::StartFileError::None) {
    PrintError(out, "a report text is 64 KiB or longer");
    return kExitFailure;
  }
  if (!WriteFileReplacing(QString::fromStdString(out), bytes, &error)) {
    PrintError(out, error.toStdString());
    return kExitFailure;
  }
  // The report id is printed only when the study has a report; otherwise the line ends in "no
  // report yet".
  std::printf("%s: study %d, %s\n", out.c_str(), study.studyKey,
              read.hasReport ? ("report " + std::to_string(read.report.F_RPT_ID)).c_str()
                             : "no report yet");
  return kExitOk;
}

// A study's newest report as a document with its page, the way the report
// writer opens it.
struct OpenedReport {
  // The document the page is built against; the page receives its raw pointer.
  std::unique_ptr<CReporterDoc> document;
  std::unique_ptr<CReportPage> page;
  // Owned here because the page's environment receives only a raw pointer to it.
  std::unique_ptr<suite::BarCodeLibrary> barCodes;
};

bool OpenReport(db::DbConnection& connection, const StudyArguments& study, ReportUser user,
                OpenedReport& out) {
  // Reads the study, sets up the document with the study and report read, loads the document's
  // format and builds its page. Each failure is printed here and returns false, leaving out partly
  // filled.
  StudyReport read;
  if (!ReadStudy(connection, study, read)) return false;
  out.document = std::make_unique<CReporterDoc>(std::move(user));
  out.document->SetUpData(QStringLiteral("MODIFY REPORT"), {}, read.study, read.report);
  out.document->SetStation(StudyDeviceName(&connection, read.study.GetInteger(2)));
  const QString programFolder = suite::ProgramFolder();
  // The lambda captures connection by reference and hands it out on demand; connection outlives
  // both source and load.
  const FormatSource source(programFolder, [&connection] { return &connection; });
  const FormatLoad load = LoadDocumentFormat(*out.document, source, &connection);
  // Only the Loaded outcome continues; every other outcome is reported under the format id with
  // its detail.
  if (load.outcome != FormatLoad::Outcome::Loaded) {
    PrintError("format " + std::to_string(load.formatId), load.detail.toStdString());
    return false;
  }
  out.barCodes = std::make_unique<suite::BarCodeLibrary>(programFolder);
  out.page = std::make_unique<CReportPage>(
      PageEnvironment{programFolder, nullptr, out.barCodes.get(), nullptr});
  // The page is built from the document's format text together with the document; a false result
  // is reported as unbalanced parentheses.
  if (!out.page->Build(out.document->FormatText(), out.document.get())) {
    PrintError("format " + std::to_string(load.formatId), "its parentheses do not balance");
    return false;
  }
  return true;
}

// The stored report printed as the report writer prints it, into a PDF file.
int PrintStoredReport(Arguments& arguments) {
  StudyArguments study;
  if (const int code = ReadStudyArguments(arguments, 2, study); code != kExitOk) return code;
  // Fonts and painting need a GUI application; no display is used.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "tolmar";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  db::DbConnection connection;
  OpenedReport report;
  if (!OpenDatabase(study.dsn, connection) || !OpenReport(connection, study, {}, report))
    return kExitFailure;
  PrintOptions options;
  // The profile's Settings/DefaultValue entry, empty when absent, is passed to the PDF printing.
  options.defaultValue =
      suite::ProfileStore(QStringLiteral("Reporter"))
          .GetProfileString(QStringLiteral("Settings"), QStringLiteral("DefaultValue"), {});
  const std::string& out = study.rest.front();
  QString error;
  if (!WriteReportPdf(QString::fromStdString(out), *report.page, options, &error)) {
    PrintError(out, error.toStdString());
    return kExitFailure;
  }
  std::printf("%s: report %d of study %d\n", out.c_str(), report.document->Report().F_RPT_ID,
              study.studyKey);
  return kExitOk;
}

// Writes columns of a study's newest report (or of a new one) as the user and
// stores it: the report writer's rules for the user's rights apply.
int WriteReport(Arguments& arguments) {
  std::string userName;
  bool missing = false;
  // --user is taken before ReadStudyArguments, so that its unknown-option check does not refuse
  // it.
  const bool namedUser = arguments.TakeOption("--user", userName, missing);
  if (missing) return UsageError("report", "--user needs a name");
  StudyArguments study;
  if (const int code = ReadStudyArguments(arguments, 2, study, true); code != kExitOk) return code;
  std::vector<std::pair<int, QString>> assignments;
  // Assignments are parsed before any database work, so a bad one fails early. "12=No findings"
  // gives column 12, and only the first '=' splits, so the text may contain more. "=x" and "a=x"
  // are refused, and "12=" sets an empty text.
  for (const std::string& text : study.rest) {
    const QString assignment = QString::fromStdString(text);
    const qsizetype equals = assignment.indexOf(u'=');
    bool ok = false;
    const int column = equals > 0 ? assignment.left(equals).toInt(&ok) : 0;
    if (!ok || column <= 0) return UsageError("report", "write takes COLUMN=TEXT, not " + text);
    assignments.emplace_back(column, assignment.mid(equals + 1));
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "tolmar";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  db::DbConnection connection;
  if (!OpenDatabase(study.dsn, connection)) return kExitFailure;
  // Rights come from the user named by --user, or else from the login name.
  const CurrentUser user =
      ReadCurrentUser(&connection, namedUser ? QString::fromStdString(userName) : LoginName());
  OpenedReport report;
  if (!OpenReport(connection, study, user.user, report)) return kExitFailure;
  CReporterDoc& document = *report.document;
  for (const auto& [column, text] : assignments) {
    // A refused SetColumn still passes when the column already holds that text, so repeating an
    // unchanged value is not an error. Otherwise the first refusal stops before anything is
    // stored.
    if (!document.SetColumn(column, text) && document.GetColumn(column) != text) {
      PrintError("column " + std::to_string(column),
                 "refused: " + user.user.name.toStdString() + " may not change this report");
      return kExitFailure;
    }
  }
  // Reached only when every assignment was accepted; the document is stored once, with all columns
  // set.
  const StoreResult stored = StoreReport(connection, document, nullptr);
  if (!stored.Stored()) {
    // A missing study gets its own message; any other failure prints the store's error text.
    PrintError(
        "study " + std::to_string(study.studyKey),
        stored.outcome == StoreResult::Outcome::NoStudy ? "no study" : stored.error.toStdString());
    return kExitFailure;
  }
  std::printf("report %d of study %d stored\n", document.Report().F_RPT_ID, study.studyKey);
  return kExitOk;
}

// One line of a listing: tabs and line breaks inside a text become blanks.
std::string Field(const QString& text) {
  // "a\tb\r\nc" becomes "a b  c", so a text cannot split a tab-separated column or a listing line.
  QString flat = text;
  for (QChar& c : flat) {
    if (c == u'\t' || c == u'\r' || c == u'\n') c = u' ';
  }
  return flat.toStdString();
}

// The templates (by modality, place and display order) and the common phrases
// (by abbreviation) of the installation, one tab-separated line each.
int ListTemplates(Arguments& arguments) {
  std::string dsn = "TolmarPacs";
  bool missing = false;
  arguments.TakeOption("--dsn", dsn, missing);
  if (missing) return UsageError("report", "--dsn needs a data source name");
  if (!arguments.UnknownOption().empty())
    return UsageError("report", "unknown option " + arguments.UnknownOption());
  // The sub-command takes no operands.
  if (!arguments.Rest().empty()) return UsageError("report", "unexpected argument " + arguments.Rest().front());
  int argc = 1;
  char name[] = "tolmar";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  db::DbConnection connection;
  if (!OpenDatabase(dsn, connection)) return kExitFailure;
  std::vector<db::SqlRow> rows;
  // The LEFT JOINs keep templates that have no place or no matching user. The d.F_USER_ID<>0
  // condition means shared templates never join a user row.
  if (!connection.Select(
          QStringLiteral("SELECT d.F_TEMPL_ID,p.F_MODALITY_ID,d.F_PLACE_ID,p.F_PLACE_NAME,d.F_USER_ID,u.F_USER_NAME,"
                         "d.F_TEMPL_NAME FROM T_RPT_TEMPL_DICT d "
                         "LEFT JOIN T_RPT_PLACE_NAME p ON p.F_PLACE_ID=d.F_PLACE_ID "
                         "LEFT JOIN T_USER u ON u.F_USER_ID=d.F_USER_ID AND d.F_USER_ID<>0 "
                         "ORDER BY p.F_MODALITY_ID,d.F_PLACE_ID,d.F_DICT_ORDER,d.F_TEMPL_ID"),
          {}, rows)) {
    PrintError(dsn, connection.LastError().toStdString());
    return kExitFailure;
  }
  for (const db::SqlRow& row : rows) {
    // Owner 0 prints "shared". An owner with no user name prints, for example, "user 7"; otherwise
    // the user's name is printed.
    const int32_t owner = row.value(4).toInt();
    const QString ownerText = owner == 0 ? QStringLiteral("shared")
                              : row.value(5).toString().isEmpty()
                                  ? QStringLiteral("user %1").arg(owner)
                                  : row.value(5).toString();
    // An empty modality text prints as "-", so that column is never empty.
    const QString modality = ModalityText(row.value(1).toInt());
    // Columns: template id, modality, place id, place name, owner, template name.
    std::printf("template\t%d\t%s\t%s\t%s\t%s\t%s\n", row.value(0).toInt(),
                Field(modality.isEmpty() ? QStringLiteral("-") : modality).c_str(),
                Field(row.value(2).toString()).c_str(), Field(row.value(3).toString()).c_str(),
                Field(ownerText).c_str(), Field(row.value(6).toString()).c_str());
  }
  PhraseBook phrases;
  QString error;
  // Phrases are loaded only after all template lines are printed, so a phrase failure still leaves
  // those lines on the output, then exits 1.
  if (!phrases.Load(connection, &error)) {
    PrintError(dsn, error.toStdString());
    return kExitFailure;
  }
  for (const Phrase& phrase : phrases.Phrases()) {
    std::printf("phrase\t%d\t%s\t%s\n", phrase.id, Field(phrase.abbreviation).c_str(),
                Field(phrase.text).c_str());
  }
  return kExitOk;
}

int CheckFormatFile(const std::vector<std::string>& args) {
  int argc = 1;
  char name[] = "tolmar";
  char* argv[] = {name, nullptr};
  // check creates its core application here, before any argument is looked at, and then hands the
  // arguments to CheckFormat.
  QCoreApplication app(argc, argv);
  Arguments arguments(args);
  return CheckFormat(arguments);
}

// Each sub-command entry gives its name, usage, description and the function that runs it.
const CommandRegistration kRegistration(
    {"report",
     "write a study's report start file, check a report format, print or write a study's stored "
     "report, or list the report templates and phrases",
     {{"start-file", "report start-file STUDY-KEY OUT [--dsn NAME]",
       "write the report start file the archive manager hands to Reporter for the study and its "
       "newest report",
       RunWithArguments<WriteStartFile>},
      {"check", "report check FORMAT.txt",
       "parse a report format text as the report writer builds its page and name what it cannot use",
       CheckFormatFile},
      {"print", "report print STUDY-KEY OUT.pdf [--dsn NAME]",
       "print the study's newest stored report as Reporter prints it, into a PDF file",
       RunWithArguments<PrintStoredReport>},
      {"write", "report write STUDY-KEY COLUMN=TEXT... [--user NAME] [--dsn NAME]",
       "write report columns by id into the study's newest report under the report writer's rights",
       RunWithArguments<WriteReport>},
      {"templates", "report templates [--dsn NAME]", "list the report templates and the common phrases",
       RunWithArguments<ListTemplates>}}});

}  // namespace
}  // namespace tolmar::tool
