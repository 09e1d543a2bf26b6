#include <QDBusConnection>
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>

#include "CaptureService.h"
#include "suite/AutomationServer.h"

// The stand-in capture component. It ends when it is closed (method 4), when
// its bus goes away, or after ten idle minutes, so a test's private bus
// leaves no process behind.
int main(int argc, char** argv) {
  // No window of its own: it draws its frames without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  CaptureService service;
  tolmar::suite::AutomationServer server;
  QTimer idle;
  idle.setSingleShot(true);
  idle.setInterval(600 * 1000);
  QObject::connect(&idle, &QTimer::timeout, &app, &QCoreApplication::quit);
  idle.start();
  for (int method : {1, 2, 4, 5, 6, 7, 10, 11, 14, 15}) {
    server.AddMethod(method, [&, method](QVariantList& arguments) {
      idle.start();
      const QVariant answer = service.Answer(method, arguments);
      if (service.CloseRequested()) QTimer::singleShot(200, &app, &QCoreApplication::quit);
      return answer;
    });
  }
  QString error;
  if (!server.Register(QStringLiteral("TolmarPacs.Capturon"), &error)) {
    std::fprintf(stderr, "Capturon: %s\n", qPrintable(error));
    return 1;
  }
  QTimer busWatch;
  QObject::connect(&busWatch, &QTimer::timeout, &app, [&app] {
    if (!QDBusConnection::sessionBus().isConnected()) app.quit();
  });
  busWatch.start(500);
  return app.exec();
}
