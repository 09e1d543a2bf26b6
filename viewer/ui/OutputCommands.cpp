/*
 * Adds the export, print, clipboard, report and film commands to the main window's file and edit
 * menus and runs them on the frame's model and document. Each menu command is placed before the
 * exit command, and the view is repainted after each one runs. The film output's prompts, wait
 * cursor, program start and pauses go through a host object that shows message boxes over the
 * frame. The simple-report keeper and file path depend on the program folder, so SetInstallation()
 * rebuilds the keeper. The model's double-click commands are routed here and run after the mouse
 * event returns.
 */
#include "viewer/ui/OutputCommands.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include "annotation/DrawTypes.h"
#include "suite/GeneralValues.h"
#include "suite/ProfileStore.h"
#include "suite/ProgramFolder.h"
#include "suite/StringTable.h"
#include "viewer/export/ClipboardPicture.h"
#include "viewer/export/ImageExport.h"
#include "viewer/export/OutputWindows.h"
#include "viewer/export/ReportOutput.h"
#include "viewer/film/FilmOutput.h"
#include "viewer/film/SimpleReport.h"
#include "viewer/print/ReportPage.h"
#include "viewer/ui/ExportDialog.h"
#include "viewer/ui/MainFrame.h"
#include "viewer/ui/PictoriumView.h"

namespace tolmar::viewer {
namespace {

constexpr int kExitCommand = 57665;
constexpr int kCutCommand = 57635;

// Finds the top-level menu by the command id stored as an item's object name. The edit menu is
// found through the cut command.
QMenu* MenuHolding(QMenuBar* bar, int command) {
  for (QAction* top : bar->actions()) {
    if (!top->menu()) continue;
    for (QAction* item : top->menu()->actions()) {
      if (item->objectName() == QString::number(command)) return top->menu();
    }
  }
  return nullptr;
}

// Returns null when the menu or command is missing. Qt's insertAction() then appends at the end of
// the menu.
QAction* ActionOf(QMenu* menu, int command) {
  if (!menu) return nullptr;
  for (QAction* item : menu->actions()) {
    if (item->objectName() == QString::number(command)) return item;
  }
  return nullptr;
}

// "PrintFilm"/"PrintType": "1" the viewer's film output, "2" a video camera
// (the viewer then sends nothing).
const QString kPrintFilm = QStringLiteral("PrintFilm");
const QString kPrintType = QStringLiteral("PrintType");

// Any value but "2", including the default "1" when nothing is stored, counts as film output.
bool FilmOutputOn() {
  return suite::ReadProfileValue(suite::ProfileStore::kGeneralProfile, kPrintFilm, kPrintType,
                                 QStringLiteral("1"))
             .trimmed() != QStringLiteral("2");
}

// The film output's questions as message boxes over the frame.
class FrameFilmHost : public FilmOutputHost {
 public:
  FrameFilmHost(QWidget& frame, const suite::StringTable& strings)
      : m_frame(frame), m_strings(strings) {}
  // A wait cursor set by the film output is lifted while the box is shown and put back afterwards,
  // so the user sees a normal pointer over the warning.
  void ShowMessage(int id, const QStringList& arguments) override {
    const bool cursor = QApplication::overrideCursor() != nullptr;
    if (cursor) QApplication::restoreOverrideCursor();
    QMessageBox::warning(&m_frame, QString(), m_strings.Format(id, arguments));
    if (cursor) QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  void SetWaitCursor(bool on) override {
    if (on) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
      QApplication::restoreOverrideCursor();
    }
  }
  bool StartProgram(const QString& path) override { return QProcess::startDetached(path, {}); }
  // Waits without blocking the window. Events other than user input are handled in slices of at
  // most 50 ms, with 20 ms sleeps between them.
  void Pause(int milliseconds) override {
    QDeadlineTimer until(milliseconds);
    while (!until.hasExpired()) {
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
      QThread::msleep(20);
    }
  }

 private:
  QWidget& m_frame;
  const suite::StringTable& m_strings;
};

// The current image's current drawing object when it is a crop rectangle.
std::optional<ImageRect> CropOfCurrentImage(PictoriumViewModel& model) {
  DicomImage* image = model.CurrentImage();
  if (!image) return std::nullopt;
  const CDrawObj* selected = model.Drawing().Selected(*image);
  if (!selected || selected->Type() != draw_type::kClipRect) return std::nullopt;
  return selected->Position();
}

}  // namespace

OutputCommands::OutputCommands(MainFrame& frame, suite::ProfileStore* profile,
                               const suite::StringTable& strings)
    : QObject(&frame),
      m_frame(frame),
      m_profile(profile),
      m_strings(strings),
      m_programFolder(suite::ProgramFolder()),
      m_windows(MakeBusOutputWindows()),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  // The keeper is made from the current program folder here. SetInstallation() makes a new one
  // when the folder changes.
  m_keeper = std::make_unique<SimpleReportKeeper>(m_frame.Model().Document(), SimpleReportFile());
  BuildMenus();
  // Double-click functions 1 and 2, run once the mouse event is over.
  m_frame.Model().SetDoubleClickCommand([this](int command) {
    // A zero-delay timer defers the command until the double-click's mouse event has returned to
    // the event loop.
    QTimer::singleShot(0, this, [this, command] {
      if (command == kFilmJobCommand) {
        FilmSelected();
      } else {
        OutputCurrentImageToReport();
      }
    });
  });
}

OutputCommands::~OutputCommands() = default;

void OutputCommands::SetInstallation(const QString& programFolder, const QString& hospitalName) {
  m_programFolder = programFolder;
  m_hospitalName = hospitalName;
  // The report file's path comes from the program folder, so the keeper is replaced instead of
  // kept, then checked at once.
  m_keeper = std::make_unique<SimpleReportKeeper>(m_frame.Model().Document(), SimpleReportFile());
  m_keeper->Check();
}

void OutputCommands::SetWindows(std::unique_ptr<OutputWindows> windows) {
  m_windows = std::move(windows);
}

QString OutputCommands::SimpleReportFile() const { return SimpleReportPath(m_programFolder); }

QAction* OutputCommands::Add(QMenu* menu, int id, std::function<void()> run) {
  auto* action = new QAction(m_strings.Text(id), menu);
  action->setObjectName(QString::number(id));
  // Every command repaints the view after it runs, so the commands themselves do not have to.
  connect(action, &QAction::triggered, this, [this, run = std::move(run)] {
    run();
    m_frame.View().update();
  });
  // Keeps the exit command last. If the menu has no exit command, the action is appended.
  menu->insertAction(ActionOf(menu, kExitCommand), action);
  return action;
}

void OutputCommands::BuildMenus() {
  QMenuBar* bar = m_frame.menuBar();
  // The file menu is taken to be the first top-level menu; without one, no commands are added.
  QMenu* file = bar->actions().isEmpty() ? nullptr : bar->actions().first()->menu();
  if (!file) return;
  PictoriumViewModel& model = m_frame.Model();

  file->insertSeparator(ActionOf(file, kExitCommand));
  Add(file, 57604, [this] { OpenExportDialog(57604); });
  Add(file, 32934, [this] { OpenExportDialog(32934); });
  QAction* cropped = Add(file, 32935, [this] { OpenExportDialog(32935); });
  // Checked each time the menu opens: the cropped export is enabled only while the current image's
  // selected object is a crop rectangle.
  connect(file, &QMenu::aboutToShow, cropped,
          [cropped, &model] { cropped->setEnabled(CropOfCurrentImage(model).has_value()); });
  file->insertSeparator(ActionOf(file, kExitCommand));
  Add(file, 57607, [this] {
    QPrintDialog dialog(m_printer.get(), &m_frame);
    if (dialog.exec() == QDialog::Accepted) PrintReport(*m_printer);
  })->setShortcut(QKeySequence::Print);
  Add(file, 57609, [this] {
    QPrintPreviewDialog preview(m_printer.get(), &m_frame);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* printer) { PrintReport(*printer); });
    preview.exec();
  });
  Add(file, 57606, [this] {
    QPageSetupDialog setup(m_printer.get(), &m_frame);
    setup.exec();
  });
  file->insertSeparator(ActionOf(file, kExitCommand));
  Add(file, 32833, [this] {
    SimpleReportDialog dialog(SimpleReportFile(), m_strings, &m_frame);
    dialog.exec();
  });
  Add(file, 32854, [this] { FilmSelected(); })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  Add(file, 32973, [this] { FilmCurrentImage(); })->setShortcut(QKeySequence(Qt::Key_F1));
  Add(file, 32974, [this] { FilmCurrentScreen(); })->setShortcut(QKeySequence(Qt::Key_F4));
  // Flips the stored print type between "1" and "2". The check mark is refreshed from the profile
  // when the menu opens.
  QAction* kind = Add(file, 32944, [] {
    suite::WriteProfileValue(suite::ProfileStore::kGeneralProfile, kPrintFilm, kPrintType,
                             FilmOutputOn() ? QStringLiteral("2") : QStringLiteral("1"));
  });
  kind->setCheckable(true);
  connect(file, &QMenu::aboutToShow, kind, [kind] { kind->setChecked(FilmOutputOn()); });
  QAction* report = Add(file, 32861, [this] { OutputCurrentImageToReport(); });
  // The report command is enabled only when there are cells, a current image and a reporter window
  // that CanOutputToReport() accepts.
  connect(file, &QMenu::aboutToShow, report, [this, report, &model] {
    report->setEnabled(
        CanOutputToReport(model.Document().CellCount() > 0, model.CurrentImage(), *m_windows,
                          suite::SiblingWindowTitle(suite::SiblingProgram::Reporter)));
  });
  file->insertSeparator(ActionOf(file, kExitCommand));

  if (QMenu* edit = MenuHolding(bar, kCutCommand)) {
    edit->addSeparator();
    Add(edit, 57634, [this] { CopyCurrentImage(); })->setShortcut(QKeySequence::Copy);
    QAction* raw = Add(edit, 32940, [this] {
      // Without a profile store the toggle does nothing.
      if (m_profile) ToggleCopyRawSetting(*m_profile);
    });
    raw->setCheckable(true);
    connect(edit, &QMenu::aboutToShow, raw,
            [this, raw] { raw->setChecked(CopyRawSetting(m_profile)); });
  }
}

bool OutputCommands::CopyCurrentImage() {
  DicomImage* image = m_frame.Model().CurrentImage();
  // False when there is no current image or the copy fails.
  return image && CopyToClipboard(*image, CopyRawSetting(m_profile));
}

bool OutputCommands::OutputCurrentImageToReport() {
  DicomImage* image = m_frame.Model().CurrentImage();
  return OutputToReport(image, *m_windows,
                        suite::SiblingWindowTitle(suite::SiblingProgram::Reporter),
                        [this] { return CopyCurrentImage(); });
}

void OutputCommands::PrintReport(QPrinter& printer) {
  QPainter painter(&printer);
  // Nothing is printed when the painter could not start on the printer.
  if (!painter.isActive()) return;
  // The page's paintable size in device pixels, placed at the origin of the painter's coordinates.
  const QRect printable(QPoint(0, 0),
                        printer.pageLayout().paintRectPixels(printer.resolution()).size());
  CPictoriumDoc& doc = m_frame.Model().Document();
  const ReportPageTexts texts =
      ReportPageTexts::From(doc.StudyBlock().data(), doc.StudyBlock().size(), m_hospitalName,
                            ReadSimpleReportForPrint(SimpleReportFile()));
  // Both the printer's and the view's DPI are passed so the report can scale screen-sized content
  // to the page.
  PaintReportForm(painter, printable, printer.logicalDpiX(), printer.logicalDpiY(),
                  m_frame.View().logicalDpiX(), m_frame.Model(), texts, m_strings);
}

bool OutputCommands::FilmSelected() {
  // With the print type set to "2", nothing is sent and false is returned.
  if (!FilmOutputOn()) return false;
  FrameFilmHost host(m_frame, m_strings);
  return SendToFilm(m_frame.Model().Document(), FilmProgram::Read(), m_programFolder,
                    m_frame.windowTitle(), *m_windows, host) == FilmOutcome::Sent;
}

void OutputCommands::FilmCurrentImage() {
  PictoriumViewModel& model = m_frame.Model();
  // Switches to image selection, sends, then moves to the next image, so pressing F1 again sends
  // that one.
  model.Document().SetSelectionMode(SelectionMode::Image);
  FilmSelected();
  model.Navigate(Navigation::Next);
}

void OutputCommands::FilmCurrentScreen() {
  PictoriumViewModel& model = m_frame.Model();
  const int current = model.CurrentIndex();
  // A negative index means there is no current cell, so nothing is sent.
  if (current < 0) return;
  model.MakeCurrent(current, 0);
  model.Document().SetSelectionMode(SelectionMode::Image);
  const bool merged = model.MergeScreen();
  // The merged cell is current; in mode 1 its first image alone is selected.
  model.ApplySelectionMode();
  FilmSelected();
  // A merged screen is split back after sending, so the layout is as before apart from the move to
  // the next screen.
  if (merged) model.Split();
  model.Navigate(Navigation::NextScreen);
}

void OutputCommands::OpenExportDialog(int command) {
  PictoriumViewModel& model = m_frame.Model();
  CPictoriumDoc& doc = model.Document();
  QString folder;
  std::optional<ImageRect> crop;
  // 57604 leaves the folder empty and gives no crop. 32934 exports into a "JPGB" folder beside the
  // document's folder. 32935 uses "JPGM" and a crop rectangle.
  if (command == 32934) folder = ExportFolderBeside(doc.FolderText(), QStringLiteral("JPGB"));
  if (command == 32935) {
    crop = CropOfCurrentImage(model);
    // Without a crop rectangle the dialog is not opened; the menu entry is normally disabled in
    // that case.
    if (!crop) return;
    folder = ExportFolderBeside(doc.FolderText(), QStringLiteral("JPGM"));
  }
  ExportDialog dialog(doc, model.CurrentImage(), folder, crop, m_strings, &m_frame);
  dialog.exec();
}

}  // namespace tolmar::viewer
