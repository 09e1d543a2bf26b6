#pragma once

#include <QStringList>
#include <memory>

#include "reporter/paint/PagePainter.h"
#include "suite/SuiteApplication.h"

namespace tolmar::db {
class DbConnection;
}
namespace tolmar::suite {
class BarCodeLibrary;
class RegTabLibrary;
class TriggerLibrary;
class WindowEndpoint;
}  // namespace tolmar::suite

namespace tolmar::reporter {

class AudioDevices;
class CReporterDoc;
class CReportPage;
class DictationCommands;
class MainFrame;
class PictureFiles;
class ReportCommands;
class ReportDictionaries;
class TermTableLists;
class TermTables;
class UiPrompts;

// The report writer's application object: the suite's start-up in its fixed
// order, then the report start file on the command line (read and deleted),
// the user, the report's format and page, the main window, its window name
// for the viewer's picture command, and the outside libraries.
class CReporterApp : public suite::StartupSteps {
 public:
  CReporterApp(QString programFolder, QString moduleName);
  ~CReporterApp() override;

  // False when start-up ended the program.
  bool Start(const QStringList& arguments);
  void Shutdown();

  MainFrame* Frame() { return m_frame.get(); }
  CReporterDoc* Document() { return m_document.get(); }
  CReportPage* Page() { return m_page.get(); }
  ReportCommands* Commands() { return m_commands.get(); }
  DictationCommands* Dictation() { return m_dictation.get(); }
  ReportDictionaries* Dictionaries() { return m_dictionaries.get(); }
  // The sound devices the dictation uses (the system's unless set before Start).
  void SetAudioDevices(std::shared_ptr<AudioDevices> devices) { m_audio = std::move(devices); }
  suite::SuiteApplication& Suite() { return m_suite; }

  // StartupSteps.
  void ReadSettings(suite::ProfileStore& profile) override;
  bool ProcessCommandLine(const QStringList& arguments) override;
  void ShowMainWindow(suite::MainWindowShow show) override;
  void ShowMessage(int messageId, const QString& text) override;

  // The data source "TolmarPacs", opened on first need; null when it cannot be.
  db::DbConnection* Database();
  // The data source "Pacs" of the term tables, likewise.
  db::DbConnection* TermDatabase();

 private:
  bool OpenReport(const QString& startFile);
  void AttachFrame();

  suite::SuiteApplication m_suite;
  QString m_programFolder;
  PrintOptions m_printOptions;
  QString m_backgroundFile;
  std::unique_ptr<db::DbConnection> m_database;
  bool m_databaseTried = false;
  std::unique_ptr<db::DbConnection> m_termDatabase;
  bool m_termDatabaseTried = false;
  std::unique_ptr<TermTables> m_termTables;
  std::unique_ptr<TermTableLists> m_termLists;
  std::shared_ptr<AudioDevices> m_audio;
  std::unique_ptr<DictationCommands> m_dictation;
  std::unique_ptr<ReportDictionaries> m_dictionaries;
  std::unique_ptr<suite::RegTabLibrary> m_regTab;
  std::unique_ptr<suite::BarCodeLibrary> m_barCodes;
  std::unique_ptr<suite::TriggerLibrary> m_trigger;
  std::unique_ptr<PictureFiles> m_pictures;
  std::unique_ptr<CReporterDoc> m_document;
  std::unique_ptr<CReportPage> m_page;
  std::unique_ptr<MainFrame> m_frame;
  std::unique_ptr<UiPrompts> m_prompts;
  std::unique_ptr<ReportCommands> m_commands;
  std::unique_ptr<suite::WindowEndpoint> m_endpoint;
};

// Start-up timing for the benchmark: with TOLMAR_REPORTER_TIMING set the
// program prints "first-paint-ms N" on standard error once the page is
// painted and ends. N counts from the start of main, or from the launch
// moment when the variable holds it (nanoseconds since 1970).
void StartReporterClock();

}  // namespace tolmar::reporter
