/*
 * Starts the programs and automation components that the archive browser hands work to, and sends
 * archive commands through the relay wait rule. Viewing, reporting and scanning or capture encode
 * a start file holding the study block, publish it, and pass its path to a detached program; the
 * file is removed when that start fails. Delete, copy, disc clearing, restore and device query
 * build a RelayhouseCommandRecord and run it through Send. HIS, RIS, viewer and casebook exchanges
 * use automation clients created by name from Services. Only the casebook client is kept, in
 * m_casebook, between AttachCasebook and DetachCasebook.
 */
#include "archive/launch/ArchiveLauncher.h"

#include <QFile>
#include <QProcess>

#include "archive/browser/ArchiveNode.h"
#include "archive/browser/ArchiveReader.h"
#include "archive/browser/CStowmarkDoc.h"
#include "archive/conditions/ConditionBuilder.h"
#include "archive/launch/ImageFileResolver.h"
#include "archive/launch/StartFilePublisher.h"
#include "suite/Gb18030.h"
#include "suite/GeneralValues.h"
#include "suite/ItemText.h"
#include "suite/ReportStartFile.h"
#include "suite/StringTable.h"
#include "suite/TempFiles.h"
#include "suite/ViewerStartFile.h"
#include "suite/WindowMessenger.h"

namespace tolmar::archive {
namespace {

// The study record column that FillStudyBlock reads as the study id when the full record must be
// fetched.
constexpr int kStudyKeyColumn = 20;
// The command number sent to an already running scanning or capture window by ScanOrCapture.
constexpr int kCaptureCommand = 32797;
constexpr int kHisPatientKeyColumn = 5;
constexpr int kRisStudyKeyColumn = 22;
// Fixed arguments of the HIS query call and the RIS store call.
constexpr int kHisQueryArgument = 100;
constexpr int kRisStoreArgument = 2;

const QString kViewerObject = QStringLiteral("TolmarPacs.Pictorium");
const QString kHisObject = QStringLiteral("TolmarPacs.Wardbridge");
const QString kRisObject = QStringLiteral("TolmarPacs.Radbridge");
const QString kCasebookObject = QStringLiteral("TolmarPacs.Casebook");

// Fields the HIS and RIS fill, in the order they are asked for.
QList<int> HisFields() {
  // The same list gives both the fields asked for and, index by index, the columns WriteDetails
  // writes: 4, 6 to 16, 23, 25, 26 and 28 to 42.
  QList<int> fields{4};
  for (int f = 6; f <= 16; ++f) fields << f;
  fields << 23 << 25 << 26;
  for (int f = 28; f <= 42; ++f) fields << f;
  return fields;
}

QList<int> RisFields() {
  // Matches HisFields except that it also asks for field 5.
  QList<int> fields{4};
  for (int f = 5; f <= 16; ++f) fields << f;
  fields << 23 << 25 << 26;
  for (int f = 28; f <= 42; ++f) fields << f;
  return fields;
}

QList<int> CasebookFields() { return {3, 4, 5, 6, 20, 21, 24, 56}; }

// Keeps the wait cursor on for the object's scope, so every return path of the caller turns it off
// again.
class WaitCursor {
 public:
  explicit WaitCursor(suite::RelayhousePrompts& prompts) : m_prompts(prompts) {
    m_prompts.SetWaitCursor(true);
  }
  ~WaitCursor() { m_prompts.SetWaitCursor(false); }

 private:
  suite::RelayhousePrompts& m_prompts;
};

// Searches only the root's direct children and returns the first device-level child of that type,
// or null.
const ArchiveNode* FindDeviceOfType(const ArchiveNode& root, int type) {
  for (const auto& child : root.Children()) {
    if (child->Level() == NodeLevel::Device && child->Device()->type == type) return child.get();
  }
  return nullptr;
}

}  // namespace

// Returns whether QProcess could start the program; the started process is not waited for.
bool DetachedProgramStarter::Start(const QString& program, const QStringList& arguments) {
  return QProcess::startDetached(program, arguments);
}

std::vector<DeviceFunction> BuildDeviceFunctions(const ArchiveNode& root, int firstCommand) {
  std::vector<DeviceFunction> functions;
  // A command number is taken by every child that has a device, including disc-catalogue devices
  // that are then left out. With firstCommand 100 and children scanner, disc catalogue and
  // archive, the functions get 100 and 102.
  int command = firstCommand;
  for (const auto& child : root.Children()) {
    const DeviceInfo* device = child->Device();
    if (!device) continue;
    DeviceFunction function;
    function.name = device->name;
    function.command = command++;
    // Scanning and capture devices become functions of their own type with no destination. Other
    // devices without a disc catalogue become copy targets carrying their CopyFlags parameter.
    if (device->type == DeviceType::kScanning || device->type == DeviceType::kCapture) {
      function.type = device->type;
    } else if (!child->discCatalogue) {
      function.destination = device->name;
      function.flags = device->Param(QStringLiteral("CopyFlags")).toInt();
    } else {
      continue;
    }
    functions.push_back(function);
  }
  return functions;
}

ArchiveLauncher::ArchiveLauncher(const ArchiveReader& reader, LaunchSettings settings,
                                 const suite::StringTable& strings, Services services)
    : m_reader(reader),
      m_settings(std::move(settings)),
      m_strings(strings),
      m_services(std::move(services)) {}

bool ArchiveLauncher::StartProgram(const QString& program, const QStringList& arguments) {
  return m_services.starter.Start(program, arguments);
}

void ArchiveLauncher::ShowCallError(int code, const QString& text) {
  m_services.prompts.ShowMessage(
      LaunchMessage::kCallError,
      m_strings.Format(LaunchMessage::kCallError, {QString::number(code), text}));
}

bool ArchiveLauncher::FillStudyBlock(const ArchiveNode& entry, db::STUDY_RECORD& record) const {
  const ArchiveNode* study = entry.StudyNode();
  int32_t studyId = 0;
  if (study) {
    // The study node's record is used as it stands when it is full or there is no database to
    // read. Otherwise the full study is read by its id.
    if (study->fullRecord || !m_reader.Database()) {
      record = *study->StudyRecord();
      return true;
    }
    studyId = study->StudyRecord()->GetInteger(kStudyKeyColumn);
  } else if (const ReportInfo* report = entry.Report()) {
    studyId = report->report.F_STU_ID;
  }
  // An id of 0 means neither a study node nor a report supplied one, so there is nothing to read.
  if (studyId == 0) return false;
  QString error;
  return m_reader.ReadFullStudy(studyId, record, error);
}

bool ArchiveLauncher::ViewImages(const std::vector<ArchiveNode*>& entries) {
  if (entries.empty()) return false;
  const QString objectText = EntriesObjectText(entries, ObjectPurpose::View);
  // An empty object text means nothing in the selection can be viewed.
  if (objectText.isEmpty()) return false;
  const ArchiveNode& first = *entries.front();
  const QString level = first.LevelName();
  const ArchiveNode* device = first.DeviceNode();
  if (!device) return false;
  // The cursor covers both the remote path and the local file path until the method returns.
  WaitCursor cursor(m_services.prompts);
  // Remote devices are handed to the viewer component instead of having their files resolved here.
  if (device->Device()->IsRemote()) return ViewThroughViewerObject(*device, level, objectText);

  const QStringList files =
      ResolveImageFiles(m_reader, device->ObjectId(), device->discCatalogue, level, objectText);
  if (files.isEmpty()) return false;
  db::STUDY_RECORD study;
  if (!FillStudyBlock(first, study)) return false;

  suite::ViewerStartFile startFile;
  startFile.entryList = suite::ToGb18030(suite::JoinItems(files)).toStdString();
  startFile.studyBlock = study.ToBytes();
  std::vector<uint8_t> bytes;
  // An encoding error ends the view without a message.
  if (startFile.Encode(bytes) != suite::StartFileError::None) return false;
  const QString path = PublishStartFile(suite::TempPrefix::kViewerStart, bytes);
  if (path.isEmpty()) {
    m_services.prompts.ShowMessage(LaunchMessage::kTempFileFailed,
                                   m_strings.Text(LaunchMessage::kTempFileFailed));
    return false;
  }
  m_lastStartFile = path;
  // The program path is the folder joined to the viewer name with no separator added.
  if (!StartProgram(m_settings.programFolder + m_settings.viewer, {path})) {
    // Nobody owns the file now: it carries patient data, so it goes.
    QFile::remove(path);
    m_services.prompts.ShowMessage(LaunchMessage::kCreateProcessFailed,
                                   m_strings.Text(LaunchMessage::kCreateProcessFailed));
    return false;
  }
  return true;
}

bool ArchiveLauncher::ViewThroughViewerObject(const ArchiveNode& device, const QString& level,
                                              const QString& objectText) {
  // The files are on the DICOM node: the viewer asks the Relayhouse to fetch them.
  std::unique_ptr<AutomationClient> viewer =
      m_services.automation ? m_services.automation(kViewerObject) : nullptr;
  if (!viewer) {
    m_services.prompts.ShowMessage(LaunchMessage::kCreateProcessFailed,
                                   m_strings.Text(LaunchMessage::kCreateProcessFailed));
    return false;
  }
  QVariantList arguments{device.Name(), level, objectText};
  QVariant result;
  QString error;
  // Stops on a failed call or a nonzero result. The code shown is -1 when the call gave error
  // text, otherwise the result code.
  if (!viewer->Invoke(5, arguments, result, &error) || result.toInt() != 0) {
    ShowCallError(error.isEmpty() ? result.toInt() : -1, error);
    return false;
  }
  QVariantList none;
  // The result of this second call is ignored before the client is detached.
  viewer->Invoke(1, none, result, &error);
  viewer->Detach();
  return true;
}

bool ArchiveLauncher::WriteReport(ArchiveNode& entry) {
  if (!entry.Has(Capability::kWriteReport)) return false;
  db::STUDY_RECORD study;
  if (!FillStudyBlock(entry, study)) return false;
  db::REPORT_RECORD report;  // zero-filled for a study: a new report
  if (const ReportInfo* info = entry.Report()) {
    report = info->report;
    const ArchiveNode* device = entry.DeviceNode();
    QString error;
    // Report texts are read from the database except for entries on a disc-catalogue device, which
    // keep the texts already in the record.
    if (!(device && device->discCatalogue) && !m_reader.ReadReportTexts(report, error))
      return false;
  }
  suite::ReportStartFile startFile;
  startFile.studyBlock = study.ToBytes();
  startFile.reportBlock = report.FixedPartBytes();
  const auto texts = report.Memos();
  // Copies each memo into the start-file text slot with the same index.
  for (size_t i = 0; i < texts.size(); ++i) startFile.texts[i] = *texts[i];
  std::vector<uint8_t> bytes;
  QString path;
  if (startFile.Encode(bytes) == suite::StartFileError::None) {
    path = PublishStartFile(suite::TempPrefix::kReportStart, bytes);
  }
  if (path.isEmpty()) {
    m_services.prompts.ShowMessage(LaunchMessage::kTempFileFailed,
                                   m_strings.Text(LaunchMessage::kTempFileFailed));
    return false;
  }
  m_lastStartFile = path;
  // Here the cursor covers only the program start, not the writing of the start file.
  WaitCursor cursor(m_services.prompts);
  if (!StartProgram(m_settings.programFolder + m_settings.reporter, {path})) {
    QFile::remove(path);
    m_services.prompts.ShowMessage(LaunchMessage::kCreateProcessFailed,
                                   m_strings.Text(LaunchMessage::kCreateProcessFailed));
    return false;
  }
  return true;
}

suite::RelayhouseOutcome ArchiveLauncher::Send(const RelayhouseCommandRecord& record, bool wait) {
  // Each send builds a fresh wait rule from the shared services and passes wait through to it.
  suite::ArchiveRelayhouseWait rule(m_services.relayhouse, m_services.prompts, m_services.clock,
                                    m_strings);
  return rule.Run(record.ToCommand(), wait);
}

bool ArchiveLauncher::QueryDevice(ArchiveNode& device) {
  // Command 2 goes to the device from this station, with the device's query level and command
  // text, and waits for the outcome.
  const auto record =
      RelayhouseCommandRecord::Make(2, device.Name(), m_settings.station, DeviceQueryLevel(device),
                                    DeviceQueryCommandText(device));
  return Send(record, true).succeeded;
}

ArchiveLauncher::DeleteOutcome ArchiveLauncher::Delete(CStowmarkDoc& doc,
                                                       const std::vector<ArchiveNode*>& entries,
                                                       const QString& levelName) {
  if (entries.empty()) return DeleteOutcome::Nothing;
  const ArchiveNode* device = entries.front()->DeviceNode();
  if (!device) return DeleteOutcome::Nothing;
  // Confirmation comes before the object text is built, so a declined prompt sends nothing.
  if (!m_services.prompts.AskYesNo(LaunchMessage::kConfirmDelete,
                                   m_strings.Text(LaunchMessage::kConfirmDelete))) {
    return DeleteOutcome::Nothing;
  }
  const QString text = EntriesObjectText(entries, ObjectPurpose::Delete);
  if (text.isEmpty()) return DeleteOutcome::Nothing;
  const suite::RelayhouseOutcome outcome = Send(
      RelayhouseCommandRecord::Make(3, device->Name(), m_settings.station, levelName, text), true);
  if (!outcome.succeeded) return DeleteOutcome::Failed;
  if (outcome.abandoned) {
    // Nobody knows yet whether the objects are gone: show what the database says.
    doc.Refresh();
    return DeleteOutcome::Refreshed;
  }
  // After a confirmed result, only the deleted entries are removed from the document, without a
  // reload.
  doc.RemoveEntries(entries);
  return DeleteOutcome::Removed;
}

ArchiveLauncher::DeleteOutcome ArchiveLauncher::DeleteMappedData(
    CStowmarkDoc& doc, const ArchiveNode& patientListDevice,
    const std::vector<ArchiveNode*>& entries, const QString& levelName) {
  const DeviceInfo* device = patientListDevice.Device();
  if (!device || device->type != DeviceType::kPatientList) return DeleteOutcome::Nothing;
  const QString mapped = device->Param(QStringLiteral("MapDevice"));
  // Without a MapDevice parameter, nothing is asked or sent.
  if (mapped.isEmpty()) return DeleteOutcome::Nothing;
  if (!m_services.prompts.AskYesNo(LaunchMessage::kConfirmDelete,
                                   m_strings.Text(LaunchMessage::kConfirmDelete))) {
    return DeleteOutcome::Nothing;
  }
  const QString text = EntriesObjectText(entries, ObjectPurpose::Delete);
  if (text.isEmpty()) return DeleteOutcome::Nothing;
  const suite::RelayhouseOutcome outcome =
      Send(RelayhouseCommandRecord::Make(3, mapped, m_settings.station, levelName, text), true);
  if (!outcome.succeeded) return DeleteOutcome::Failed;
  doc.Refresh();
  return DeleteOutcome::Refreshed;
}

bool ArchiveLauncher::CopyTo(const std::vector<ArchiveNode*>& entries,
                             const DeviceFunction& function) {
  if (entries.empty() || function.destination.isEmpty()) return false;
  const ArchiveNode* device = entries.front()->DeviceNode();
  if (!device) return false;
  const QString text = EntriesObjectText(entries, ObjectPurpose::Copy);
  if (text.isEmpty()) return false;
  const bool report = entries.front()->Level() == NodeLevel::Report;
  // Code 257 is used when the function's 0x100 flag is set or the first entry is a report, and 258
  // otherwise. The destination takes the place of the station, and the call does not wait.
  const int code = (function.flags & 0x100) || report ? 257 : 258;
  return Send(RelayhouseCommandRecord::Make(code, device->Name(), function.destination, {}, text),
              false)
      .succeeded;
}

bool ArchiveLauncher::ClearDiscImages(const ArchiveNode& device, const QString& firstText,
                                      const QString& lastText) {
  const QString first = firstText.trimmed();
  const QString last = lastText.trimmed();
  if (first.isEmpty()) return false;
  // The refused value named in the message is the first one, unless the first is acceptable, in
  // which case it is the last.
  if (!IsAcceptableValue(first) || !IsAcceptableValue(last)) {
    m_services.prompts.ShowMessage(
        LaunchMessage::kValueRefused,
        m_strings.Format(LaunchMessage::kValueRefused, {IsAcceptableValue(first) ? last : first}));
    return false;
  }
  // An empty last value, or one equal to the first, means a single disc. First 12 and last 12
  // sends "12"; first 12 and last 15 sends "12;~;15" after the range prompt.
  const bool range = !last.isEmpty() && last != first;
  const bool confirmed =
      range ? m_services.prompts.AskYesNo(
                  LaunchMessage::kClearDiscRange,
                  m_strings.Format(LaunchMessage::kClearDiscRange, {first, last}))
            : m_services.prompts.AskYesNo(LaunchMessage::kClearDisc,
                                          m_strings.Format(LaunchMessage::kClearDisc, {first}));
  if (!confirmed) return false;
  const QString text = range ? first + QStringLiteral(";~;") + last : first;
  return Send(RelayhouseCommandRecord::Make(22, device.Name(), m_settings.station, {}, text), false)
      .succeeded;
}

bool ArchiveLauncher::RestoreDisc(const ArchiveNode& discBuffer, const ArchiveNode& root) {
  const DeviceInfo* device = discBuffer.Device();
  // Only disc-buffer devices of either type can be restored, and they need a patient-list device
  // among the root's direct children.
  if (!device ||
      (device->type != DeviceType::kDiscBuffer && device->type != DeviceType::kDiscBufferAlt)) {
    return false;
  }
  const ArchiveNode* patientList = FindDeviceOfType(root, DeviceType::kPatientList);
  if (!patientList) {
    m_services.prompts.ShowMessage(LaunchMessage::kNoPatientListDevice,
                                   m_strings.Text(LaunchMessage::kNoPatientListDevice));
    return false;
  }
  QString text;
  // Object texts of all children are concatenated in child order with no separator added here.
  for (const auto& entry : discBuffer.Children())
    text += EntryObjectText(*entry, ObjectPurpose::Copy);
  if (text.isEmpty()) return false;
  return Send(RelayhouseCommandRecord::Make(259, discBuffer.Name(), patientList->Name(), {}, text),
              false)
      .succeeded;
}

bool ArchiveLauncher::StartAdministration() {
  const QString program = m_settings.programFolder + suite::AdminFileName();
  if (StartProgram(program, {})) return true;
  // The message names the full program path that failed to start.
  m_services.prompts.ShowMessage(LaunchMessage::kAdministrationFailed,
                                 m_strings.Format(LaunchMessage::kAdministrationFailed, {program}));
  return false;
}

bool ArchiveLauncher::StartDiscWriting(const ArchiveNode& device) {
  const DeviceInfo* info = device.Device();
  if (!info || info->type != DeviceType::kDiscWriter) return false;
  const QString program = info->Param(QStringLiteral("Program"));
  // The Program parameter is used as given, not joined to the program folder. An empty value goes
  // straight to the failure message.
  if (!program.isEmpty() && StartProgram(program, {})) return true;
  m_services.prompts.ShowMessage(LaunchMessage::kDiscWritingFailed,
                                 m_strings.Text(LaunchMessage::kDiscWritingFailed));
  return false;
}

bool ArchiveLauncher::StartStatistics() {
  const QString password = ReadDatabasePassword(m_settings.programFolder);
  // The statistics program gets one argument: the word tolmar joined to the password read from the
  // program folder.
  if (!m_settings.statisticsProgram.isEmpty() &&
      StartProgram(m_settings.programFolder + m_settings.statisticsProgram,
                   {QStringLiteral("tolmar") + password})) {
    return true;
  }
  m_services.prompts.ShowMessage(LaunchMessage::kCreateProcessFailed,
                                 m_strings.Text(LaunchMessage::kCreateProcessFailed));
  return false;
}

bool ArchiveLauncher::ScanOrCapture(suite::CaptureKind kind, const DeviceFunction& function,
                                    ArchiveNode& entry) {
  const ArchiveNode* device = entry.DeviceNode();
  if (!device) return false;
  // RIS-linked devices pass their query command text; all others pass their name.
  const QString deviceText = device->Device()->type == DeviceType::kRisLinked
                                 ? DeviceQueryCommandText(*device)
                                 : device->Name();
  if (deviceText.isEmpty()) return false;
  db::STUDY_RECORD study;
  FillStudyBlock(entry, study);  // a patient or a device has no study: the block stays empty
  suite::CaptureStartFile startFile;
  startFile.kind = kind;
  startFile.commandNumber = function.command;
  startFile.functionName = suite::ToGb18030(function.name).toStdString();
  startFile.deviceText = suite::ToGb18030(deviceText).toStdString();
  startFile.studyBlock = study.ToBytes();
  // For a patient-level entry, the study UID is cleared from the block.
  if (entry.Level() == NodeLevel::Patient) suite::ClearStudyUid(startFile.studyBlock);
  std::vector<uint8_t> bytes;
  QString path;
  if (startFile.Encode(bytes) == suite::StartFileError::None) {
    path = PublishStartFile(suite::TempPrefix::kReportStart, bytes);
  }
  if (path.isEmpty()) {
    m_services.prompts.ShowMessage(LaunchMessage::kTempFileFailed,
                                   m_strings.Text(LaunchMessage::kTempFileFailed));
    return false;
  }
  m_lastStartFile = path;
  const QString title = suite::SiblingWindowTitle(kind == suite::CaptureKind::Scanning
                                                      ? suite::SiblingProgram::Paperlift
                                                      : suite::SiblingProgram::Vidrake);
  // When the scanning or capture window is already running, the start file goes to the hand-over
  // path and the window is sent a command. Otherwise a new program is started with the file.
  if (m_services.windows && m_services.windows->Find(title)) {
    const QString handOver = suite::PatientHandOverPath();
    if (!HandOverStartFile(path, handOver)) {
      // The hand-over failed, so the published file is removed.
      QFile::remove(path);
      m_services.prompts.ShowMessage(LaunchMessage::kTempFileFailed,
                                     m_strings.Text(LaunchMessage::kTempFileFailed));
      return false;
    }
    // From here on, the hand-over path counts as the last start file.
    m_lastStartFile = handOver;
    m_services.windows->SendCommand(title, kCaptureCommand);
    // Places the running window behind this program's window.
    m_services.windows->PlaceBehind(title, m_settings.windowTitle);
    return true;
  }
  const QString program =
      kind == suite::CaptureKind::Scanning ? m_settings.scanningProgram : m_settings.captureProgram;
  if (program.isEmpty() || !StartProgram(m_settings.programFolder + program, {path})) {
    QFile::remove(path);
    m_services.prompts.ShowMessage(LaunchMessage::kCreateProcessFailed,
                                   m_strings.Text(LaunchMessage::kCreateProcessFailed));
    return false;
  }
  // After starting a new program, waits one second through the injected clock before returning.
  m_services.clock.Sleep(1000);
  return true;
}

// Writes values to fields index by index, stopping at the shorter list. Empty texts leave the
// column and its edited mark as they were, and other texts are stored as UTF-8. Returns false only
// when the entry has no study record.
bool ArchiveLauncher::WriteDetails(ArchiveNode& entry, const QList<int>& fields,
                                   const QVariant& texts) {
  db::STUDY_RECORD* record = entry.StudyRecord();
  if (!record) return false;
  const QVariantList values = texts.toList();
  for (qsizetype i = 0; i < fields.size() && i < values.size(); ++i) {
    const QString text = values[i].toString();
    if (text.isEmpty()) continue;
    record->SetColumn(fields[i], text.toUtf8().toStdString());
    entry.MarkEdited(fields[i]);
  }
  return true;
}

bool ArchiveLauncher::ReadHisDetails(ArchiveNode& entry) {
  if (!entry.StudyRecord()) return false;
  std::unique_ptr<AutomationClient> his =
      m_services.automation ? m_services.automation(kHisObject) : nullptr;
  if (!his) {
    m_services.prompts.ShowMessage(LaunchMessage::kHisCreateFailed,
                                   m_strings.Text(LaunchMessage::kHisCreateFailed));
    return false;
  }
  const QList<int> fields = HisFields();
  // The fourth argument is an empty slot that the component fills with values; it is read back
  // from arguments after the call.
  QVariantList arguments{entry.Property(kHisPatientKeyColumn), kHisQueryArgument,
                         QVariant::fromValue(fields), QVariant()};
  QVariant result;
  QString error;
  if (!his->Invoke(1, arguments, result, &error) || result.toInt() != 0) {
    // Without error text, the code shown is the result and the text is whatever the fourth
    // argument holds.
    ShowCallError(error.isEmpty() ? result.toInt() : -1,
                  error.isEmpty() ? arguments.value(3).toString() : error);
    return false;
  }
  return WriteDetails(entry, fields, arguments.value(3));
}

bool ArchiveLauncher::ReadRisDetails(ArchiveNode& entry) {
  if (!entry.StudyRecord()) return false;
  const ArchiveNode* device = entry.DeviceNode();
  if (!device) return false;
  const QString risCode = device->Device()->Param(QStringLiteral("RisCode"));
  std::unique_ptr<AutomationClient> ris =
      m_services.automation ? m_services.automation(kRisObject) : nullptr;
  if (!ris) {
    m_services.prompts.ShowMessage(LaunchMessage::kRisCreateFailed,
                                   m_strings.Text(LaunchMessage::kRisCreateFailed));
    return false;
  }
  const QList<int> fields = RisFields();
  QVariantList arguments{entry.Property(kRisStudyKeyColumn), risCode, QVariant::fromValue(fields),
                         QVariant()};
  QVariant result;
  QString error;
  if (!ris->Invoke(1, arguments, result, &error) || result.toInt() != 0) {
    ShowCallError(error.isEmpty() ? result.toInt() : -1,
                  error.isEmpty() ? arguments.value(3).toString() : error);
    return false;
  }
  // Details are written before the store step, so a later store failure still leaves the entry
  // edited.
  if (!WriteDetails(entry, fields, arguments.value(3))) return false;
  // The device's own component stores the study back on the device.
  const QString updater = device->Device()->Param(QStringLiteral("RisUpdater"));
  if (updater.isEmpty()) return true;
  std::unique_ptr<AutomationClient> store = m_services.automation(updater);
  if (!store) {
    m_services.prompts.ShowMessage(LaunchMessage::kRisCreateFailed,
                                   m_strings.Text(LaunchMessage::kRisCreateFailed));
    return false;
  }
  QVariantList values;
  // The values sent back are read from the entry after the write, in field order.
  for (int field : fields) values << entry.Property(field);
  QVariantList storeArguments{risCode, QVariant::fromValue(fields), QVariant(values),
                              kRisStoreArgument};
  // Only a failed call counts as an error; the store's result value is not checked.
  if (!store->Invoke(3, storeArguments, result, &error)) {
    ShowCallError(-1, error);
    return false;
  }
  return true;
}

bool ArchiveLauncher::AttachCasebook(int32_t identifier) {
  // Identifier 0 is refused. An already attached casebook is kept, and the identifier is ignored.
  if (identifier == 0) return false;
  if (m_casebook) return true;
  m_casebook = m_services.automation ? m_services.automation(kCasebookObject) : nullptr;
  if (!m_casebook) {
    m_services.prompts.ShowMessage(LaunchMessage::kCasebookCreateFailed,
                                   m_strings.Text(LaunchMessage::kCasebookCreateFailed));
    return false;
  }
  QVariantList arguments{identifier};
  QVariant result;
  QString error;
  // A refused attach drops the client, so a later call tries again from the start.
  if (!m_casebook->Invoke(1, arguments, result, &error) || result.toInt() != 0) {
    m_casebook.reset();
    return false;
  }
  QVariantList show{1};
  // Shows the casebook; the result is not checked.
  m_casebook->Invoke(4, show, result, &error);
  return true;
}

void ArchiveLauncher::CasebookStudyChanged(const ArchiveNode& study) {
  // Nothing is sent without an attached casebook or for a node that is not a study.
  if (!m_casebook || study.Level() != NodeLevel::Study) return;
  const QList<int> fields = CasebookFields();
  QVariantList values;
  for (int field : fields) values << study.Property(field);
  QVariantList arguments{QVariant::fromValue(fields), QVariant(values)};
  QVariant result;
  QString error;
  m_casebook->Invoke(2, arguments, result, &error);
}

void ArchiveLauncher::DetachCasebook() {
  if (!m_casebook) return;
  QVariantList none;
  QVariant result;
  QString error;
  // Sends the closing call before the client is released, and ignores its result.
  m_casebook->Invoke(5, none, result, &error);
  m_casebook.reset();
}

}  // namespace tolmar::archive
