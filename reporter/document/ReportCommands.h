#pragma once

#include <QImage>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>

#include "reporter/document/ReportStore.h"

namespace tolmar::db {
class DbConnection;
}
namespace tolmar::suite {
class ProfileStore;
class RegTabLibrary;
class StringTable;
class TriggerLibrary;
}  // namespace tolmar::suite

namespace tolmar::reporter {

class CReporterDoc;
class CReportPage;
class DictationCommands;
class PictureFiles;

// Command numbers of the report writer.
namespace Command {
inline constexpr int kInsertTerm = 32777;
inline constexpr int kPasteBitmap = 32785;
inline constexpr int kPasteImage = 32788;  // also what the viewer sends after putting an image on the clipboard
inline constexpr int kNewPatient = 32789;
inline constexpr int kNewReport = 32790;
inline constexpr int kExportPatient = 32799;
inline constexpr int kDeleteImage = 32800;
inline constexpr int kAuditPass = 32813;
inline constexpr int kCancelAudit = 32814;
inline constexpr int kShowImages = 32816;
inline constexpr int kAuditReject = 32817;
inline constexpr int kLoadDictionaries = 32821;
inline constexpr int kExamRequest = 32832;
inline constexpr int kCaptureStart = 32838;
inline constexpr int kCaptureWindow = 32839;
inline constexpr int kGrabStart = 32840;
inline constexpr int kGrabStop = 32841;
inline constexpr int kSaveAndOpen = 32847;
inline constexpr int kAuditSaveOpen = 32850;
inline constexpr int kAuditPrintSaveOpen = 32851;
inline constexpr int kRefresh = 32852;  // F5: the page again from the report
inline constexpr int kOpen = 57601;
inline constexpr int kSave = 57603;
inline constexpr int kPrint = 57607;
inline constexpr int kPrintPreview = 57609;
inline constexpr int kExit = 57665;
}  // namespace Command

// Texts the commands show (string table numbers).
namespace Message {
inline constexpr int kClearEverything = 145;
inline constexpr int kCaptureFailed = 155;
inline constexpr int kFormatMissing = 156;
inline constexpr int kPrintFirst = 159;
inline constexpr int kComCallError = 189;
inline constexpr int kViewerFailed = 190;
inline constexpr int kSaveChanges = 400;
inline constexpr int kStoreFailed = 401;
inline constexpr int kNoStudy = 402;
inline constexpr int kEmptyPrintArea = 403;
inline constexpr int kNoDatabase = 404;
inline constexpr int kStored = 405;
inline constexpr int kReadOnlyUser = 406;
inline constexpr int kFormatUnbalanced = 407;
inline constexpr int kExportFailed = 408;
inline constexpr int kNoImageTaken = 409;
}  // namespace Message

// Message boxes of the program (tests answer them).
class ReporterPrompts {
 public:
  enum class Answer { Yes, No, Cancel };
  virtual ~ReporterPrompts() = default;
  virtual void ShowMessage(int id, const QString& text) = 0;
  virtual Answer Ask(int id, const QString& text, bool withCancel) = 0;
  // A short note in the status bar.
  virtual void ShowStatus(const QString& /*text*/) {}
};

// One automation object the commands call (the viewer, the capture component).
class AutomationCall {
 public:
  virtual ~AutomationCall() = default;
  virtual bool Invoke(int method, QVariantList& arguments, QVariant& result, QString* error) = 0;
  // Lets go without ending the server.
  virtual void Detach() = 0;
};

struct CommandServices {
  std::function<db::DbConnection*()> database;
  // Creates the object (attachOnly: only a running one). Null when it cannot.
  std::function<std::unique_ptr<AutomationCall>(const QString& identifier, bool attachOnly)> automation;
  // Restores the window of that title and puts it behind ours; false when none runs.
  std::function<bool(const QString& title)> placeBehind;
  std::function<QImage()> clipboardImage;
  const suite::RegTabLibrary* regTab = nullptr;
  const suite::TriggerLibrary* trigger = nullptr;
  suite::ProfileStore* profile = nullptr;
  PictureFiles* pictures = nullptr;
  DictationCommands* dictation = nullptr;  // recording and playing (32822..32826)
  intptr_t mainWindow = 0;
  QString stowmarkTitle = QStringLiteral("Stowmark");
  int appType = 0;  // General "AppType": 1 turns the viewer command off
};

// The commands of the report writer on its document and page. The program's
// menus and the viewer's window message call Run; the same code runs in the
// tests with answers and outside objects of their own.
class ReportCommands {
 public:
  ReportCommands(CReporterDoc& document, CReportPage& page, ReporterPrompts& prompts,
                 const suite::StringTable& strings, CommandServices services);
  ~ReportCommands();

  bool IsEnabled(int command) const;
  // False when the command did not run or did not finish.
  bool Run(int command);

  // 57603: the page into the report, then the report into T_REPORT.
  bool Save();
  // Closing the report: asks to store unsaved changes (store, discard or
  // cancel). False keeps the report open.
  bool QueryClose();
  // The viewer's picture (the clipboard after its command 32788).
  bool TakeViewerImage();
  // After a successful print.
  void MarkPrinted();
  const StoreResult& LastStore() const { return m_lastStore; }

  static const char* const kViewerObject;
  static const char* const kCaptureObject;

 private:
  bool AuditThenSaveAndOpen(bool requirePrinted);
  bool ShowImages();
  bool StartCapture();
  bool CallCapture(int method, QVariantList arguments, QVariant* result = nullptr);
  bool ExportPatient();
  bool OpenArchive();
  void CommitPage();
  QString Text(int id, const QStringList& arguments = {}) const;

  CReporterDoc& m_document;
  CReportPage& m_page;
  ReporterPrompts& m_prompts;
  const suite::StringTable& m_strings;
  CommandServices m_services;
  std::unique_ptr<AutomationCall> m_capture;
  bool m_captureShown = false;
  StoreResult m_lastStore;
};

}  // namespace tolmar::reporter
