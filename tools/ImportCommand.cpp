// tolmar import PATH... [--device N] [--dsn NAME]: files DICOM headers into the database.
#include <unistd.h>

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "ToolCommand.h"
#include "database/DbConnection.h"
#include "database/StudyImporter.h"

namespace tolmar::tool {
namespace {

// "\r"-updated on a terminal; otherwise a line at every tenth of the way.
class ProgressLine {
 public:
  // Chooses the mode once, from whether standard error is a terminal.
  explicit ProgressLine(size_t total) : m_total(total), m_terminal(isatty(STDERR_FILENO) == 1) {}

  // On a terminal, the line is rewritten only at every 16th file and at the last. Otherwise a new
  // line appears whenever done * 10 / total changes. For 250 files, done 24 gives 0 and done 25
  // gives 1, so the first line prints at file 25.
  void Show(size_t done) {
    // A zero total would divide by zero below, so nothing is shown.
    if (m_total == 0) return;
    const size_t tenth = done * 10 / m_total;
    if (m_terminal) {
      if (done != m_total && done % 16 != 0) return;
      std::fprintf(stderr, "\rimporting %zu/%zu files (%zu%%)", done, m_total, done * 100 / m_total);
      if (done == m_total) std::fputc('\n', stderr);
    } else if (tenth != m_lastTenth) {
      m_lastTenth = tenth;
      std::fprintf(stderr, "importing %zu/%zu files (%zu%%)\n", done, m_total, done * 100 / m_total);
    }
    std::fflush(stderr);
  }

  // Keeps a message from being written over by the next update.
  void Interrupt() {
    if (m_terminal) std::fputc('\n', stderr);
  }

 private:
  size_t m_total;
  bool m_terminal;
  // Starts at 0, so the non-terminal mode prints nothing until the first tenth is reached.
  size_t m_lastTenth = 0;
};

// Parses the options and collects the files, reporting missing and unreadable paths. It opens the
// ODBC data source and imports each file between Begin and Finish. A database error aborts at
// once. Other per-file failures only set the exit status.
int RunImport(const std::vector<std::string>& args) {
  Arguments arguments(args);
  // These are the defaults used when --device or --dsn is not given.
  std::string deviceText = "1";
  std::string dsn = "TolmarPacs";
  bool missing = false;
  arguments.TakeOption("--device", deviceText, missing);
  if (missing) return UsageError("import", "--device needs a number");
  arguments.TakeOption("--dsn", dsn, missing);
  if (missing) return UsageError("import", "--dsn needs a data source name");
  if (!arguments.UnknownOption().empty()) return UsageError("import", "unknown option " + arguments.UnknownOption());
  if (arguments.Rest().empty()) return UsageError("import", "no file or folder given");
  char* end = nullptr;
  const long device = std::strtol(deviceText.c_str(), &end, 10);
  // Rejects trailing text, and an empty text parses as 0 and is refused. The upper bound is the
  // int32 maximum, so the cast for the importer cannot overflow.
  if (*end != '\0' || device < 1 || device > 2147483647L) {
    return UsageError("import", "--device must be a positive number");
  }

  std::vector<std::string> notFound;
  std::vector<std::pair<std::string, std::string>> unreadable;
  // Paths that are not found and folders that cannot be read are returned separately. The import
  // still goes on with the files that were found.
  const auto files = db::StudyImporter::CollectFiles(arguments.Rest(), notFound, unreadable);
  int status = kExitOk;
  for (const auto& path : notFound) {
    PrintError(path, "no such file or folder");
    status = kExitFailure;
  }
  for (const auto& [path, reason] : unreadable) {
    PrintError(path, "cannot read folder: " + reason);
    status = kExitFailure;
  }

  int argc = 1;
  char name[] = "tolmar";
  char* argv[] = {name, nullptr};
  // Qt requires argc and argv to stay valid while the application object lives, so both are locals
  // of this function.
  QCoreApplication app(argc, argv);
  db::DbConnection connection;
  if (!connection.Open(QStringLiteral("ODBC;DSN=") + QString::fromStdString(dsn))) {
    PrintError(dsn, connection.LastError().toStdString());
    return kExitFailure;
  }
  db::StudyImporter importer(connection, static_cast<int32_t>(device));
  // Begin must succeed before any ImportFile, and Finish ends the work after the loop.
  if (!importer.Begin()) {
    PrintError(dsn, importer.LastError().toStdString());
    return kExitFailure;
  }
  ProgressLine progress(files.size());
  // Test hook: stop (SIGSTOP) after this many files so that a test can kill the import
  // with SIGKILL at a known point.
  const char* pauseText = std::getenv("TOLMAR_IMPORT_PAUSE_AFTER");
  // When the variable is unset or 0, there is never a pause, because done is at least 1 when
  // compared.
  const size_t pauseAfter = pauseText ? std::strtoul(pauseText, nullptr, 10) : 0;
  size_t done = 0;
  for (const auto& [path, named] : files) {
    std::string reason;
    const auto result = importer.ImportFile(path, named, reason);
    // Warnings are drained after every file. Interrupt moves past the progress line first so the
    // message is not overwritten.
    for (const auto& warning : importer.TakeWarnings()) {
      progress.Interrupt();
      std::fprintf(stderr, "tolmar import: warning: %s\n", warning.c_str());
    }
    // A database error stops the whole import at once, without calling Finish.
    if (result == db::StudyImporter::FileResult::DatabaseError) {
      progress.Interrupt();
      PrintError(path, dsn + ": " + reason);
      return kExitFailure;
    }
    if (result == db::StudyImporter::FileResult::Failed) {
      progress.Interrupt();
      PrintError(path, reason);
      status = kExitFailure;
    }
    progress.Show(++done);
    if (done == pauseAfter) raise(SIGSTOP);
  }
  // Finish can still fail after every file was handled, and that fails the command.
  if (!importer.Finish()) {
    PrintError(dsn, importer.LastError().toStdString());
    return kExitFailure;
  }
  const auto& c = importer.Counts();
  // The failed count also includes folders that could not be read.
  std::printf("imported %zu files into device %ld: %zu images added, %zu already present, %zu not DICOM, "
              "%zu failed (%zu patients, %zu studies, %zu series new)\n",
              c.files, device, c.imagesAdded, c.alreadyPresent, c.notDicom, c.failed + unreadable.size(),
              c.patientsAdded,
              c.studiesAdded, c.seriesAdded);
  return status;
}

const CommandRegistration kRegistration({"import", "import PATH... [--device N] [--dsn NAME]",
                                         "file the DICOM files below the paths as studies of a device",
                                         RunImport});

}  // namespace
}  // namespace tolmar::tool
