#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "database/ReportRecord.h"
#include "database/StudyRecord.h"
#include "reporter/document/ReportRights.h"

namespace tolmar::suite {
class ProfileStore;
}

namespace tolmar::reporter {

enum class ReportMode { NewPatient, NewStudy, NewReport, ModifyReport };

// "NEW PATIENT", "NEW STUDY", "NEW REPORT", "MODIFY REPORT".
QString ModeText(ReportMode mode);
std::optional<ReportMode> ModeFromText(const QString& text);

// What the document asks its views to do.
enum class UpdateHint {
  PageToDocument = 1,
  DocumentToPage = 2,  // and repaint
  RebuildPage = 3,     // from the current format
  ReloadDictionaries = 4,
};

class DocumentView {
 public:
  virtual ~DocumentView() = default;
  virtual void OnUpdate(UpdateHint hint) = 0;
};

// Report columns the document gives a meaning to.
namespace ReportColumn {
inline constexpr int kPatientNumber = 3;
inline constexpr int kSex = 6;
inline constexpr int kStudyKey = 20;
inline constexpr int kStudyUid = 21;
inline constexpr int kRequestKey = 22;
inline constexpr int kStudyDate = 24;
inline constexpr int kAddColumn = 36;  // written with "+n" or "-n" it counts
inline constexpr int kModality = 56;
inline constexpr int kReportId = 90;
inline constexpr int kFormatId = 91;
inline constexpr int kFlags = 92;
inline constexpr int kReportUid = 93;
inline constexpr int kWriteDate = 94;
inline constexpr int kAuditDate = 95;
inline constexpr int kWriter = 96;
inline constexpr int kAuditor = 97;
inline constexpr int kImageList = 113;
}  // namespace ReportColumn

// The report writer's document: one report of one study, its study row and
// report record addressed by column id, the editing and audit rules with the
// user's rights, the identifiers it generates and the report's image list.
class CReporterDoc {
 public:
  explicit CReporterDoc(ReportUser user = {});

  void SetUser(ReportUser user) { m_user = std::move(user); }
  const ReportUser& User() const { return m_user; }
  // Today, for dates written into the report (tests fix it).
  void SetClock(std::function<QDate()> today) { m_today = std::move(today); }
  QString Today() const;

  // Copies the records in, dates a new patient's study, marks a report that is
  // not being modified as new (format -1, written today by this user) and
  // clears the modified flag. False for an unknown mode.
  bool SetUpData(const QString& mode, const QString& station, const db::STUDY_RECORD& study,
                 const db::REPORT_RECORD& report);
  // A report start file's bytes; false when it is short or not "MODIFY REPORT".
  bool SetUpFromStartFile(std::span<const uint8_t> bytes);

  ReportMode Mode() const { return m_mode; }
  const QString& Station() const { return m_station; }
  // The station (device) text the viewer and the capture program are given.
  void SetStation(const QString& station) { m_station = station; }
  const db::STUDY_RECORD& Study() const { return m_study; }
  const db::REPORT_RECORD& Report() const { return m_report; }
  // After the report was stored: the row's keys and the stored state.
  void SetStored(int32_t reportId, int32_t studyKey);

  // The column as the page shows it (sex codes as 男 and 女).
  QString GetColumn(int columnId) const;
  // The guarded setter. True when the column was written (and the document
  // marked modified); false when it is locked, the rights refuse it or the
  // text is the one already stored.
  bool SetColumn(int columnId, const QString& text, bool force = false);
  // Merges the page's flag value into the low 12 bits; the audit bits stay.
  void SetPageFlags(int32_t value);
  uint32_t Flags() const { return static_cast<uint32_t>(m_report.F_RPT_FLAG); }

  bool IsModified() const { return m_modified; }
  void SetModified(bool modified);
  bool LockedFlag() const { return m_lockedFlag; }
  void SetLockedFlag(bool locked) { m_lockedFlag = locked; }
  bool Printed() const { return m_printed; }
  void SetPrinted(bool printed) { m_printed = printed; }

  bool IsLocked() const;
  bool MayAudit() const;
  bool MayCancelAudit() const;
  bool MayChangeFormat() const;

  // Audit pass and reject; false (nothing changed) when the user may not audit.
  bool AuditPass();
  bool AuditReject();
  // `allowed` is the trigger hook's answer for function 100 on column 22.
  bool CancelAudit(const std::function<bool(const QByteArray& requestKey)>& allowed);

  // New patient (32789) and new report (32790) after the user answered
  // message 145 ("clear everything?"). A new report never keeps the previous
  // report's key, so storing it adds a row. The patient counter comes from
  // the profile's Add/Value and goes to the column Add/ColID (default 22).
  void NewPatient(bool clearEverything, suite::ProfileStore* profile);
  void NewReport(bool clearEverything);

  // Identifiers for columns 3 and 21 when empty and, in the new modes, the
  // report's own (93); then the mode becomes "MODIFY REPORT". Nothing while
  // locked.
  void GenerateIdentifiers();
  // A report about to be stored gets its own identifier when it has none.
  void EnsureReportUid();

  // Image list (column 113): item 0 is the dictation sound, item n the
  // picture of the image box with column id n.
  QString ImageItem(int index) const;
  bool SetImageItem(int index, const QString& path);

  // The report's format (column 91) and its text.
  int32_t FormatId() const { return m_report.F_FMT_ID; }
  const QString& FormatText() const { return m_formatText; }
  // Sets the format the page is built from; the id goes through the setter.
  void SetFormat(int32_t id, const QString& text);
  // From the formats dialog: needs the right to change formats; rebuilds the page.
  bool ChangeFormat(int32_t id, const QString& text);

  void AddView(DocumentView* view);
  void RemoveView(DocumentView* view);
  void UpdateAllViews(UpdateHint hint);

 private:
  bool IsNewMode() const { return m_mode != ReportMode::ModifyReport; }
  QString Writer() const;
  void WriteRaw(int columnId, const QString& text);
  void SetAuditState(uint32_t bit);

  ReportUser m_user;
  std::function<QDate()> m_today;
  ReportMode m_mode = ReportMode::ModifyReport;
  QString m_station;
  db::STUDY_RECORD m_study;
  db::REPORT_RECORD m_report;
  bool m_modified = false;
  bool m_lockedFlag = false;
  bool m_printed = false;
  QString m_formatText;
  std::vector<DocumentView*> m_views;
};

}  // namespace tolmar::reporter
