// Reporter: the report writer. Takes a report start file (written by the
// archive manager or `tolmar report start-file`); "/Init" skips the
// installation values.
#include <QApplication>

#include "reporter/ui/CReporterApp.h"
#include "suite/ProgramFolder.h"

int main(int argc, char** argv) {
  tolmar::reporter::StartReporterClock();
  QApplication application(argc, argv);
  application.setApplicationDisplayName(QStringLiteral("Reporter"));
  QStringList arguments = application.arguments();
  arguments.removeFirst();
  tolmar::reporter::CReporterApp reporter(tolmar::suite::ProgramFolder(),
                                          tolmar::suite::ModuleName());
  if (!reporter.Start(arguments)) return 1;
  const int code = application.exec();
  reporter.Shutdown();
  return code;
}
