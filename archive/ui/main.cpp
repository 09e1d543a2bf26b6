// Stowmark: the archive manager. Takes no arguments; shows the archive's
// devices, finds studies and starts the viewer and the report writer on them.
#include <QApplication>

#include "archive/ui/CStowmarkApp.h"
#include "suite/ProgramFolder.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QStringList arguments = application.arguments();
  arguments.removeFirst();
  tolmar::archive::ui::CStowmarkApp archive(tolmar::suite::ProgramFolder(),
                                            tolmar::suite::ModuleName());
  if (!archive.Start(arguments)) return 1;
  const int code = application.exec();
  archive.Shutdown();
  return code;
}
