#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "archive/launch/AutomationClient.h"
#include "archive/launch/LaunchSettings.h"
#include "archive/launch/ObjectTexts.h"
#include "archive/launch/RelayhouseCommandRecord.h"
#include "database/StudyRecord.h"
#include "suite/CaptureStartFile.h"
#include "suite/RelayhouseWait.h"

namespace tolmar::suite {
class StringTable;
class WindowMessenger;
}  // namespace tolmar::suite

namespace tolmar::archive {

class ArchiveNode;
class ArchiveReader;
class CStowmarkDoc;

// Starts other programs. The real one starts them detached with the archive
// manager's environment and current folder; tests watch what is started.
class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  virtual bool Start(const QString& program, const QStringList& arguments) = 0;
};

class DetachedProgramStarter : public ProgramStarter {
 public:
  bool Start(const QString& program, const QStringList& arguments) override;
};

// A function of the device-function table: a scanning or capture device, or
// a copy destination.
struct DeviceFunction {
  QString name;
  int command = 0;
  int type = 0;         // 16 scanning, 17 capture, 0 copy
  int flags = 0;        // 0x100: copy as kind 257
  QString destination;  // copy: the destination device's name
};

// The device-function table of the main frame, from the devices: every device
// of type 16 or 17 is a scanning or capture function, and every other
// database device a copy destination.
std::vector<DeviceFunction> BuildDeviceFunctions(const ArchiveNode& root, int firstCommand);

// Message numbers of the launch commands.
namespace LaunchMessage {
inline constexpr int kCreateProcessFailed = 194;
inline constexpr int kConfirmDelete = 219;
inline constexpr int kTempFileFailed = 257;
inline constexpr int kCallError = 285;
inline constexpr int kDiscWritingFailed = 312;
inline constexpr int kAdministrationFailed = 313;
inline constexpr int kHisCreateFailed = 320;
inline constexpr int kRisCreateFailed = 322;
inline constexpr int kCasebookCreateFailed = 350;
inline constexpr int kNoPatientListDevice = 160;
inline constexpr int kClearDiscRange = 363;
inline constexpr int kClearDisc = 364;
inline constexpr int kValueRefused = 600;
}  // namespace LaunchMessage

// The commands that hand the user's objects to other parts of the
// installation: start files for the viewer, the report writer and the
// capture programs, Relayhouse commands, programs started by name and the
// outside automation objects.
class ArchiveLauncher {
 public:
  struct Services {
    suite::RelayhousePrompts& prompts;
    ProgramStarter& starter;
    suite::RelayhouseFactory relayhouse;
    suite::WaitClock& clock;
    AutomationFactory automation;
    const suite::WindowMessenger* windows = nullptr;  // null: no running program is looked for
  };

  enum class DeleteOutcome { Nothing, Removed, Refreshed, Failed };

  ArchiveLauncher(const ArchiveReader& reader, LaunchSettings settings,
                  const suite::StringTable& strings, Services services);

  const LaunchSettings& Settings() const { return m_settings; }
  // The start file the last command wrote (it belongs to the started program).
  const QString& LastStartFile() const { return m_lastStartFile; }

  // 32786: the entries' images in the viewer. False when nothing was started.
  bool ViewImages(const std::vector<ArchiveNode*>& entries);
  // 32799: the report of a study or report entry in the report writer.
  bool WriteReport(ArchiveNode& entry);

  // Relayhouse commands, each under the archive manager's waiting rule.
  suite::RelayhouseOutcome Send(const RelayhouseCommandRecord& record, bool wait);
  // Code 2 with the device's conditions; waits.
  bool QueryDevice(ArchiveNode& device);
  // 32772: code 3, after message 219. A wait the user abandons refreshes the
  // list from the database instead of taking the entries away unseen.
  DeleteOutcome Delete(CStowmarkDoc& doc, const std::vector<ArchiveNode*>& entries,
                       const QString& levelName);
  // 32822: code 3 on the device the patient-list device maps.
  DeleteOutcome DeleteMappedData(CStowmarkDoc& doc, const ArchiveNode& patientListDevice,
                                 const std::vector<ArchiveNode*>& entries,
                                 const QString& levelName);
  // 257/258 to another device.
  bool CopyTo(const std::vector<ArchiveNode*>& entries, const DeviceFunction& function);
  // 22: the images of one burnt disc or a range.
  bool ClearDiscImages(const ArchiveNode& device, const QString& first, const QString& last);
  // 259: a disc buffer's patient list into the patient-list device.
  bool RestoreDisc(const ArchiveNode& discBuffer, const ArchiveNode& root);

  // Programs started by name.
  bool StartAdministration();                        // 32790
  bool StartDiscWriting(const ArchiveNode& device);  // 32816
  bool StartStatistics();                            // 32807
  // 32805, 32806.
  bool ScanOrCapture(suite::CaptureKind kind, const DeviceFunction& function, ArchiveNode& entry);

  // Outside automation objects.
  bool ReadHisDetails(ArchiveNode& entry);  // 32817
  bool ReadRisDetails(ArchiveNode& entry);  // 32801
  // The case-history viewer: attached when a non-zero identifier is given,
  // told about every selected study, told to close at the end.
  bool AttachCasebook(int32_t identifier);
  void CasebookStudyChanged(const ArchiveNode& study);
  void DetachCasebook();

  // The study block of an entry's study, every column filled; false when the
  // entry has no study or it cannot be read.
  bool FillStudyBlock(const ArchiveNode& entry, db::STUDY_RECORD& record) const;

 private:
  bool StartProgram(const QString& program, const QStringList& arguments);
  bool ViewThroughViewerObject(const ArchiveNode& device, const QString& level,
                               const QString& objectText);
  bool WriteDetails(ArchiveNode& entry, const QList<int>& fields, const QVariant& texts);
  void ShowCallError(int code, const QString& text);

  const ArchiveReader& m_reader;
  LaunchSettings m_settings;
  const suite::StringTable& m_strings;
  Services m_services;
  QString m_lastStartFile;
  std::unique_ptr<AutomationClient> m_casebook;
};

}  // namespace tolmar::archive
