#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

#include "archive/launch/ArchiveLauncher.h"
#include "suite/ArchiveSettings.h"
#include "suite/SuiteApplication.h"

namespace tolmar::db {
class DbConnection;
}
namespace tolmar::suite {
class WindowEndpoint;
class WindowMessenger;
class SystemWaitClock;
}  // namespace tolmar::suite

namespace tolmar::archive {
class ArchiveLauncher;
class ArchiveReader;
class CLoadIconThread;
class CStowmarkDoc;
class ChildLoader;
class DocumentObserver;
class ProgramStarter;
class LayoutBook;
}  // namespace tolmar::archive

namespace tolmar::archive::ui {

class MainFrame;
class MessagePrompts;

// The archive manager's application object: the suite's start-up in its fixed
// order (automation, sockets, identity, language file, settings, CONFIG.INI,
// the document from the database, the thumbnail thread, the main window) and
// the shut-down that asks the login library first.
class CStowmarkApp : public suite::StartupSteps, public suite::ShutdownSteps {
 public:
  CStowmarkApp(QString programFolder, QString moduleName,
               QString connect = QStringLiteral("ODBC;DSN=TolmarPacs"));
  ~CStowmarkApp() override;

  // Programs are started detached unless another starter is given first.
  void UseProgramStarter(std::unique_ptr<ProgramStarter> starter) {
    m_starter = std::move(starter);
  }
  bool Start(const QStringList& arguments);
  void Shutdown();

  MainFrame* Frame() const { return m_frame.get(); }
  CStowmarkDoc* Document() const { return m_doc.get(); }
  ArchiveLauncher* Launcher() const { return m_launcher.get(); }
  suite::SuiteApplication& Suite() { return m_suite; }

  // StartupSteps.
  bool InitialiseSockets() override { return true; }
  void RegisterAppId() override;
  void ReadSettings(suite::ProfileStore& profile) override;
  bool ProcessCommandLine(const QStringList& arguments) override;
  void StartThumbnailThread() override;
  void ShowMainWindow(suite::MainWindowShow show) override;
  void ShowMessage(int messageId, const QString& text) override;

  // ShutdownSteps.
  void StopTimers() override;
  bool IsMinimised() const override;
  suite::ScreenRect MainWindowRect() const override;
  void SaveSettings(suite::ProfileStore& profile) override;

 private:
  bool MayClose();
  void DocumentEnds();

  suite::SuiteApplication m_suite;
  QString m_programFolder;
  QString m_connect;
  suite::ArchiveSettings m_settings;
  bool m_thumbnailsWanted = true;
  QObject m_receiver;  // where the worker threads hand their results
  std::unique_ptr<db::DbConnection> m_database;
  std::unique_ptr<ArchiveReader> m_reader;
  std::unique_ptr<LayoutBook> m_layouts;
  std::unique_ptr<ChildLoader> m_loader;
  std::unique_ptr<MessagePrompts> m_prompts;
  std::unique_ptr<ProgramStarter> m_starter;
  std::unique_ptr<suite::SystemWaitClock> m_clock;
  std::unique_ptr<suite::WindowMessenger> m_messenger;
  std::unique_ptr<suite::WindowEndpoint> m_endpoint;
  std::unique_ptr<CStowmarkDoc> m_doc;
  std::unique_ptr<ArchiveLauncher> m_launcher;
  std::unique_ptr<CLoadIconThread> m_thumbnails;
  std::unique_ptr<MainFrame> m_frame;
  std::unique_ptr<DocumentObserver> m_casebookFollower;
  bool m_documentEnded = false;
};

}  // namespace tolmar::archive::ui
