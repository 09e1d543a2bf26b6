// Pellicor: the film program. It owns its window title (General
// "PellicorName") and the film swap area, prints the jobs the viewer hands
// over and ends with its session bus.
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDBusConnection>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "PellicorWindow.h"
#include "annotation/DrawObjList.h"
#include "suite/GeneralValues.h"
#include "suite/ProgramFolder.h"

namespace {

// A termination signal ends the event loop, so the window gives its title and
// swap area back as it closes.
int g_signalPipe[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::unique_ptr<QSocketNotifier> signalNotifier;
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
    signalNotifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, &app,
                     &QCoreApplication::quit);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
  }
  tolmar::InstallDrawObjects();
  pellicor::PellicorWindow window(
      tolmar::suite::SiblingWindowTitle(tolmar::suite::SiblingProgram::Pellicor),
      tolmar::suite::ProgramFolder());
  QString error;
  if (!window.Start(&error)) {
    std::fprintf(stderr, "Pellicor: %s\n", error.toUtf8().constData());
    return 1;
  }
  window.show();
  std::printf("ready\n");
  std::fflush(stdout);
  QTimer busWatch;
  QObject::connect(&busWatch, &QTimer::timeout, &app, [&app] {
    if (!QDBusConnection::sessionBus().isConnected()) app.quit();
  });
  busWatch.start(1000);
  return app.exec();
}
