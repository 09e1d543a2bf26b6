// Pictorium: the image viewer. Takes nothing, a viewer start file, an image
// file or a folder; "/Init" skips the installation values.
#include <malloc.h>

#include <QApplication>

#include "suite/ProgramFolder.h"
#include "viewer/ui/CPictoriumApp.h"
#include "viewer/ui/StartTiming.h"

int main(int argc, char** argv) {
  tolmar::viewer::StartTimingClock();
  // A series is read slice after slice into pixel buffers of the same size:
  // keep freed buffers in the heap instead of handing each back to the kernel
  // and faulting a fresh one in for the next file.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  QApplication application(argc, argv);
  QStringList arguments = application.arguments();
  arguments.removeFirst();
  tolmar::viewer::CPictoriumApp viewer(tolmar::suite::ProgramFolder(), tolmar::suite::ModuleName());
  if (!viewer.Start(arguments)) return 1;
  const int code = application.exec();
  viewer.Shutdown();
  return code;
}
