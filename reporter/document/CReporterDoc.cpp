/*
 * Keeps one study row and one report record and handles every read and write of them by column id,
 * converting between the page's text and the stored UTF-8 bytes. SetUpData loads the records and
 * the mode; SetUpFromStartFile decodes a start file into records first. GetColumn and SetColumn
 * then serve the page, and SetColumn refuses edits that IsLocked, the protected-column rule or
 * MayAudit reject. The audit, new-patient, new-report and identifier methods write columns and the
 * flag word directly through WriteRaw and set the modified flag, and several of them then push the
 * result to the registered views with UpdateAllViews. Together, the mode, the user's rights, the
 * flag bits and the writer column decide locking and audit rights, so changing any one of them
 * changes what the page may edit.
 */
#include "reporter/document/CReporterDoc.h"

#include <algorithm>

#include "reporter/document/DigitText.h"
#include "reporter/document/ReportUids.h"
#include "suite/ItemText.h"
#include "suite/ProfileStore.h"
#include "suite/RecordBlocks.h"
#include "suite/ReportStartFile.h"

namespace tolmar::reporter {
namespace {

// The records hold bytes and the page works with QString, so every column goes through this pair
// as UTF-8 in both directions.
std::string Bytes(const QString& text) { return text.toUtf8().toStdString(); }
QString Text(const std::string& bytes) { return QString::fromUtf8(bytes); }

// Removes only trailing whitespace and keeps leading blanks, so "NEW REPORT  " matches "NEW
// REPORT" but " NEW REPORT" does not.
QString RightTrimmed(QString text) {
  qsizetype end = text.size();
  while (end > 0 && text[end - 1].isSpace()) --end;
  text.truncate(end);
  return text;
}

// These are the flag, audit date, writer and auditor columns; SetColumn refuses them for
// non-administrators unless it is called with force.
bool IsProtectedColumn(int columnId) {
  return columnId == ReportColumn::kFlags || columnId == ReportColumn::kAuditDate ||
         columnId == ReportColumn::kWriter || columnId == ReportColumn::kAuditor;
}

// The sex column holds "M", "F" or "O"; the page shows 男, 女 or nothing.
QString SexShown(const QString& stored) {
  if (stored == QStringLiteral("M")) return QStringLiteral("男");
  if (stored == QStringLiteral("F")) return QStringLiteral("女");
  if (stored == QStringLiteral("O")) return {};
  return stored;
}

// Only 男 and 女 are translated back; any other text, including the empty text that "O" is shown as,
// is stored as it is given.
QString SexStored(const QString& shown) {
  if (shown == QStringLiteral("男")) return QStringLiteral("M");
  if (shown == QStringLiteral("女")) return QStringLiteral("F");
  return shown;
}

}  // namespace

// Gives the texts that ModeFromText matches against; a value outside the four cases gives empty
// text.
QString ModeText(ReportMode mode) {
  switch (mode) {
    case ReportMode::NewPatient:
      return QStringLiteral("NEW PATIENT");
    case ReportMode::NewStudy:
      return QStringLiteral("NEW STUDY");
    case ReportMode::NewReport:
      return QStringLiteral("NEW REPORT");
    case ReportMode::ModifyReport:
      return QStringLiteral("MODIFY REPORT");
  }
  return {};
}

// Tries each mode in turn. The match is case-sensitive and ignores only trailing blanks, and
// anything else gives nullopt.
std::optional<ReportMode> ModeFromText(const QString& text) {
  for (ReportMode mode : {ReportMode::NewPatient, ReportMode::NewStudy, ReportMode::NewReport,
                          ReportMode::ModifyReport}) {
    if (RightTrimmed(text) == ModeText(mode)) return mode;
  }
  return std::nullopt;
}

CReporterDoc::CReporterDoc(ReportUser user) : m_user(std::move(user)) {}

QString CReporterDoc::Today() const {
  // A clock set with SetClock takes the place of the system date. The text is zero-padded year,
  // month and day, with four digits, then two and two, separated by dots.
  const QDate today = m_today ? m_today() : QDate::currentDate();
  return QString::asprintf("%04d.%02d.%02d", today.year(), today.month(), today.day());
}

bool CReporterDoc::SetUpData(const QString& mode, const QString& station,
                             const db::STUDY_RECORD& study, const db::REPORT_RECORD& report) {
  const std::optional<ReportMode> parsed = ModeFromText(mode);
  if (!parsed) return false;
  m_mode = *parsed;
  m_station = station;
  m_study = study;
  m_report = report;
  // Only the new-patient and new-study modes date the study, and only when its date column is
  // blank, so a date that came with the study is kept.
  if ((m_mode == ReportMode::NewPatient || m_mode == ReportMode::NewStudy) &&
      GetColumn(ReportColumn::kStudyDate).trimmed().isEmpty()) {
    WriteRaw(ReportColumn::kStudyDate, Today());
  }
  // Every mode except ModifyReport resets the format to -1 and stamps today's date and this user
  // as the writer, whatever the incoming record held.
  if (m_mode != ReportMode::ModifyReport) {
    WriteRaw(ReportColumn::kFormatId, QStringLiteral("-1"));
    WriteRaw(ReportColumn::kWriteDate, Today());
    WriteRaw(ReportColumn::kWriter, m_user.name);
  } else if (Writer().isEmpty() && !m_user.name.trimmed().isEmpty()) {
    // A report nobody has written yet (the archive manager hands over a study
    // without one) is written by whoever opens it; otherwise only auditors
    // could ever write it.
    WriteRaw(ReportColumn::kWriteDate, Today());
    WriteRaw(ReportColumn::kWriter, m_user.name);
  }
  // The writes above belong to setting up, not to editing, so the flag is cleared last and a
  // freshly loaded document does not ask to be saved.
  m_modified = false;
  return true;
}

bool CReporterDoc::SetUpFromStartFile(std::span<const uint8_t> bytes) {
  suite::ReportStartFile file;
  // A decode failure, or a study or report block that does not parse, returns false before the
  // document is touched.
  if (suite::ReportStartFile::Decode(bytes, file) != suite::StartFileError::None) return false;
  db::STUDY_RECORD study;
  db::REPORT_RECORD report;
  if (!study.FromBytes(file.studyBlock) || !report.ReadFixedPart(file.reportBlock)) return false;
  auto memos = report.Memos();
  // Copies the decoded memo texts into the report's memo fields in the order Memos lists them.
  for (size_t i = 0; i < memos.size(); ++i) *memos[i] = file.texts[i];
  // The start file carries no station, so the station is set empty.
  return SetUpData(QString::fromLatin1(file.mode.c_str()), QString(), study, report);
}

// Stores the database keys of the row just written and clears the modified flag, so the page shows
// a saved state.
void CReporterDoc::SetStored(int32_t reportId, int32_t studyKey) {
  m_report.F_RPT_ID = reportId;
  m_report.F_STU_ID = studyKey;
  m_modified = false;
}

QString CReporterDoc::Writer() const { return GetColumn(ReportColumn::kWriter).trimmed(); }

// Every column is read as UTF-8 text; only the sex column is mapped to its shown form.
QString CReporterDoc::GetColumn(int columnId) const {
  const QString stored = Text(db::ReadRecordColumn(m_study, m_report, columnId));
  return columnId == ReportColumn::kSex ? SexShown(stored) : stored;
}

void CReporterDoc::WriteRaw(int columnId, const QString& text) {
  db::WriteRecordColumn(m_study, m_report, columnId, Bytes(text));
}

// The checks run in this order: the lock, then protected columns (skipped by force or for
// administrators), then the auditor column, which needs MayAudit even when forced.
bool CReporterDoc::SetColumn(int columnId, const QString& text, bool force) {
  if (IsLocked()) return false;
  if (!force && !m_user.IsAdministrator() && IsProtectedColumn(columnId)) return false;
  if (columnId == ReportColumn::kAuditor && !MayAudit()) return false;

  QString stored = text;
  if (columnId == ReportColumn::kSex) stored = SexStored(text);
  const QString current = Text(db::ReadRecordColumn(m_study, m_report, columnId));
  // A signed text on the counting column is added to the stored value, so "+5" on a stored "10"
  // stores "15"; unsigned text replaces the value.
  if (columnId == ReportColumn::kAddColumn && (text.startsWith(u'+') || text.startsWith(u'-'))) {
    stored = AddDecimalTexts(current, text);
  }
  // Compared as it would be stored (cut to the field, numbers as they read back).
  db::STUDY_RECORD study = m_study;
  db::REPORT_RECORD report = m_report;
  // The trial write goes to copies, so a write the record refuses returns false and leaves the
  // document unchanged.
  if (!db::WriteRecordColumn(study, report, columnId, Bytes(stored))) return false;
  // Comparing the value as it reads back means a text that the field cuts or normalises to the
  // current value counts as no change and does not mark the document modified.
  if (RightTrimmed(Text(db::ReadRecordColumn(study, report, columnId))) == RightTrimmed(current)) {
    return false;
  }
  m_study = std::move(study);
  m_report = std::move(report);
  m_modified = true;

  // Setting the auditor by hand on a report that is not final keeps the flags in step: a non-blank
  // name sets Audited, clears Rejected and dates the audit today; a blank name clears Audited and
  // the date.
  if (columnId == ReportColumn::kAuditor && (Flags() & ReportFlag::kFinal) == 0) {
    const bool audited = !GetColumn(ReportColumn::kAuditor).trimmed().isEmpty();
    uint32_t flags = Flags();
    flags = audited ? ((flags | ReportFlag::kAudited) & ~ReportFlag::kRejected)
                    : (flags & ~ReportFlag::kAudited);
    m_report.F_RPT_FLAG = static_cast<int32_t>(flags);
    WriteRaw(ReportColumn::kAuditDate, audited ? Today() : QString());
  }
  return true;
}

void CReporterDoc::SetPageFlags(int32_t value) {
  // The page owns only the low bits: whatever it shows, it never audits.
  const uint32_t flags =
      (Flags() & ~ReportFlag::kPageBits) | (static_cast<uint32_t>(value) & ReportFlag::kPageBits);
  // An unchanged flag word returns early, so the document is not marked modified.
  if (flags == Flags()) return;
  // IsLocked reads the flags, so it is taken before they change. A locked document still stores
  // the page bits but is not marked modified.
  const bool locked = IsLocked();
  m_report.F_RPT_FLAG = static_cast<int32_t>(flags);
  if (!locked) m_modified = true;
}

void CReporterDoc::SetModified(bool modified) {
  // Marking the document modified is refused while it is locked; clearing the flag is always
  // allowed.
  if (modified && IsLocked()) return;
  m_modified = modified;
}

// The explicit lock flag or a user with no editing right locks the document. Someone who may
// audit, or any new mode, unlocks it. Otherwise only the writer's own report is editable, and only
// until it is audited: user A modifying A's unaudited report may edit it, and after the audit may
// not.
bool CReporterDoc::IsLocked() const {
  if (m_lockedFlag || !m_user.MayEditAtAll()) return true;
  if (MayAudit() || IsNewMode()) return false;
  const bool ownReport = !m_user.name.trimmed().isEmpty() && Writer() == m_user.name.trimmed();
  return !(ownReport && (Flags() & ReportFlag::kAudited) == 0);
}

// Needs a non-blank user name and a report that is neither audited nor final. Administrators may
// then always audit; others need the audit right, ModifyReport mode and a report written by
// someone else.
bool CReporterDoc::MayAudit() const {
  if (m_user.name.trimmed().isEmpty()) return false;
  if ((Flags() & (ReportFlag::kAudited | ReportFlag::kFinal)) != 0) return false;
  if (m_user.IsAdministrator()) return true;
  return m_user.HasAuditRight() && m_mode == ReportMode::ModifyReport &&
         Writer() != m_user.name.trimmed();
}

bool CReporterDoc::MayCancelAudit() const {
  return (Flags() & ReportFlag::kAudited) != 0 && m_user.IsAdministrator();
}

// New modes always allow a format change; in ModifyReport mode it needs administrator rights or
// the change-format function right.
bool CReporterDoc::MayChangeFormat() const {
  return m_user.IsAdministrator() || m_mode != ReportMode::ModifyReport ||
         (m_user.functionRights & Right::kChangeFormat) != 0;
}

// Both decision bits are cleared first, so pass and reject exclude each other. The bit is set only
// when the auditor name just written reads back non-blank. These writes bypass SetColumn and its
// checks.
void CReporterDoc::SetAuditState(uint32_t bit) {
  WriteRaw(ReportColumn::kAuditor, m_user.name);
  uint32_t flags = Flags() & ~(ReportFlag::kAudited | ReportFlag::kRejected);
  if (!GetColumn(ReportColumn::kAuditor).trimmed().isEmpty()) flags |= bit;
  m_report.F_RPT_FLAG = static_cast<int32_t>(flags);
  WriteRaw(ReportColumn::kAuditDate, Today());
  m_modified = true;
  UpdateAllViews(UpdateHint::DocumentToPage);
}

bool CReporterDoc::AuditPass() {
  if (!MayAudit()) return false;
  SetAuditState(ReportFlag::kAudited);
  return true;
}

bool CReporterDoc::AuditReject() {
  if (!MayAudit()) return false;
  SetAuditState(ReportFlag::kRejected);
  return true;
}

bool CReporterDoc::CancelAudit(const std::function<bool(const QByteArray&)>& allowed) {
  if (!MayCancelAudit()) return false;
  // The hook gets the request-key column as UTF-8. When there is no hook, nothing beyond
  // MayCancelAudit is checked.
  if (allowed && !allowed(GetColumn(ReportColumn::kRequestKey).toUtf8())) return false;
  WriteRaw(ReportColumn::kAuditor, QString());
  WriteRaw(ReportColumn::kAuditDate, QString());
  m_report.F_RPT_FLAG =
      static_cast<int32_t>(Flags() & ~(ReportFlag::kAudited | ReportFlag::kRejected));
  m_modified = true;
  UpdateAllViews(UpdateHint::DocumentToPage);
  return true;
}

void CReporterDoc::NewPatient(bool clearEverything, suite::ProfileStore* profile) {
  // Clearing everything keeps only the modality and the format id. Otherwise the study and report
  // stay, and only the patient number, study UID, audit columns and flags are blanked.
  if (clearEverything) {
    const QString modality = GetColumn(ReportColumn::kModality);
    const int32_t format = m_report.F_FMT_ID;
    m_study = db::STUDY_RECORD();
    m_report = db::REPORT_RECORD();
    m_report.F_FMT_ID = format;
    WriteRaw(ReportColumn::kModality, modality);
  } else {
    for (int column : {ReportColumn::kPatientNumber, ReportColumn::kStudyUid,
                       ReportColumn::kAuditor, ReportColumn::kAuditDate, ReportColumn::kFlags}) {
      WriteRaw(column, QString());
    }
  }
  // Whatever stays, the new patient's report is a new row.
  m_report.F_RPT_ID = 0;
  // A non-empty Add/Value counter is counted on (for example "CT0099" to "CT0100") and written
  // back to the profile before the new value goes into the column named by Add/ColID; an empty
  // counter skips this.
  if (profile) {
    const QString counter =
        profile->GetProfileString(QStringLiteral("Add"), QStringLiteral("Value"), {});
    if (!counter.isEmpty()) {
      const QString next = CountOnDigits(counter);
      profile->WriteProfileString(QStringLiteral("Add"), QStringLiteral("Value"), next);
      WriteRaw(profile->GetProfileInt(QStringLiteral("Add"), QStringLiteral("ColID"),
                                      ReportColumn::kRequestKey),
               next);
    }
  }
  // The mode, writer and write date are set last, so they hold even after a full clear.
  m_mode = ReportMode::NewPatient;
  WriteRaw(ReportColumn::kWriter, m_user.name);
  WriteRaw(ReportColumn::kWriteDate, Today());
  m_modified = true;
  UpdateAllViews(UpdateHint::DocumentToPage);
}

void CReporterDoc::NewReport(bool clearEverything) {
  // The study row is always kept; clearing everything resets the whole report record except its
  // format id.
  if (clearEverything) {
    const int32_t format = m_report.F_FMT_ID;
    m_report = db::REPORT_RECORD();
    m_report.F_FMT_ID = format;
  } else {
    for (int column : {ReportColumn::kReportUid, ReportColumn::kAuditor, ReportColumn::kAuditDate,
                       ReportColumn::kFlags}) {
      WriteRaw(column, QString());
    }
  }
  // A new report never takes the previous report's key: storing it adds a row.
  m_report.F_RPT_ID = 0;
  m_mode = ReportMode::NewReport;
  WriteRaw(ReportColumn::kWriter, m_user.name);
  WriteRaw(ReportColumn::kWriteDate, Today());
  m_modified = true;
  UpdateAllViews(UpdateHint::DocumentToPage);
}

void CReporterDoc::GenerateIdentifiers() {
  // A locked document gets no identifiers and its mode stays as it is.
  if (IsLocked()) return;
  if (GetColumn(ReportColumn::kPatientNumber).trimmed().isEmpty()) {
    WriteRaw(ReportColumn::kPatientNumber, NewPatientUid());
    m_modified = true;
  }
  if (GetColumn(ReportColumn::kStudyUid).trimmed().isEmpty()) {
    WriteRaw(ReportColumn::kStudyUid, NewStudyUid());
    m_modified = true;
  }
  // The new modes always get a fresh report UID and the study's key. Switching to ModifyReport
  // means a second call does not issue another report UID.
  if (IsNewMode()) {
    WriteRaw(ReportColumn::kReportUid, NewReportUid());
    m_report.F_STU_ID = m_study.GetInteger(ReportColumn::kStudyKey);
    m_mode = ReportMode::ModifyReport;
    m_modified = true;
  }
}

// This skips the lock check and does not mark the document modified, unlike GenerateIdentifiers.
void CReporterDoc::EnsureReportUid() {
  if (GetColumn(ReportColumn::kReportUid).trimmed().isEmpty()) {
    WriteRaw(ReportColumn::kReportUid, NewReportUid());
  }
}

// A negative index, or one past the end of the split list, gives empty text.
QString CReporterDoc::ImageItem(int index) const {
  if (index < 0) return {};
  const QStringList items = suite::SplitItems(GetColumn(ReportColumn::kImageList));
  return index < items.size() ? items[index] : QString();
}

bool CReporterDoc::SetImageItem(int index, const QString& path) {
  if (index < 0) return false;
  QStringList items = suite::SplitItems(GetColumn(ReportColumn::kImageList));
  while (items.size() <= index) items << QString();
  items[index] = path;
  return SetColumn(ReportColumn::kImageList, suite::JoinItems(items));
}

// Sets the format directly, with no rights check, and does not mark the document modified.
void CReporterDoc::SetFormat(int32_t id, const QString& text) {
  m_report.F_FMT_ID = id;
  m_formatText = text;
}

bool CReporterDoc::ChangeFormat(int32_t id, const QString& text) {
  if (!MayChangeFormat() || IsLocked()) return false;
  // The page is rebuilt whatever SetColumn answers, for example when the id is unchanged.
  SetColumn(ReportColumn::kFormatId, QString::number(id));
  m_formatText = text;
  UpdateAllViews(UpdateHint::RebuildPage);
  return true;
}

// A null view or one already registered is ignored. The document only keeps pointers and does not
// own its views.
void CReporterDoc::AddView(DocumentView* view) {
  if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
    m_views.push_back(view);
}

void CReporterDoc::RemoveView(DocumentView* view) { std::erase(m_views, view); }

void CReporterDoc::UpdateAllViews(UpdateHint hint) {
  // A view may remove itself while it handles the hint.
  const std::vector<DocumentView*> views = m_views;
  for (DocumentView* view : views) {
    // A view removed by an earlier view's handler is skipped and is not called after its removal.
    if (std::find(m_views.begin(), m_views.end(), view) != m_views.end()) view->OnUpdate(hint);
  }
}

}  // namespace tolmar::reporter
