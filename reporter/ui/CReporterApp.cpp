/*
 * Starts and stops the report writer. It opens the report named on the command line, builds the
 * page, frame and command objects around it, and tears them down in reverse order. Both database
 * connections open lazily on first use and reach the format source, term lists, commands and
 * dictionaries through callbacks. OpenReport must succeed before AttachFrame or ShowMainWindow can
 * act, since both use the document, page and frame it creates. A timing mode switched on by an
 * environment variable reports the time to first paint and then quits.
 */
#include "reporter/ui/CReporterApp.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "database/DbConnection.h"
#include "reporter/audio/QtAudioDevices.h"
#include "reporter/dictation/DictationCommands.h"
#include "reporter/document/CReporterDoc.h"
#include "reporter/document/CurrentUser.h"
#include "reporter/document/ReportCommands.h"
#include "reporter/document/ReportOpening.h"
#include "reporter/format/FormatLexer.h"
#include "reporter/format/FormatSource.h"
#include "reporter/page/CReportPage.h"
#include "reporter/page/PictureFiles.h"
#include "reporter/templates/CTableGenerTerm.h"
#include "reporter/templates/TermTables.h"
#include "reporter/ui/MainFrame.h"
#include "reporter/ui/PageWidget.h"
#include "reporter/ui/ReportDictionaries.h"
#include "reporter/ui/UiPrompts.h"
#include "suite/CommandLine.h"
#include "suite/GeneralValues.h"
#include "suite/OutsideLibraries.h"
#include "suite/TempFiles.h"
#include "suite/WindowMessenger.h"

namespace tolmar::reporter {
namespace {

// One clock and one launch lead per process, created on first use.
QElapsedTimer& Clock() {
  static QElapsedTimer clock;
  return clock;
}

qint64& LaunchLeadMs() {
  static qint64 lead = 0;
  return lead;
}

// Only the variable's presence counts here; its value matters only in StartReporterClock.
bool TimingEnabled() { return std::getenv("TOLMAR_REPORTER_TIMING") != nullptr; }

}  // namespace

void StartReporterClock() {
  Clock().start();
  const char* value = std::getenv("TOLMAR_REPORTER_TIMING");
  if (!value) return;
  // Parsed as decimal nanoseconds; text that is not a number gives 0, which falls below the switch
  // threshold.
  const long long launchNs = std::strtoll(value, nullptr, 10);
  if (launchNs < 1'000'000'000'000'000'000LL) return;  // a plain switch
  // The stamp is converted to milliseconds and subtracted from now. A launch 250 ms before this
  // call gives a lead of 250, which is later added to the first-paint time; a stamp in the future
  // gives a negative lead, which is dropped.
  const qint64 lead = QDateTime::currentMSecsSinceEpoch() - launchNs / 1'000'000;
  if (lead >= 0) LaunchLeadMs() = lead;
}

CReporterApp::CReporterApp(QString programFolder, QString moduleName)
    : m_suite(suite::SuiteProgram::Reporter, programFolder, std::move(moduleName)),
      m_programFolder(std::move(programFolder)) {}

CReporterApp::~CReporterApp() { Shutdown(); }

bool CReporterApp::Start(const QStringList& arguments) { return m_suite.Startup(*this, arguments); }

// Objects go in roughly the reverse of their build order. The endpoint goes first, so no outside
// command reaches the frame or commands while they are being dismantled, and the document goes
// last, since the page, frame and commands hold references to it. Resetting an empty pointer does
// nothing, so this also runs after a failed start.
void CReporterApp::Shutdown() {
  m_endpoint.reset();
  m_dictionaries.reset();
  m_commands.reset();
  // The frame drops its pointer to the dictation before that object is destroyed.
  if (m_frame) m_frame->SetDictation(nullptr);
  m_dictation.reset();  // its threads end before the page and report they report to
  m_frame.reset();
  m_page.reset();
  m_document.reset();
  m_suite.Shutdown();
}

void CReporterApp::ReadSettings(suite::ProfileStore& profile) {
  m_printOptions.defaultValue =
      profile.GetProfileString(QStringLiteral("Settings"), QStringLiteral("DefaultValue"), {});
  m_backgroundFile =
      profile.GetProfileString(QStringLiteral("Desktop"), QStringLiteral("Default"), {});
}

db::DbConnection* CReporterApp::Database() {
  // Only one attempt is made: a failed open leaves m_database null, and every later call returns
  // null without retrying.
  if (!m_databaseTried) {
    m_databaseTried = true;
    auto database = std::make_unique<db::DbConnection>();
    if (database->Open()) m_database = std::move(database);
  }
  return m_database.get();
}

db::DbConnection* CReporterApp::TermDatabase() {
  if (!m_termDatabaseTried) {
    m_termDatabaseTried = true;
    auto database = std::make_unique<db::DbConnection>();
    // The term tables' connection follows the same once-only rule and opens with CTableGenerTerm's
    // connect string.
    if (database->Open(QString::fromLatin1(CTableGenerTerm::kConnect))) m_termDatabase = std::move(database);
  }
  return m_termDatabase.get();
}

void CReporterApp::ShowMessage(int /*messageId*/, const QString& text) {
  // The message id is not used; before the frame exists the box has no parent.
  QMessageBox::information(m_frame.get(), QApplication::applicationDisplayName(), text);
}

bool CReporterApp::ProcessCommandLine(const QStringList& arguments) {
  // The first argument left after removing the init switch names the start file; any others are
  // ignored.
  const QStringList rest = suite::WithoutInitSwitch(arguments);
  const QString startFile = rest.isEmpty() ? QString() : rest.first();
  // Without a report start file there is no report to write.
  if (startFile.isEmpty()) {
    ShowMessage(417, m_suite.Strings().Text(417));
    return false;
  }
  return OpenReport(startFile);
}

bool CReporterApp::OpenReport(const QString& startFile) {
  std::vector<uint8_t> bytes;
  // The start file is this program's from now on: read whole, then deleted.
  if (!suite::TakeStartFile(startFile, bytes)) return false;
  // Null when the connection could not be opened; ReadCurrentUser and StudyDeviceName receive it
  // as it is.
  db::DbConnection* database = Database();
  const CurrentUser user = ReadCurrentUser(database);
  m_document = std::make_unique<CReporterDoc>(user.user);
  if (!m_document->SetUpFromStartFile(bytes)) return false;
  m_document->SetStation(StudyDeviceName(database, m_document->Study().GetInteger(2)));

  // The format source reaches the same once-opened connection through a callback.
  const FormatSource source(m_programFolder, [this] { return Database(); });
  const FormatLoad load = LoadDocumentFormat(*m_document, source, database);
  // Any outcome other than Loaded stops the start, and the message reports the format id and the
  // cache path.
  if (load.outcome != FormatLoad::Outcome::Loaded) {
    ShowMessage(Message::kFormatMissing,
                m_suite.Strings().Format(Message::kFormatMissing,
                                         {QString::number(load.formatId), load.cachePath}));
    return false;
  }
  m_regTab = std::make_unique<suite::RegTabLibrary>(m_programFolder);
  m_barCodes = std::make_unique<suite::BarCodeLibrary>(m_programFolder);
  m_trigger = std::make_unique<suite::TriggerLibrary>(m_programFolder);
  m_pictures = std::make_unique<PictureFiles>();
  // The term tables the report's lists are filled from; without "Pacs" the lists stay empty.
  m_termTables = std::make_unique<TermTables>();
  // Load's result is not checked: if it fails the table list stays empty, and every column then
  // gets an empty list.
  if (db::DbConnection* terms = TermDatabase()) m_termTables->Load(*terms);
  m_termLists = std::make_unique<TermTableLists>(*m_termTables, [this] { return TermDatabase(); });
  const PageEnvironment environment{m_programFolder, m_pictures.get(), m_barCodes.get(), m_termLists.get()};
  m_page = std::make_unique<CReportPage>(environment);
  if (!m_page->Build(m_document->FormatText(), m_document.get())) {
    // With no recorded problem a default one is used, and a negative offset is clamped to 0 before
    // it becomes the line and column in the message.
    const FormatProblem problem =
        m_page->Problems().empty() ? FormatProblem{} : m_page->Problems().back();
    const TextPosition at =
        PositionOf(m_document->FormatText(), std::max<qsizetype>(problem.offset, 0));
    ShowMessage(Message::kFormatUnbalanced,
                m_suite.Strings().Format(Message::kFormatUnbalanced,
                                         {QString::number(load.formatId), QString::number(at.line),
                                          QString::number(at.column)}));
    return false;
  }
  m_frame = std::make_unique<MainFrame>(*m_document, *m_page, environment, m_suite.Strings());
  AttachFrame();
  return true;
}

void CReporterApp::AttachFrame() {
  const QString title = suite::SiblingWindowTitle(suite::SiblingProgram::Reporter);
  const QString patient = m_document->GetColumn(4).trimmed();
  // With column 4 empty the title is just the sibling title; otherwise " - " and the trimmed text
  // follow it.
  m_frame->setWindowTitle(patient.isEmpty() ? title : title + QStringLiteral(" - ") + patient);
  m_frame->SetPrintOptions(m_printOptions);
  if (!m_backgroundFile.isEmpty()) {
    const QImage background(m_backgroundFile);
    // A file that does not load as an image is ignored.
    if (!background.isNull()) m_frame->SetBackground(background);
  }
  m_prompts = std::make_unique<UiPrompts>(m_frame.get());
  CommandServices services;
  services.database = [this] { return Database(); };
  services.automation = &CreateBusObject;
  services.placeBehind = [title](const QString& archiveTitle) {
    return suite::WindowMessenger().PlaceBehind(archiveTitle, title);
  };
  services.clipboardImage = [] { return QApplication::clipboard()->image(); };
  services.regTab = m_regTab.get();
  services.trigger = m_trigger.get();
  services.profile = &m_suite.Profile();
  services.pictures = m_pictures.get();
  // The audio devices are created once and kept across calls.
  if (!m_audio) m_audio = std::make_shared<QtAudioDevices>();
  m_dictation = std::make_unique<DictationCommands>(
      *m_document, *m_page, m_pictures.get(), m_audio, DictationOptions{},
      [this](const QString& text) { m_prompts->ShowMessage(0, text); },
      [this] {
        // Guards the status callback once the frame is gone; while m_dictation is null the state
        // counts as Idle and the status line is cleared.
        if (!m_frame) return;
        m_frame->RefreshCommands();
        const Dictation::State state = m_dictation ? m_dictation->Engine().GetState() : Dictation::State::Idle;
        if (state == Dictation::State::Recording) m_prompts->ShowStatus(m_suite.Strings().Text(467));
        if (state == Dictation::State::Playing) m_prompts->ShowStatus(m_suite.Strings().Text(468));
        if (state == Dictation::State::Idle) m_prompts->ShowStatus(QString());
      });
  // The services must hold the dictation and the window id before they are moved into
  // ReportCommands.
  services.dictation = m_dictation.get();
  m_frame->SetDictation(m_dictation.get());
  // winId() makes the frame a native window so its handle can be passed to the commands.
  services.mainWindow = static_cast<intptr_t>(m_frame->winId());
  services.stowmarkTitle = suite::SiblingWindowTitle(suite::SiblingProgram::Stowmark);
  services.appType = suite::AppType();
  m_commands = std::make_unique<ReportCommands>(*m_document, *m_page, *m_prompts, m_suite.Strings(),
                                                std::move(services));
  m_frame->SetCommands(m_commands.get());

  DictionaryContext dictionaries;
  dictionaries.database = [this] { return Database(); };
  dictionaries.pacs = [this] { return TermDatabase(); };
  dictionaries.document = m_document.get();
  dictionaries.page = m_page.get();
  dictionaries.pageWidget = &m_frame->Page();
  dictionaries.profile = &m_suite.Profile();
  dictionaries.strings = &m_suite.Strings();
  dictionaries.prompts = m_prompts.get();
  dictionaries.termTables = m_termTables.get();
  dictionaries.programFolder = m_programFolder;
  m_dictionaries = std::make_unique<ReportDictionaries>(std::move(dictionaries), *m_frame);

  // The viewer finds this window by its title and sends 32788 after putting
  // its picture on the clipboard.
  m_endpoint = std::make_unique<suite::WindowEndpoint>();
  m_endpoint->SetCommandHandler([this](int command) {
    // The viewer's paste command goes straight to the commands, followed by a refresh; every other
    // command runs as if it had been chosen in the frame.
    if (command == Command::kPasteImage) {
      m_commands->TakeViewerImage();
      m_frame->RefreshCommands();
    } else {
      m_frame->RunCommand(command);
    }
  });
  m_endpoint->SetActivateHandler([this] {
    m_frame->showNormal();
    m_frame->raise();
    m_frame->activateWindow();
  });
  m_endpoint->SetPlaceBehindHandler([this](const QString&) {
    // A minimized frame is restored first so that lowering it takes effect.
    if (m_frame->isMinimized()) m_frame->showNormal();
    m_frame->lower();
  });
  // The title is claimed only after all three handlers are set, so the first message that arrives
  // finds them in place.
  m_endpoint->Claim(title);

  if (TimingEnabled()) {
    // A timing run must not stop at a close prompt.
    m_frame->SetCloseWithoutAsking(true);
    QObject::connect(m_frame.get(), &MainFrame::FirstPainted, m_frame.get(), [] {
      std::fprintf(stderr, "first-paint-ms %lld\n",
                   static_cast<long long>(Clock().elapsed() + LaunchLeadMs()));
      // Quitting is posted to the event loop instead of happening inside the paint signal's
      // handler.
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
  }
}

void CReporterApp::ShowMainWindow(suite::MainWindowShow /*show*/) {
  if (!m_frame) return;
  m_frame->show();
  // For a locked report, the status line names the user with message kReadOnlyUser.
  if (m_document->IsLocked()) {
    m_prompts->ShowStatus(
        m_suite.Strings().Format(Message::kReadOnlyUser, {m_document->User().name}));
  }
}

}  // namespace tolmar::reporter
