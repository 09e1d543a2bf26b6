/*
 * Drives the viewer program's lifetime around a suite object. Start passes this object and the
 * arguments to the suite's startup. ProcessCommandLine creates the document, the
 * presentation-state plumbing and the main frame; AttachFrameServices then adds the history bar,
 * the document commands and bus automation to that frame. Database opens the database connection
 * on first use, at most once, and the history bar and document commands share it. Shutdown
 * releases these objects in roughly the reverse order and is also run by the destructor.
 */
#include "viewer/ui/CPictoriumApp.h"

#include <QApplication>
#include <QDBusConnection>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

#include "annotation/DrawObjList.h"
#include "annotation/GSPSSObject.h"
#include "database/DbConnection.h"
#include "suite/CommandLine.h"
#include "suite/OutsideLibraries.h"
#include "viewer/DisplayProfile.h"
#include "viewer/ViewerAutomation.h"
#include "viewer/ui/DocumentMenu.h"
#include "viewer/ui/HistoryBarWidget.h"
#include "viewer/ui/MainFrame.h"
#include "viewer/ui/OutputCommands.h"

namespace tolmar::viewer {
namespace {

// Presentation states waiting for their image are offered every newly loaded cell.
class PresentationStateOffers : public DocumentObserver {
 public:
  // Registered on construction and removed on destruction, so this object must go before the
  // document does.
  explicit PresentationStateOffers(CPictoriumDoc& doc) : m_doc(doc) { m_doc.AddObserver(this); }
  ~PresentationStateOffers() override { m_doc.RemoveObserver(this); }
  void OnDocumentUpdate(UpdateHint hint, int cellIndex) override {
    // Ignores every other hint and any index outside the document's cells.
    if (hint != UpdateHint::CellLoaded || cellIndex < 0 || cellIndex >= m_doc.CellCount()) return;
    DisplayCell& cell = m_doc.Cell(cellIndex);
    for (int i = 0; i < cell.ImageCount(); ++i)
      PendingPresentationStates::Program().OfferTo(cell.Image(i));
  }

 private:
  CPictoriumDoc& m_doc;
};

void ApplyPresentationState(CPictoriumDoc& doc, const DicomDataSet& dataSet) {
  auto state = std::make_unique<CGSPSSObject>();
  // A data set that does not load as a presentation state is dropped. Otherwise the state is
  // offered to every image now in the document; cells loaded later get it through
  // PresentationStateOffers.
  if (!state->LoadFromDataSet(dataSet)) return;
  std::vector<DicomImage*> images;
  for (auto& cell : doc.Cells()) {
    for (int i = 0; i < cell->ImageCount(); ++i) images.push_back(&cell->Image(i));
  }
  PendingPresentationStates::Program().Offer(std::move(state), images);
}

// What the callers of "TolmarPacs.Pictorium" get from this viewer.
class FrameAutomation : public ViewerAutomationHandler {
 public:
  FrameAutomation(MainFrame& frame, std::function<void(const QString&)> setPatient)
      : m_frame(frame), m_setPatient(std::move(setPatient)) {}
  // Only the study UID is passed on; the first argument is ignored.
  void SetPatient(const QString&, const QString& studyUid) override { m_setPatient(studyUid); }
  void LoadImages(const QString& folderText, const QString& level,
                  const QString& objectText) override {
    m_frame.RequestLoad(folderText, level, objectText);
  }
  void ShowWindow() override {
    // A minimized frame is restored first, so the later show, raise and activate act on a visible
    // window.
    if (m_frame.isMinimized()) m_frame.showNormal();
    m_frame.show();
    m_frame.raise();
    m_frame.activateWindow();
  }

 private:
  MainFrame& m_frame;
  std::function<void(const QString&)> m_setPatient;
};

}  // namespace

CPictoriumApp::CPictoriumApp(QString programFolder, QString moduleName)
    : m_suite(suite::SuiteProgram::Pictorium, programFolder, std::move(moduleName)),
      m_installFolder(std::move(programFolder)) {}

CPictoriumApp::~CPictoriumApp() { Shutdown(); }

bool CPictoriumApp::Start(const QStringList& arguments) {
  if (!m_suite.Startup(*this, arguments)) return false;
  return true;
}

void CPictoriumApp::ReadSettings(suite::ProfileStore& profile) {
  m_viewSettings = ViewSettings::Read(profile);
  m_imageSettings = ReadImageSettings(profile);
  // m_settingsRead lets Shutdown write exit settings only when they were read.
  SetDisplaySettings(ReadDisplaySettings(profile, m_installFolder));
  m_settingsRead = true;
  SetMeasureStyle(ReadMeasureStyle(profile));
}

bool CPictoriumApp::ProcessCommandLine(const QStringList& arguments) {
  // CONFIG.INI has been read by now unless "/Init" was given.
  if (m_suite.ConfigRead()) {
    // Without a read configuration, the program folder and hospital name keep their previous
    // values.
    m_programFolder = m_installFolder;
    m_hospitalName = m_suite.Config().hospitalName;
  }
  // The SOP class table lives in the program folder whatever "/Init" says.
  m_doc = std::make_unique<CPictoriumDoc>(m_installFolder, &m_suite.Profile());
  m_doc->SetImageSettings(m_imageSettings);
  InstallDrawObjects();
  CPictoriumDoc* doc = m_doc.get();
  m_doc->SetPresentationStateHook(
      [doc](const DicomDataSet& state) { ApplyPresentationState(*doc, state); });
  m_stateOffers = std::make_unique<PresentationStateOffers>(*m_doc);
  m_frame =
      std::make_unique<MainFrame>(*m_doc, m_viewSettings, &m_suite.Profile(), m_suite.Strings());
  AttachFrameServices(HasAutomationSwitch(arguments));
  // The automation switch is read from the full arguments, then both switches are stripped. Only
  // the first remaining path is opened; with none, a new document is made.
  const QStringList paths = suite::WithoutInitSwitch(WithoutAutomationSwitch(arguments));
  if (paths.isEmpty()) return m_doc->NewDocument();
  return m_doc->OpenDocument(paths.first());
}

void CPictoriumApp::AttachFrameServices(bool startedForLoad) {
  // Started by the bus for a caller's load: a failed load ends this viewer.
  m_frame->SetStartedForLoad(startedForLoad);
  if (startedForLoad) {
    // A viewer the bus started goes with its bus rather than outlive the session.
    auto* busWatch = new QTimer(m_frame.get());
    QObject::connect(busWatch, &QTimer::timeout, busWatch, [] {
      if (!QDBusConnection::sessionBus().isConnected()) QApplication::quit();
    });
    busWatch->start(1000);
  }
  m_regTab = std::make_unique<suite::RegTabLibrary>(m_installFolder);
  m_frame->Output().SetInstallation(m_programFolder, m_hospitalName);

  MainFrame* frame = m_frame.get();
  const HistoryBarSettings historySettings = HistoryBarSettings::Read(m_suite.Profile());
  m_history = new HistoryBarWidget(
      m_suite.Strings(), historySettings,
      [frame](const QString& folderText, const QString& kind, const QString& objectText) {
        // History rows load through the same RequestLoad as the automation's LoadImages.
        frame->RequestLoad(folderText, kind, objectText);
      },
      MakeBusAutomation(), frame);
  frame->addDockWidget(Qt::LeftDockWidgetArea, m_history);
  frame->AddBarToggle(m_history->toggleViewAction());
  m_history->setVisible(historySettings.visible);
  // The database is read only for a bar the user sees, so a hidden bar never
  // costs the start or a load a database round trip.
  QObject::connect(m_history, &QDockWidget::visibilityChanged, m_history, [this](bool visible) {
    // A bar that becomes visible with stale rows is refilled at that moment.
    if (visible && m_historyStale) FillHistory();
  });
  // The study block is known once the command line has been processed.
  QTimer::singleShot(0, m_history, [this] {
    SetHistoryPatient(
        HistoryPatient::FromStudyBlock(m_doc->StudyBlock().data(), m_doc->StudyBlock().size()));
  });

  // Passing a callable keeps the connection unopened until someone first needs it.
  frame->SetDatabase([this] { return Database(); });
  // The menu of the menu bar's first action is taken as the file menu; an empty menu bar adds no
  // document commands.
  if (QMenu* fileMenu = frame->menuBar()->actions().isEmpty()
                            ? nullptr
                            : frame->menuBar()->actions().first()->menu()) {
    AddDocumentCommands(
        *fileMenu, *frame,
        {&m_suite.Strings(), &m_suite.Profile(), m_regTab.get(), [this] { return Database(); }});
  }

  m_automationHandler = std::make_unique<FrameAutomation>(*frame, [this](const QString& uid) {
    HistoryPatient patient;
    patient.studyUid = uid;
    // A blank or whitespace UID leaves the history patient as it was.
    if (!uid.trimmed().isEmpty()) SetHistoryPatient(patient);
  });
  m_automation = std::make_unique<ViewerAutomation>(*m_automationHandler);
  // A second viewer finds the name taken; the first one keeps answering.
  m_automation->Register();
}

db::DbConnection* CPictoriumApp::Database() {
  if (!m_databaseTried) {
    // Marked before opening, so a failed open is not retried and every later call returns null.
    m_databaseTried = true;
    auto database = std::make_unique<db::DbConnection>();
    if (database->Open()) m_database = std::move(database);
  }
  return m_database.get();
}

void CPictoriumApp::SetHistoryPatient(const HistoryPatient& patient) {
  m_historyPatient = patient;
  m_historyStale = true;
  // A hidden bar is only marked stale and filled when it is next shown.
  if (m_history && m_history->isVisible()) FillHistory();
}

void CPictoriumApp::FillHistory() {
  if (!m_history) return;
  m_historyStale = false;
  const HistoryPatient& patient = m_historyPatient;
  HistoryBar& bar = m_history->Bar();
  std::vector<HistoryEntry> entries;
  std::map<int32_t, QString> folders;
  // An empty patient never touches the database and just clears the bar.
  db::DbConnection* database = patient.IsEmpty() ? nullptr : Database();
  if (database && ReadPatientHistory(*database, patient, entries, folders)) {
    bar.SetRows(std::move(entries), std::move(folders));
    // A study key of 0 marks no row as loaded.
    if (m_doc && m_doc->StudyKey() != 0) bar.MarkLoaded(QString::number(m_doc->StudyKey()));
  } else {
    bar.Clear();
  }
  m_history->ShowRows();
}

void CPictoriumApp::ShowMainWindow(suite::MainWindowShow) {
  if (!m_frame) return;
  // Without a saved placement the window opens at 1024 x 768.
  if (!m_frame->RestorePlacement()) m_frame->resize(1024, 768);
  m_frame->showNormal();
  m_frame->activateWindow();
}

void CPictoriumApp::ShowMessage(int, const QString& text) {
  QMessageBox::critical(nullptr, QString(), text);
}

void CPictoriumApp::Shutdown() {
  // Frame (window rectangle, layout), then the document (selection mode,
  // loaders, cells), then the language file.
  m_automation.reset();
  m_automationHandler.reset();
  // The history widget is a child of the frame and is deleted with it, so the pointer is cleared
  // first.
  m_history = nullptr;
  if (m_frame) {
    m_frame->close();
    m_frame.reset();
  }
  // Its destructor removes it from the document's observers, so it must go before the document.
  m_stateOffers.reset();
  m_doc.reset();
  if (m_settingsRead) {
    WriteExitSettings(m_suite.Profile(), CurrentDisplaySettings(), MeasureStyle());
    m_settingsRead = false;
  }
  m_suite.Shutdown();
}

}  // namespace tolmar::viewer
