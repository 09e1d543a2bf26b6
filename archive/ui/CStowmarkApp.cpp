/*
 * Builds and tears down the archive manager's object graph for the suite's start-up and shut-down
 * steps. ProcessCommandLine opens the database and creates, in dependency order, the reader,
 * layouts, child loader, launcher, document, thumbnail thread, main window and bus endpoint, then
 * builds the tree. Several objects hold references into others, so Shutdown releases them in
 * roughly the reverse order. DocumentEnds is guarded by a flag, so it runs once whether the
 * window's close handler or Shutdown reaches it first.
 */
#include "archive/ui/CStowmarkApp.h"

#include <pwd.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDBusConnection>
#include <QMessageBox>

#include "archive/browser/ArchiveReader.h"
#include "archive/browser/CLoadIconThread.h"
#include "archive/browser/CStowmarkDoc.h"
#include "archive/browser/ChildLoader.h"
#include "archive/browser/ColumnLayout.h"
#include "archive/browser/PatientDetails.h"
#include "archive/launch/ArchiveLauncher.h"
#include "archive/ui/MainFrame.h"
#include "archive/ui/MessagePrompts.h"
#include "archive/ui/UiText.h"
#include "database/DbConnection.h"
#include "suite/GeneralValues.h"
#include "suite/RelayhouseConnection.h"
#include "suite/WaitClock.h"
#include "suite/WindowMessenger.h"

namespace tolmar::archive::ui {
namespace {

// Tries USER, then LOGNAME, then the password entry of the effective user id; the result is empty
// when all three fail.
QString CurrentUser() {
  QString user = qEnvironmentVariable("USER");
  if (user.isEmpty()) user = qEnvironmentVariable("LOGNAME");
  if (user.isEmpty()) {
    if (const passwd* entry = getpwuid(geteuid())) user = QString::fromLocal8Bit(entry->pw_name);
  }
  return user;
}

// Tells the case-history viewer about every study the user selects.
class CasebookFollower : public DocumentObserver {
 public:
  explicit CasebookFollower(ArchiveLauncher& launcher) : m_launcher(launcher) {}
  void OnUpdate(UpdateHint hint, ArchiveNode* node) override {
    // Only a change of the current node that lands on a study is passed on; other hints and levels
    // are ignored.
    if (hint == UpdateHint::CurrentNodeChanged && node && node->Level() == NodeLevel::Study) {
      m_launcher.CasebookStudyChanged(*node);
    }
  }

 private:
  ArchiveLauncher& m_launcher;
};

}  // namespace

CStowmarkApp::CStowmarkApp(QString programFolder, QString moduleName, QString connect)
    : m_suite(suite::SuiteProgram::Stowmark, programFolder, std::move(moduleName)),
      m_programFolder(std::move(programFolder)),
      m_connect(std::move(connect)) {}

CStowmarkApp::~CStowmarkApp() { Shutdown(); }

// The suite drives the StartupSteps overrides below through this object.
bool CStowmarkApp::Start(const QStringList& arguments) { return m_suite.Startup(*this, arguments); }

void CStowmarkApp::RegisterAppId() {
  // The program serves no automation object; its identity is its name.
  QCoreApplication::setApplicationName(QStringLiteral("Stowmark"));
  QGuiApplication::setDesktopFileName(QStringLiteral("Stowmark"));
}

void CStowmarkApp::ReadSettings(suite::ProfileStore& profile) {
  m_settings = suite::ArchiveSettings::Read(profile);
  // The thumbnail strip is wanted unless the user turned it off.
  m_thumbnailsWanted =
      profile.GetProfileInt(QStringLiteral("Settings"), QStringLiteral("ShowMiniImages"), 1) != 0;
}

bool CStowmarkApp::ProcessCommandLine(const QStringList&) {
  m_prompts = std::make_unique<MessagePrompts>();
  m_database = std::make_unique<db::DbConnection>();
  // Stays null when the database fails, and the reader, layouts and details saver all work from
  // this pointer.
  db::DbConnection* database = nullptr;
  if (m_database->Open(m_connect)) {
    database = m_database.get();
  } else {
    // The window still opens: the user sees the message and an empty tree.
    ShowMessage(UiText::kDatabaseFailed,
                Format(UiText::kDatabaseFailed, {m_database->LastError()}));
  }
  m_reader = std::make_unique<ArchiveReader>(database, m_programFolder);
  m_layouts = std::make_unique<LayoutBook>(m_programFolder, database);
  if (database) {
    // With a database, children load on a worker thread that opens its own connection and hands
    // results to m_receiver; without one, they load inline through the reader.
    m_loader = std::make_unique<ThreadedChildLoader>(m_connect, m_programFolder, &m_receiver);
  } else {
    m_loader = std::make_unique<InlineChildLoader>(*m_reader);
  }
  // A starter set earlier through UseProgramStarter is kept.
  if (!m_starter) m_starter = std::make_unique<DetachedProgramStarter>();
  m_clock = std::make_unique<suite::SystemWaitClock>();
  // Both the messenger and the window endpoint exist only when a session bus is connected; the
  // messenger is passed on as a possibly null pointer.
  const bool bus = QDBusConnection::sessionBus().isConnected();
  if (bus) m_messenger = std::make_unique<suite::WindowMessenger>();
  LaunchSettings settings = LaunchSettings::Read(m_programFolder, m_suite.Config());
  settings.windowTitle = suite::SiblingWindowTitle(suite::SiblingProgram::Stowmark);
  ArchiveLauncher::Services services{
      *m_prompts, *m_starter,          suite::CreateRelayhouseConnection,
      *m_clock,   CreateBusAutomation, m_messenger.get()};
  m_launcher = std::make_unique<ArchiveLauncher>(*m_reader, settings, m_suite.Strings(), services);
  m_doc = std::make_unique<CStowmarkDoc>(*m_reader, *m_loader, *m_layouts, m_suite.Strings(),
                                         *m_prompts);
  m_doc->SetDeviceQuery([this](ArchiveNode& device) {
    // The busy scope lasts for the whole device query.
    BusyScope busy;
    return m_launcher->QueryDevice(device);
  });
  m_doc->SetDetailsSaver([this, database](ArchiveNode& entry) {
    QString error;
    // Without a database the save is not attempted, and the message is shown with an empty error
    // text.
    if (database && SavePatientDetails(*database, entry, error)) return true;
    m_prompts->ShowMessage(UiText::kLoadFailed, Format(UiText::kLoadFailed, {error}));
    return false;
  });
  // The loader thread is created only when wanted; it is started later, in StartThumbnailThread.
  if (m_thumbnailsWanted) {
    ThumbnailLoader loader = MakeThumbnailLoader(m_programFolder, m_connect);
    m_thumbnails = std::make_unique<CLoadIconThread>(
        &m_receiver,
        [this](uint64_t serial, const QImage& image) { m_doc->ThumbnailLoaded(serial, image); },
        loader.load, loader.threadEnd);
  }

  MainFrame::Parts parts{*m_doc,       *m_launcher, *m_prompts,         m_suite.Profile(),
                         m_settings,   database,    m_thumbnails.get(), m_thumbnailsWanted,
                         CurrentUser()};
  m_frame = std::make_unique<MainFrame>(parts);
  m_frame->SetCloseCheck([this] { return MayClose(); });
  // Closing the window runs the suite's close step first, then ends the document.
  m_frame->SetCloseHandler([this] {
    m_suite.CloseMainWindow(*this);
    DocumentEnds();
  });

  // Other programs find this window by its title and send it commands.
  if (bus) {
    m_endpoint = std::make_unique<suite::WindowEndpoint>();
    MainFrame* frame = m_frame.get();
    m_endpoint->SetCommandHandler([frame](int command) { frame->RunCommand(command); });
    m_endpoint->SetActivateHandler([frame] {
      if (frame->isMinimized()) frame->showNormal();
      frame->raise();
      frame->activateWindow();
    });
    m_endpoint->Claim(suite::SiblingWindowTitle(suite::SiblingProgram::Stowmark));
  }
  // The case-history viewer, when the installation names it.
  const int casebook =
      suite::ReadSharedInt(QStringLiteral("Casebook"), QStringLiteral("StowmarkId"), 0);
  // A casebook id of 0 means none; the follower is added only when attaching succeeds.
  if (casebook != 0 && m_launcher->AttachCasebook(casebook)) {
    m_casebookFollower = std::make_unique<CasebookFollower>(*m_launcher);
    m_doc->AddObserver(m_casebookFollower.get());
  }
  // The tree is built last, after every observer is registered, so they see its first changes.
  m_doc->BuildTree();
  return true;
}

void CStowmarkApp::StartThumbnailThread() {
  if (m_thumbnails) m_thumbnails->Start();
}

void CStowmarkApp::ShowMainWindow(suite::MainWindowShow) {
  if (m_frame) m_frame->showNormal();
}

void CStowmarkApp::ShowMessage(int, const QString& text) {
  // The message id is ignored; every message appears as the same warning box.
  QMessageBox box(QMessageBox::Warning, Text(57344), text, QMessageBox::Ok);
  box.button(QMessageBox::Ok)->setText(Text(UiText::kOk));
  box.exec();
}

void CStowmarkApp::StopTimers() {
  if (m_frame) m_frame->StopTimers();
}

bool CStowmarkApp::IsMinimised() const { return m_frame && m_frame->isMinimized(); }

suite::ScreenRect CStowmarkApp::MainWindowRect() const {
  if (!m_frame) return {};
  const QRect rect = m_frame->geometry();
  // Converts width and height into an exclusive right and bottom edge, e.g. left 10 with width 100
  // gives right 110.
  return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

void CStowmarkApp::SaveSettings(suite::ProfileStore&) {
  if (m_frame) m_frame->SaveSettings();
}

bool CStowmarkApp::MayClose() {
  // The user name is passed as local 8-bit bytes.
  const QByteArray user = CurrentUser().toLocal8Bit();
  return m_suite.MayCloseDocument(0, user);
}

void CStowmarkApp::DocumentEnds() {
  // Reached from both the close handler and Shutdown; the flag makes the second call return at
  // once.
  if (m_documentEnded) return;
  m_documentEnded = true;
  if (m_thumbnails) {
    m_thumbnails->Clear();
    m_thumbnails->Stop();
  }
  if (m_launcher) m_launcher->DetachCasebook();
}

void CStowmarkApp::Shutdown() {
  DocumentEnds();
  if (m_endpoint) m_endpoint->Release();
  // The frame goes before the document, because its destructor removes itself from the document's
  // observers.
  m_frame.reset();
  // The follower is unregistered before it is destroyed, so the document keeps no dangling
  // observer.
  if (m_casebookFollower && m_doc) m_doc->RemoveObserver(m_casebookFollower.get());
  m_casebookFollower.reset();
  // The thumbnail thread goes before the document, because its callback calls into the document.
  m_thumbnails.reset();
  // The document lets go of the loader, then the loader's thread ends.
  m_doc.reset();
  m_loader.reset();
  m_launcher.reset();
  m_endpoint.reset();
  m_suite.Shutdown();
}

}  // namespace tolmar::archive::ui
