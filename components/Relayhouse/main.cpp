#include <QCoreApplication>
#include <QDBusConnection>
#include <QTimer>
#include <cstdio>

#include "CommandWorkers.h"
#include "IncomingStore.h"
#include "MoveStoreService.h"
#include "RelaySettings.h"
#include "RelayhouseService.h"
#include "dcmtk/config/osconfig.h"
#include "dcmtk/oflog/oflog.h"
#include "suite/AutomationServer.h"

// The Relayhouse server: "TolmarPacs.Relayhouse" on the session bus, started by
// D-Bus activation. It ends when its bus goes away, or when it has had no caller
// and no work for a while; commands it could not finish are taken up by the next
// start.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // DCMTK speaks only of errors; the server logs what it does itself.
  OFLog::configure(OFLogger::ERROR_LOG_LEVEL);
  using namespace tolmar::relay;
  const RelaySettings settings = RelaySettings::Read();
  bool idleSet = false;
  const int idleSeconds = qEnvironmentVariableIntValue("TOLMAR_RELAYHOUSE_IDLE_SECONDS", &idleSet);

  IncomingStore images(settings.imageFolder);
  QString error;
  if (!images.Prepare(error)) std::fprintf(stderr, "Relayhouse: %s\n", qPrintable(error));
  MoveStoreService moveService(settings, images);
  CommandWorkers workers(settings, images, moveService);
  RelayhouseService service(settings, workers);

  tolmar::suite::AutomationServer server;
  QTimer idle;
  idle.setInterval((idleSet && idleSeconds > 0 ? idleSeconds : 600) * 1000);
  QObject::connect(&idle, &QTimer::timeout, &app, [&] {
    if (!workers.Busy()) app.quit();
  });
  idle.start();
  server.AddMethod(2, [&](QVariantList& arguments) {
    idle.start();
    return service.AddCommand(arguments);
  });
  server.AddMethod(6, [&](QVariantList& arguments) {
    idle.start();
    return service.QueryCommand(arguments);
  });
  if (!server.Register(QStringLiteral("TolmarPacs.Relayhouse"), &error)) {
    std::fprintf(stderr, "Relayhouse: %s\n", qPrintable(error));
    return 1;
  }
  workers.Start();

  QTimer busWatch;
  QObject::connect(&busWatch, &QTimer::timeout, &app, [&app] {
    if (!QDBusConnection::sessionBus().isConnected()) app.quit();
  });
  busWatch.start(500);
  const int code = app.exec();
  server.Unregister();
  // A command still running when the server must go is taken up by the next start.
  if (!workers.Stop(10000)) {
    std::fprintf(
        stderr,
        "Relayhouse: ending with commands still running; they run again at the next start\n");
    std::fflush(stderr);
    std::_Exit(code);
  }
  moveService.Stop();
  return code;
}
