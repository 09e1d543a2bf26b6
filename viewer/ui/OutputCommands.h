#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPrinter;

namespace tolmar::suite {
class ProfileStore;
class StringTable;
}  // namespace tolmar::suite

namespace tolmar::viewer {

class MainFrame;
class OutputWindows;
class SimpleReportKeeper;

// The main frame's output commands: the export dialog (57604, 32934, 32935),
// copy (57634) and its raw switch (32940), output to the report writer
// (32861), the simple report (32833), printing (57607, 57609, 57606) and film
// output (32854, 32973, 32974, with the film kind switch 32944).
// Every action carries its command number as object name.
class OutputCommands : public QObject {
  Q_OBJECT
 public:
  OutputCommands(MainFrame& frame, suite::ProfileStore* profile, const suite::StringTable& strings);
  ~OutputCommands() override;

  // The program folder (empty with "/Init": the simple report is then found
  // by its bare name) and the hospital name of CONFIG.INI.
  void SetInstallation(const QString& programFolder, const QString& hospitalName);
  // The sibling windows (the bus unless a test puts its own in).
  void SetWindows(std::unique_ptr<OutputWindows> windows);
  const OutputWindows& Windows() const { return *m_windows; }

  QString SimpleReportFile() const;
  // Command 57634 on the current image; false without one.
  bool CopyCurrentImage();
  // Command 32861.
  bool OutputCurrentImageToReport();
  // The printed form, painted on `printer` (57607 and the preview use it).
  void PrintReport(QPrinter& printer);
  // Opens the export dialog (57604: no folder; 32934: "JPGB"; 32935: "JPGM" and the crop).
  void OpenExportDialog(int command);
  // Film output of the selected cells (32854), unless General
  // "PrintFilm"/"PrintType" is "2"; false when nothing was handed over.
  bool FilmSelected();
  // 32973: the current image alone, then the next one.
  void FilmCurrentImage();
  // 32974: the current screen merged into one cell, then the next screen.
  void FilmCurrentScreen();

 private:
  QAction* Add(QMenu* menu, int id, std::function<void()> run);
  void BuildMenus();

  MainFrame& m_frame;
  suite::ProfileStore* m_profile;
  const suite::StringTable& m_strings;
  QString m_programFolder;
  QString m_hospitalName;
  std::unique_ptr<OutputWindows> m_windows;
  std::unique_ptr<SimpleReportKeeper> m_keeper;
  std::unique_ptr<QPrinter> m_printer;
};

}  // namespace tolmar::viewer
