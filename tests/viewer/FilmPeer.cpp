// A viewer in another process for the film tests: it loads the files given,
// selects them all and runs the viewer's film output once. Every message and
// the outcome are printed, one per line.
//   viewer_film_peer [--name PATIENT] FILE...
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <cstring>

#include "suite/Gb18030.h"
#include "suite/ProgramFolder.h"
#include "viewer/CPictoriumDoc.h"
#include "viewer/export/OutputWindows.h"
#include "viewer/film/FilmOutput.h"

namespace {

// Flushes after every line, because stdout into a pipe is fully buffered and the test reads the
// lines while the peer still runs.
void Say(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

// Turns each host callback into a printed line for the test to match: "message ID ARGS", with the
// arguments joined by commas, and "started PID".
class ConsoleHost : public tolmar::viewer::FilmOutputHost {
 public:
  void ShowMessage(int id, const QStringList& arguments) override {
    Say(QStringLiteral("message %1 %2").arg(id).arg(arguments.join(QLatin1Char(','))));
  }
  // There is no cursor on a console, so the wait cursor is ignored.
  void SetWaitCursor(bool) override {}
  bool StartProgram(const QString& path) override {
    qint64 pid = 0;
    // Started detached so the film program outlives the peer; the printed pid lets the test end it
    // afterwards.
    if (!QProcess::startDetached(path, {}, QString(), &pid)) return false;
    Say(QStringLiteral("started %1").arg(pid));
    return true;
  }
  void Pause(int milliseconds) override {
    bool set = false;
    // TOLMAR_FILM_PEER_PAUSE_MS overrides the length the film output asks for. When it is unset or
    // not a number, `set` stays false and the requested length is kept.
    const int pause = qEnvironmentVariableIntValue("TOLMAR_FILM_PEER_PAUSE_MS", &set);
    QDeadlineTimer until(set ? pause : milliseconds);
    // Events keep being processed during the wait rather than blocking in one sleep.
    while (!until.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(10);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList arguments = app.arguments().mid(1);
  QString name;
  // The option counts only as the first argument and with a value after it; otherwise every
  // argument is taken as a file.
  if (arguments.size() >= 2 && arguments.first() == QStringLiteral("--name")) {
    name = arguments.at(1);
    arguments = arguments.mid(2);
  }
  tolmar::viewer::CPictoriumDoc doc(tolmar::suite::ProgramFolder(), nullptr);
  doc.NewDocument();  // the SOP class table, as the viewer starts
  // The name goes into the study block as GB18030 bytes, at most 32 of them; an empty name copies
  // nothing.
  const QByteArray patient = tolmar::suite::ToGb18030(name);
  std::memcpy(doc.StudyBlock().data() + 73, patient.constData(),
              std::min<size_t>(static_cast<size_t>(patient.size()), 32));
  for (const QString& file : arguments) {
    const int index = doc.LoadFileNow(file);
    // A negative index means the file could not be loaded: the peer exits with 1 before any film
    // output, so no outcome line is printed.
    if (index < 0) {
      Say(QStringLiteral("unreadable ") + file);
      return 1;
    }
    // Image 0 of each cell is selected, because the film job takes only selected cells.
    doc.Cell(index).SetSelected(0, true);
  }
  const auto windows = tolmar::viewer::MakeBusOutputWindows();
  ConsoleHost host;
  using tolmar::viewer::FilmOutcome;
  const FilmOutcome outcome = tolmar::viewer::SendToFilm(
      doc, tolmar::viewer::FilmProgram::Read(), tolmar::suite::ProgramFolder(),
      QStringLiteral("Pictorium"), *windows, host);
  // Any outcome not named here prints "mapfailed".
  const char* text = outcome == FilmOutcome::Sent         ? "sent"
                     : outcome == FilmOutcome::Busy       ? "busy"
                     : outcome == FilmOutcome::NotStarted ? "notstarted"
                     : outcome == FilmOutcome::Starting   ? "starting"
                     : outcome == FilmOutcome::OpenFailed ? "openfailed"
                                                          : "mapfailed";
  Say(QStringLiteral("outcome ") + QString::fromLatin1(text));
  // Exits with 0 whatever the outcome, so the test judges by the printed outcome line.
  return 0;
}
