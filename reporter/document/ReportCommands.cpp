/*
 * Turns command ids into actions on the document, the page and outside programs. IsEnabled decides
 * whether a command is available, and Run checks it again before dispatching, so a disabled
 * command never runs. Most commands first call CommitPage, which asks the views to move page edits
 * into the document. Saving goes through StoreReport and shows the outcome through the prompts.
 * The viewer and the capture component are reached through the automation factory, and the capture
 * handle stays in m_capture across commands until QueryClose closes and releases it.
 */
#include "reporter/document/ReportCommands.h"

#include <QFile>

#include "database/DbConnection.h"
#include "reporter/dictation/DictationCommands.h"
#include "reporter/document/CReporterDoc.h"
#include "reporter/format/AtomicFileWrite.h"
#include "reporter/page/CReportPage.h"
#include "reporter/page/PictureFiles.h"
#include "reporter/page/ReportImageBox.h"
#include "suite/OutsideLibraries.h"
#include "suite/PatientHandOverFile.h"
#include "suite/ProfileStore.h"
#include "suite/StringTable.h"
#include "suite/TempFiles.h"

namespace tolmar::reporter {
namespace {

constexpr int kCaptureDeviceType = 17;

// Methods of the capture component this program calls.
namespace Capture {
constexpr int kInitialise = 1;  // (image format, image path, file prefix)
constexpr int kSetPatient = 2;  // (station text, study UID, patient name)
constexpr int kClose = 4;       // (0)
constexpr int kStartGrab = 5;
constexpr int kStopGrab = 6;  // (out: the file of the picture grabbed)
constexpr int kShowWindow = 10;  // (shown)
}  // namespace Capture

}  // namespace

const char* const ReportCommands::kViewerObject = "TolmarPacs.Pictorium";
const char* const ReportCommands::kCaptureObject = "TolmarPacs.Capturon";

ReportCommands::ReportCommands(CReporterDoc& document, CReportPage& page, ReporterPrompts& prompts,
                               const suite::StringTable& strings, CommandServices services)
    : m_document(document),
      m_page(page),
      m_prompts(prompts),
      m_strings(strings),
      m_services(std::move(services)) {}

ReportCommands::~ReportCommands() = default;

QString ReportCommands::Text(int id, const QStringList& arguments) const {
  // With arguments, the string is formatted with them; otherwise the plain text is used.
  return arguments.isEmpty() ? m_strings.Text(id) : m_strings.Format(id, arguments);
}

void ReportCommands::CommitPage() { m_document.UpdateAllViews(UpdateHint::PageToDocument); }

bool ReportCommands::IsEnabled(int command) const {
  // Dictation commands are decided entirely by the dictation service, and are disabled when there
  // is none.
  if (DictationCommands::Handles(command)) return m_services.dictation && m_services.dictation->IsEnabled(command);
  const bool locked = m_document.IsLocked();
  switch (command) {
    // Page edits not yet committed also enable saving.
    case Command::kSave: return !locked && (m_document.IsModified() || m_page.HasUserChanges());
    case Command::kAuditPass:
    case Command::kAuditReject: return m_document.MayAudit();
    case Command::kCancelAudit: return m_document.MayCancelAudit();
    case Command::kShowImages:
      return m_services.appType != 1 && (m_document.Mode() == ReportMode::NewReport ||
                                         m_document.Mode() == ReportMode::ModifyReport);
    case Command::kExamRequest:
      return !m_document.GetColumn(ReportColumn::kRequestKey).trimmed().isEmpty();
    case Command::kCaptureWindow:
    case Command::kGrabStart:
    // Capture window and grab commands need a capture component that StartCapture has already
    // attached.
    case Command::kGrabStop: return m_capture != nullptr;
    case Command::kPasteImage:
    case Command::kPasteBitmap:
      return !locked && m_page.SelectedImage() != nullptr && m_services.clipboardImage &&
             !m_services.clipboardImage().isNull();
    case Command::kDeleteImage: return !locked && m_page.SelectedImage() != nullptr;
    case Command::kNewPatient:
    case Command::kNewReport: return m_document.User().MayEditAtAll();
    case Command::kExportPatient: return !locked;
    case Command::kPrint:
    case Command::kPrintPreview: return !m_page.PrintRectangle().IsEmpty();
    case Command::kOpen:
    case Command::kSaveAndOpen:
    case Command::kAuditSaveOpen:
    case Command::kAuditPrintSaveOpen:
    case Command::kLoadDictionaries:
    case Command::kRefresh:
    case Command::kCaptureStart: return true;
    default: return false;
  }
}

bool ReportCommands::Run(int command) {
  if (!IsEnabled(command)) return false;
  // IsEnabled has already checked that the dictation service exists.
  if (DictationCommands::Handles(command)) return m_services.dictation->Run(command);
  switch (command) {
    case Command::kSave: return Save();
    case Command::kAuditPass:
      CommitPage();
      return m_document.AuditPass();
    case Command::kAuditReject:
      CommitPage();
      return m_document.AuditReject();
    case Command::kCancelAudit:
      CommitPage();
      // Without a trigger service any request key is allowed; otherwise the trigger must know a
      // function for that key.
      return m_document.CancelAudit([this](const QByteArray& key) {
        return !m_services.trigger || m_services.trigger->HaveFunction(key);
      });
    case Command::kNewPatient:
    case Command::kNewReport: {
      CommitPage();
      const bool clear = m_prompts.Ask(Message::kClearEverything, Text(Message::kClearEverything),
                                       false) == ReporterPrompts::Answer::Yes;
      if (command == Command::kNewPatient) {
        m_document.NewPatient(clear, m_services.profile);
      } else {
        m_document.NewReport(clear);
      }
      // The settings page's "新建报告时自动打开申请单".
      if (m_services.profile &&
          m_services.profile->GetProfileInt(QStringLiteral("Settings"), QStringLiteral("AutoRegTable"), 0) != 0 &&
          IsEnabled(Command::kExamRequest)) {
        Run(Command::kExamRequest);
      }
      return true;
    }
    case Command::kShowImages: return ShowImages();
    case Command::kExamRequest:
      return m_services.regTab &&
             m_services.regTab->Show(m_services.mainWindow,
                                     m_document.GetColumn(ReportColumn::kRequestKey).trimmed().toUtf8());
    case Command::kOpen: return OpenArchive();
    case Command::kSaveAndOpen:
      // The archive opens only after a successful save; whether it then opens does not change the
      // result.
      if (!Save()) return false;
      OpenArchive();
      return true;
    case Command::kAuditSaveOpen: return AuditThenSaveAndOpen(false);
    case Command::kAuditPrintSaveOpen: return AuditThenSaveAndOpen(true);
    case Command::kExportPatient: return ExportPatient();
    case Command::kLoadDictionaries:
      m_document.UpdateAllViews(UpdateHint::ReloadDictionaries);
      return true;
    case Command::kRefresh:
      m_document.UpdateAllViews(UpdateHint::DocumentToPage);
      return true;
    case Command::kPasteImage:
    case Command::kPasteBitmap: return m_page.PasteImage(m_document, m_services.clipboardImage());
    case Command::kDeleteImage: {
      // Closing up the remaining images is the default when there is no profile or the ImageAuto
      // setting is absent.
      const bool closeUp = !m_services.profile ||
                           m_services.profile->GetProfileInt(QStringLiteral("Settings"),
                                                             QStringLiteral("ImageAuto"), 1) != 0;
      return m_page.DeleteSelectedImage(m_document, closeUp);
    }
    case Command::kCaptureStart: return StartCapture();
    case Command::kCaptureWindow:
      // The shown state flips only after the call succeeds, so a failed call leaves the recorded
      // state as it was.
      if (!CallCapture(Capture::kShowWindow, {!m_captureShown})) return false;
      m_captureShown = !m_captureShown;
      return true;
    case Command::kGrabStart: return CallCapture(Capture::kStartGrab, {});
    case Command::kGrabStop: {
      QVariant result;
      // The first argument is an out-parameter that the component fills with the path of the
      // grabbed picture; a non-zero result counts as failure.
      QVariantList arguments{QString()};
      if (!m_capture) return false;
      QString error;
      if (!m_capture->Invoke(Capture::kStopGrab, arguments, result, &error) || result.toInt() != 0) {
        return false;
      }
      PictureFile picture;
      const QString path = arguments.value(0).toString();
      if (path.isEmpty() || !PictureFile::Load(path, picture)) return false;
      return m_page.TakeImage(m_document, picture.picture);
    }
    default: return false;
  }
}

bool ReportCommands::Save() {
  CommitPage();
  // Committing first makes page edits count as modifications; an unmodified document reports
  // success without touching the database.
  if (!m_document.IsModified()) return true;
  db::DbConnection* database = m_services.database ? m_services.database() : nullptr;
  if (!database) {
    m_prompts.ShowMessage(Message::kNoDatabase,
                          Text(Message::kNoDatabase, {QStringLiteral("TolmarPacs"), QString()}));
    return false;
  }
  // The full store result is kept in m_lastStore for later use, beyond the message shown here.
  m_lastStore = StoreReport(*database, m_document, m_services.pictures);
  switch (m_lastStore.outcome) {
    case StoreResult::Outcome::Stored:
      m_prompts.ShowStatus(Text(Message::kStored));
      return true;
    case StoreResult::Outcome::NoStudy:
      m_prompts.ShowMessage(Message::kNoStudy, Text(Message::kNoStudy));
      return false;
    case StoreResult::Outcome::DatabaseError:
      m_prompts.ShowMessage(Message::kStoreFailed, Text(Message::kStoreFailed, {m_lastStore.error}));
      return false;
  }
  return false;
}

bool ReportCommands::QueryClose() {
  CommitPage();
  if (m_document.IsModified()) {
    // Cancel, or a save that fails after Yes, keeps the report open and skips the clean-up below.
    switch (m_prompts.Ask(Message::kSaveChanges, Text(Message::kSaveChanges), true)) {
      case ReporterPrompts::Answer::Yes:
        if (!Save()) return false;
        break;
      case ReporterPrompts::Answer::No: break;
      case ReporterPrompts::Answer::Cancel: return false;
    }
  }
  // The component is asked to close before it is detached and dropped, so it is not used again
  // after closing.
  if (m_capture) {
    CallCapture(Capture::kClose, {0});
    m_capture->Detach();
    m_capture.reset();
  }
  if (m_services.pictures) m_services.pictures->ReportClosed();
  return true;
}

bool ReportCommands::TakeViewerImage() {
  const QImage picture = m_services.clipboardImage ? m_services.clipboardImage() : QImage();
  // A missing clipboard image and a page that refuses the image both end with the same status
  // text.
  if (picture.isNull() || !m_page.TakeImage(m_document, picture)) {
    m_prompts.ShowStatus(Text(Message::kNoImageTaken));
    return false;
  }
  return true;
}

void ReportCommands::MarkPrinted() { m_document.SetPrinted(true); }

bool ReportCommands::AuditThenSaveAndOpen(bool requirePrinted) {
  // The printed requirement is checked before anything is committed, so a refusal leaves the page
  // as it was.
  if (requirePrinted && !m_document.Printed()) {
    m_prompts.ShowMessage(Message::kPrintFirst, Text(Message::kPrintFirst));
    return false;
  }
  CommitPage();
  const uint32_t decided = ReportFlag::kAudited | ReportFlag::kRejected;
  // The report is passed automatically only when it has no decision yet and the user has the audit
  // right itself; an administrator without that right saves without auditing.
  if (m_document.MayAudit() && m_document.User().HasAuditRight() && (m_document.Flags() & decided) == 0) {
    m_document.AuditPass();
  }
  if (!Save()) return false;
  OpenArchive();
  return true;
}

bool ReportCommands::ShowImages() {
  const QString station = m_document.Station().trimmed();
  const QString studyUid = m_document.GetColumn(ReportColumn::kStudyUid).trimmed();
  // The viewer cannot find a study without both the station and the study UID, so it is not
  // started.
  if (station.isEmpty() || studyUid.isEmpty()) return false;
  std::unique_ptr<AutomationCall> viewer =
      m_services.automation ? m_services.automation(QString::fromLatin1(kViewerObject), false) : nullptr;
  if (!viewer) {
    m_prompts.ShowMessage(Message::kViewerFailed, Text(Message::kViewerFailed));
    return false;
  }
  // A failed invoke shows an error and stops the sequence. A non-zero result shows the method's
  // name but lets the sequence go on.
  const auto call = [&](int method, QVariantList arguments, const char* name) {
    QVariant result;
    QString error;
    if (!viewer->Invoke(method, arguments, result, &error)) {
      m_prompts.ShowMessage(Message::kComCallError,
                            Text(Message::kComCallError, {QStringLiteral("-1"), error}));
      return false;
    }
    if (result.toInt() != 0) {
      m_prompts.ShowMessage(Message::kComCallError,
                            Text(Message::kComCallError,
                                 {QString::number(result.toInt()), QString::fromLatin1(name)}));
    }
    return true;
  };
  // The viewer methods are called by number in this order: SetPatient, LoadImagesD with the study
  // UID as a one-item list, then Show.
  if (!call(7, {station, studyUid}, "SetPatient")) return false;
  if (!call(6, {station, QStringLiteral("STUDY"), QVariant(QStringList{studyUid})}, "LoadImagesD")) {
    return false;
  }
  if (!call(1, {}, "Show")) return false;
  // Detached, not released: the viewer stays up showing the study.
  viewer->Detach();
  return true;
}

bool ReportCommands::StartCapture() {
  QString imageFormat;
  QString imagePath;
  QString filePrefix;
  // Device parameters come from the capture device with the lowest id. With no database or no such
  // device, the three settings stay empty and are passed on empty.
  if (db::DbConnection* database = m_services.database ? m_services.database() : nullptr) {
    std::vector<db::SqlRow> devices;
    if (database->Select(QStringLiteral("SELECT F_DEV_ID FROM T_DEVICE WHERE F_TYPE_ID=? ORDER BY F_DEV_ID"),
                         {kCaptureDeviceType}, devices) &&
        !devices.empty()) {
      std::vector<db::SqlRow> parameters;
      database->Select(QStringLiteral("SELECT F_PARAM_NAME,F_PARAM_VALUE FROM T_DEV_PARAM WHERE F_DEV_ID=?"),
                       {devices.front().value(0)}, parameters);
      for (const db::SqlRow& row : parameters) {
        const QString name = row.value(0).toString().trimmed();
        const QString value = row.value(1).toString().trimmed();
        if (name == QStringLiteral("ImageFormat")) imageFormat = value;
        if (name == QStringLiteral("Image path")) imagePath = value;
        if (name == QStringLiteral("File Prefix")) filePrefix = value;
      }
    }
  }
  if (!m_capture && m_services.automation) {
    // The component is requested with true first and, if none is returned, with false.
    m_capture = m_services.automation(QString::fromLatin1(kCaptureObject), true);
    if (!m_capture) m_capture = m_services.automation(QString::fromLatin1(kCaptureObject), false);
  }
  if (!m_capture) {
    m_prompts.ShowMessage(Message::kCaptureFailed, Text(Message::kCaptureFailed));
    return false;
  }
  // Patient data is sent only when initialisation answered 0. Column 4 is passed as the third
  // SetPatient argument.
  return CallCapture(Capture::kInitialise, {imageFormat, imagePath, filePrefix}) &&
         CallCapture(Capture::kSetPatient, {m_document.Station(), m_document.GetColumn(ReportColumn::kStudyUid),
                                            m_document.GetColumn(4)});
}

bool ReportCommands::CallCapture(int method, QVariantList arguments, QVariant* result) {
  if (!m_capture) return false;
  QVariant answer;
  QString error;
  // Only a failed invoke shows a message; a non-zero answer just returns false.
  if (!m_capture->Invoke(method, arguments, answer, &error)) {
    m_prompts.ShowMessage(Message::kComCallError, Text(Message::kComCallError, {QStringLiteral("-1"), error}));
    return false;
  }
  if (result) *result = answer;
  return answer.toInt() == 0;
}

bool ReportCommands::ExportPatient() {
  CommitPage();
  // Identifiers are generated first, so the handed-over study carries a patient number and study
  // UID. This may also switch a new report to ModifyReport.
  m_document.GenerateIdentifiers();
  suite::PatientHandOverFile file;
  file.station = m_document.Station().toUtf8().toStdString();
  file.studyBlock = m_document.Study().ToBytes();
  std::vector<uint8_t> bytes;
  QString error;
  const QString path = suite::PatientHandOverPath();
  // An encode failure or an empty path leaves the error text empty in the message.
  if (file.Encode(bytes) != suite::StartFileError::None || path.isEmpty() ||
      !WriteFileReplacing(path, bytes, &error)) {
    m_prompts.ShowMessage(Message::kExportFailed, Text(Message::kExportFailed, {error}));
    return false;
  }
  m_document.UpdateAllViews(UpdateHint::DocumentToPage);
  return true;
}

bool ReportCommands::OpenArchive() {
  // False when no placing service is set, otherwise whatever that service answers for the
  // archive's title.
  return m_services.placeBehind && m_services.placeBehind(m_services.stowmarkTitle);
}

}  // namespace tolmar::reporter
