/*
 * Runs the film program's window. Start refuses to run beside another instance, creates the shared
 * swap area, claims the window title and settles whatever state the area's first word was left in.
 * The viewer's job command reaches TakeJob, which moves that word from Ready to Taken in one
 * atomic step, copies the whole area and schedules PrintJob after `m_holdMs`. PrintJob parses the
 * copy, frees the area, builds a FilmSheet, sends it to the system printer or to the PDF file
 * PdfTarget picks, paints a small preview and logs the outcome. `m_printing` turns away further
 * commands from the copy until PrintJob runs.
 */
#include "PellicorWindow.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "FilmJobReader.h"
#include "FilmSheet.h"
#include "suite/ProfileStore.h"
#include "suite/SharedMemory.h"

namespace pellicor {
namespace {

constexpr size_t kAreaSize = 0x28000;
constexpr int kJobCommand = 32854;
// A film of 14 x 17 inches, portrait.
const QPageSize kFilmSize(QSizeF(14, 17), QPageSize::Inch, QStringLiteral("14x17"));

// An unset or empty environment variable gives the suite's default name. Start and the destructor
// both call this, so they agree on the name as long as the variable does not change in between.
QString SwapName() {
  const QString name = qEnvironmentVariable("TOLMAR_FILM_SWAP_NAME");
  return name.isEmpty() ? tolmar::suite::SharedMemory::kFilmSwapName : name;
}

// Views the area's first four bytes as the shared state word, so this process and the viewer can
// change it without tearing. std::atomic_ref requires `Data()` to meet its alignment.
std::atomic_ref<uint32_t> FirstWord(tolmar::suite::SharedMemory& area) {
  return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(area.Data()));
}

}  // namespace

PellicorWindow::PellicorWindow(QString title, QString programFolder)
    : m_title(std::move(title)), m_programFolder(std::move(programFolder)) {
  setWindowTitle(m_title);
  // An unset or non-numeric variable gives 0, so PrintJob runs on the next turn of the event loop.
  m_holdMs = qEnvironmentVariableIntValue("TOLMAR_PELLICOR_HOLD_MS");
  auto* split = new QSplitter(Qt::Vertical, this);
  m_preview = new QLabel(split);
  m_preview->setAlignment(Qt::AlignCenter);
  m_preview->setMinimumSize(280, 340);
  m_log = new QListWidget(split);
  setCentralWidget(split);
  // Every other command number is ignored.
  m_endpoint.SetCommandHandler([this](int command) {
    if (command == kJobCommand) TakeJob();
  });
  m_endpoint.SetActivateHandler([this] {
    showNormal();
    raise();
    activateWindow();
  });
  // Behind the viewer: restored, but not raised over it.
  m_endpoint.SetPlaceBehindHandler([this](const QString&) {
    // Only a minimized window is restored. It is not raised, so the viewer keeps the front.
    if (isMinimized()) showNormal();
  });
  resize(420, 620);
}

PellicorWindow::~PellicorWindow() {
  // Teardown runs in the reverse order of Start: the title goes first, so a viewer that still
  // finds the window also still finds its area. The name is removed only by the instance whose
  // Start succeeded.
  m_endpoint.Release();
  m_area.reset();
  if (m_ownsArea) tolmar::suite::SharedMemory::Remove(SwapName());
}

bool PellicorWindow::Start(QString* error) {
  // Another film program keeps its area as it is.
  if (tolmar::suite::WindowMessenger().Find(m_title)) {
    if (error) *error = QStringLiteral("another film program runs as \"%1\"").arg(m_title);
    return false;
  }
  // The area exists before the title is claimed: a viewer that finds this
  // window always finds its area too.
  m_area = tolmar::suite::SharedMemory::Create(SwapName(), kAreaSize);
  if (!m_area) {
    if (error) *error = QStringLiteral("the swap area %1 cannot be made").arg(SwapName());
    return false;
  }
  if (!m_endpoint.Claim(m_title)) {
    m_area.reset();  // the area stays with the program that holds the title
    if (error) *error = QStringLiteral("the window title \"%1\" is taken").arg(m_title);
    return false;
  }
  m_ownsArea = true;
  // Worked cases: Taken (2) or Writing (3) becomes Free (0); Ready (1) is taken through a
  // zero-delay timer, so TakeJob runs once the event loop has started; Free needs nothing.
  const auto state = static_cast<AreaState>(FirstWord(*m_area).load());
  if (state == AreaState::Taken || state == AreaState::Writing) {
    // Left by a film program or a viewer that ended half-way: nobody finishes it.
    FirstWord(*m_area).store(static_cast<uint32_t>(AreaState::Free));
    Log(QStringLiteral("an unfinished job was dropped"));
  } else if (state == AreaState::Ready) {
    QTimer::singleShot(0, this, &PellicorWindow::TakeJob);
  }
  return true;
}

void PellicorWindow::TakeJob() {
  // While a copied job waits for PrintJob, the area stays Taken, so the exchange below would fail
  // anyway. The flag also keeps `m_job` from being overwritten before it is read.
  if (!m_area || m_printing) return;
  uint32_t ready = static_cast<uint32_t>(AreaState::Ready);
  // The exchange succeeds only when the word is Ready. On failure `ready` receives the current
  // value, which is not used.
  if (!FirstWord(*m_area).compare_exchange_strong(ready, static_cast<uint32_t>(AreaState::Taken),
                                                  std::memory_order_acq_rel))
    return;  // nothing new: a repeated command never prints a job twice
  // The whole area is copied, whatever the length of the job in it.
  m_job.assign(m_area->Data(), m_area->Data() + m_area->Size());
  m_printing = true;
  // The command is answered at once; the sheet is made afterwards.
  QTimer::singleShot(m_holdMs, this, &PellicorWindow::PrintJob);
}

// Precedence: a configured folder always gives a PDF; with no folder and at least one printer the
// result is empty (the system printer); with neither, a default folder is used. Names run
// FILM-<time>.pdf, then _1 up to _9999. NewOnly makes the open fail on an existing file, so two
// jobs in the same second get distinct files. The file is created empty here and written by the
// printer later.
QString PellicorWindow::PdfTarget() {
  QString folder = tolmar::suite::ReadProfileValue(tolmar::suite::ProfileStore::kGeneralProfile,
                                                   QStringLiteral("PrintFilm"),
                                                   QStringLiteral("PdfFolder"), QString());
  if (folder.isEmpty()) {
    if (!QPrinterInfo::availablePrinters().isEmpty()) return {};
    folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
             QStringLiteral("/tolmar/film");
  }
  // A folder that cannot be made makes every open below fail, so the result is empty and the sheet
  // goes to the system printer.
  QDir().mkpath(folder);
  const QString stem =
      QDir(folder).filePath(QStringLiteral("FILM-") + QDateTime::currentDateTime().toString(
                                                          QStringLiteral("yyyyMMdd-hhmmss")));
  for (int n = 0; n < 10000; ++n) {
    const QString path = stem + (n == 0 ? QString() : QStringLiteral("_%1").arg(n)) + ".pdf";
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return path;
  }
  return {};
}

void PellicorWindow::PrintJob() {
  FilmJobRecord job;
  QString reason;
  const bool read = ReadFilmJob(m_job, job, reason);
  // The area is free again once the job is in this program's memory.
  FirstWord(*m_area).store(static_cast<uint32_t>(AreaState::Free), std::memory_order_release);
  m_printing = false;
  if (!read) {
    Log(QStringLiteral("job refused: ") + reason);
    return;
  }
  FilmSheet sheet(job, m_programFolder);
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageSize(kFilmSize);
  // Zero margins with a full page put (0,0) at the paper's corner, so the sheet covers the whole
  // film.
  printer.setPageMargins(QMarginsF(0, 0, 0, 0));
  printer.setFullPage(true);
  const QString pdf = PdfTarget();
  if (!pdf.isEmpty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
  }
  {
    QPainter painter(&printer);
    // If the printer cannot start, the sheet is dropped; the area was already freed above.
    if (!painter.isActive()) {
      Log(QStringLiteral("the printer cannot be opened"));
      return;
    }
    sheet.Paint(
        painter,
        QRect(QPoint(0, 0), printer.pageLayout().fullRectPixels(printer.resolution()).size()),
        printer.logicalDpiX() / 96.0);
  }
  // The window shows the sheet just printed.
  QImage preview(280, 340, QImage::Format_RGB32);
  {
    QPainter painter(&preview);
    sheet.Paint(painter, preview.rect(), 1.0);
  }
  // Same size as the label's minimum, painted at ratio 1.0 like a screen.
  m_preview->setPixmap(QPixmap::fromImage(preview));
  Log(QStringLiteral("printed %1 cells=%2 images=%3 missing=%4")
          .arg(pdf.isEmpty() ? printer.printerName() : pdf)
          .arg(sheet.CellCount())
          .arg(sheet.ImageCount())
          .arg(sheet.Missing()));
}

void PellicorWindow::Log(const QString& line) {
  m_log->addItem(line);
  // Each line also goes to stdout and is flushed at once, so a process reading the pipe sees it
  // without delay.
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

}  // namespace pellicor
