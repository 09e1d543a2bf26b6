// The yardstick of the report writer's start-up: Qt starting and showing an
// empty main window. Prints "first-paint-ms N" once the window has painted,
// counted from the launch moment given as the first argument (nanoseconds
// since 1970), then ends.
#include <QApplication>
#include <QDateTime>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

class Window : public QMainWindow {
 public:
  explicit Window(long long launchNs) : m_launchNs(launchNs) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    QMainWindow::paintEvent(event);
    if (m_done) return;
    m_done = true;
    const long long nowMs = QDateTime::currentMSecsSinceEpoch();
    std::fprintf(stderr, "first-paint-ms %lld\n", nowMs - m_launchNs / 1000000);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  }

 private:
  long long m_launchNs;
  bool m_done = false;
};

int main(int argc, char** argv) {
  const long long launchNs = argc > 1 ? std::strtoll(argv[1], nullptr, 10) : 0;
  QApplication app(argc, argv);
  Window window(launchNs);
  window.resize(760, 900);
  window.show();
  return app.exec();
}
