// The report document's own rules: the guarded setter with the user's rights
// in each mode, audit state, counters, identifiers and the image list.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "reporter/document/CReporterDoc.h"
#include "reporter/document/DigitText.h"
#include "suite/ProfileStore.h"
#include "suite/ReportStartFile.h"

namespace tolmar::reporter {
namespace {

// Right bits as these tests pass them: kWrite and kAudit go into the user's function rights, and
// kAdmin into the system rights (see User below).
constexpr uint32_t kWrite = 0x40;
constexpr uint32_t kAudit = 0x2000;
constexpr uint32_t kAdmin = 0x20000;

// Sets the two other ReportUser fields to zero, so the rights cases differ only by name, function
// rights and system rights.
ReportUser User(const char* name, uint32_t functionRights, uint32_t systemRights = 0) {
  return {QString::fromUtf8(name), 0, functionRights, systemRights, 0};
}

// A stored report with fixed keys (report 5, study 42, format 3) and "old findings" in the first
// memo, which the tests read back as column 108; flags give the audit bits a case starts from.
db::REPORT_RECORD ReportBy(const char* writer, int32_t flags = 0) {
  db::REPORT_RECORD report;
  report.F_RPT_ID = 5;
  report.F_STU_ID = 42;
  report.F_FMT_ID = 3;
  report.F_RPT_FLAG = flags;
  report.F_RPT_WRITER = writer;
  report.F_MEMO_SPARE[0] = "old findings";
  return report;
}

// The study row every Fixture loads: column 20 matches the report's study id 42, column 6 holds
// the code M that SexColumn shows as 男, column 22 is the key CancelAudit hands its callback, and
// column 56 is the modality NewPatient keeps.
db::STUDY_RECORD Study() {
  db::STUDY_RECORD study;
  study.SetColumn(20, "42");
  study.SetColumn(4, "张伟");
  study.SetColumn(6, "M");
  study.SetColumn(22, "A2026");
  study.SetColumn(36, "10");
  study.SetColumn(56, "CT");
  return study;
}

// Pins the clock to 2026-03-09 before SetUpData, so every date the document stamps reads
// 2026.03.09; a refused setup fails the test.
struct Fixture {
  CReporterDoc doc;
  explicit Fixture(ReportUser user, const char* mode = "MODIFY REPORT", const char* writer = "wang",
                   int32_t flags = 0)
      : doc(std::move(user)) {
    doc.SetClock([] { return QDate(2026, 3, 9); });
    EXPECT_TRUE(doc.SetUpData(QString::fromLatin1(mode), {}, Study(), ReportBy(writer, flags)));
  }
};

// One row of the rights table: who opens whose report in which mode with which flags, and the lock
// and audit verdict expected.
struct RightsCase {
  const char* name;
  ReportUser user;
  const char* mode;
  const char* writer;
  int32_t flags;
  bool locked;
  bool mayAudit;
};

class EditingRights : public ::testing::TestWithParam<RightsCase> {};

// The lock alone decides the outcome: a locked document refuses the findings, keeps the stored
// text and stays unmodified, while an unlocked one takes the text and is marked modified.
TEST_P(EditingRights, DecideWhetherTheFindingsChange) {
  const RightsCase& c = GetParam();
  Fixture f(c.user, c.mode, c.writer, c.flags);
  EXPECT_EQ(f.doc.IsLocked(), c.locked);
  EXPECT_EQ(f.doc.MayAudit(), c.mayAudit);
  EXPECT_EQ(f.doc.SetColumn(108, QStringLiteral("new findings")), !c.locked);
  EXPECT_EQ(f.doc.GetColumn(108),
            c.locked ? QStringLiteral("old findings") : QStringLiteral("new findings"));
  EXPECT_EQ(f.doc.IsModified(), !c.locked);
}

// The rows expect a kWrite user to edit only their own unaudited report unless they also hold
// kAudit, reports flagged 0x1000 or 0x800 to lock even for an auditor, auditing to need a user
// name and either kAudit on someone else's report or kAdmin, and kAudit or kAdmin without edit
// bits to leave the report locked.
INSTANTIATE_TEST_SUITE_P(
    Modes, EditingRights,
    ::testing::Values(
        RightsCase{"WriterOnOwnReport", User("wang", kWrite), "MODIFY REPORT", "wang", 0, false,
                   false},
        RightsCase{"WriterOnOwnAuditedReport", User("wang", kWrite), "MODIFY REPORT", "wang",
                   0x1000, true, false},
        RightsCase{"WriterOnAnothersReport", User("li", kWrite), "MODIFY REPORT", "wang", 0, true,
                   false},
        RightsCase{"AuditorOnAnothersReport", User("li", kWrite | kAudit), "MODIFY REPORT", "wang",
                   0, false, true},
        RightsCase{"AuditorOnOwnReportMayNotAuditIt", User("wang", kWrite | kAudit),
                   "MODIFY REPORT", "wang", 0, false, false},
        RightsCase{"AuditorOnAnAuditedReport", User("li", kWrite | kAudit), "MODIFY REPORT", "wang",
                   0x1000, true, false},
        RightsCase{"FinalReportIsNotAuditedAgain", User("li", kWrite | kAudit), "MODIFY REPORT",
                   "wang", 0x800, true, false},
        RightsCase{"WriterInANewReport", User("li", kWrite), "NEW REPORT", "wang", 0, false, false},
        RightsCase{"AuditRightAloneDoesNotEdit", User("li", kAudit), "MODIFY REPORT", "wang", 0,
                   true, true},
        RightsCase{"AdministratorWithoutEditBits", User("root", 0, kAdmin), "MODIFY REPORT", "wang",
                   0, true, true},
        RightsCase{"AdministratorAuditsAnything", User("root", 0x80, kAdmin), "MODIFY REPORT",
                   "root", 0, false, true},
        RightsCase{"NoUserNameNeverAudits", User("", kWrite | kAudit), "MODIFY REPORT", "wang", 0,
                   true, false},
        RightsCase{"NoRightsAtAll", User("wang", 0), "MODIFY REPORT", "wang", 0, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// SetLockedFlag outranks an administrator with kWrite and a forced write, and while it is set,
// SetModified(true) has no effect.
TEST(GuardedSetter, ALockedFlagLocksEverything) {
  Fixture f(User("root", kWrite, kAdmin));
  f.doc.SetLockedFlag(true);
  EXPECT_FALSE(f.doc.SetColumn(108, QStringLiteral("x"), true));
  f.doc.SetModified(true);
  EXPECT_FALSE(f.doc.IsModified());
}

// A writer cannot write column 96 or 92 plainly; forcing opens 92, whose value ends up in Flags (1
// here), but the auditor column 97 stays shut to a user who may not audit. An administrator on
// their own report writes 96 without force.
TEST(GuardedSetter, ProtectedColumnsNeedForceOrTheAdministrator) {
  Fixture writer(User("wang", kWrite));
  EXPECT_FALSE(writer.doc.SetColumn(96, QStringLiteral("li")));
  EXPECT_FALSE(writer.doc.SetColumn(92, QStringLiteral("1")));
  EXPECT_TRUE(writer.doc.SetColumn(92, QStringLiteral("1"), true));
  EXPECT_EQ(writer.doc.Flags(), 1u);
  // Even forced, the auditor column needs someone who may audit.
  EXPECT_FALSE(writer.doc.SetColumn(97, QStringLiteral("wang"), true));

  Fixture admin(User("root", kWrite, kAdmin), "MODIFY REPORT", "root");
  EXPECT_TRUE(admin.doc.SetColumn(96, QStringLiteral("zhao")));
  EXPECT_EQ(admin.doc.GetColumn(96), QStringLiteral("zhao"));
}

// Forcing the auditor on a report flagged 0x2000 swaps that bit for 0x1000, keeps the low bits 0x3
// and stamps the clock's date into column 95.
TEST(GuardedSetter, WritingTheAuditorSetsTheAuditStateAndDate) {
  Fixture f(User("li", kWrite | kAudit), "MODIFY REPORT", "wang", 0x2000 | 0x3);
  ASSERT_TRUE(f.doc.SetColumn(97, QStringLiteral("li"), true));
  EXPECT_EQ(f.doc.Flags(), 0x1000u | 0x3u);
  EXPECT_EQ(f.doc.GetColumn(95), QStringLiteral("2026.03.09"));
}

// Texts are compared after right trimming, so trailing spaces added to the stored findings are no
// change. A value longer than its field is cut first (40 x to the 32 of the name) and then
// compared, so writing it again changes nothing.
TEST(GuardedSetter, TheSameTextRightTrimmedChangesNothing) {
  Fixture f(User("wang", kWrite));
  EXPECT_FALSE(f.doc.SetColumn(108, QStringLiteral("old findings  ")));
  EXPECT_FALSE(f.doc.IsModified());
  // Cut to the field (32 bytes of the name), the same text again is no change.
  const QString longName = QString(40, u'x');
  EXPECT_TRUE(f.doc.SetColumn(4, longName));
  EXPECT_EQ(f.doc.GetColumn(4), QString(32, u'x'));
  f.doc.SetModified(false);
  EXPECT_FALSE(f.doc.SetColumn(4, longName));
  EXPECT_FALSE(f.doc.IsModified());
}

struct AddCase {
  const char* stored;
  const char* written;
  const char* result;
};

class CountingColumn : public ::testing::TestWithParam<AddCase> {};

// Column 36 adds a signed text to the stored number (10 and +5 give 15, 10 and -25 give -15) but
// takes an unsigned one as it is (7); a stored non-number counts as 0, and the sum is kept as
// decimal text, so seventeen nines plus one gains a digit.
TEST_P(CountingColumn, SignedTextsAreAddedToTheStoredNumber) {
  Fixture f(User("wang", kWrite));
  // The fixture's study already holds 10 in column 36, so writing "10" can be refused as no
  // change; either way the column must hold the stored value before the add.
  ASSERT_TRUE(f.doc.SetColumn(36, QString::fromLatin1(GetParam().stored)) ||
              f.doc.GetColumn(36) == QString::fromLatin1(GetParam().stored));
  f.doc.SetColumn(36, QString::fromLatin1(GetParam().written));
  EXPECT_EQ(f.doc.GetColumn(36), QString::fromLatin1(GetParam().result));
}

INSTANTIATE_TEST_SUITE_P(Values, CountingColumn,
                         ::testing::Values(AddCase{"10", "+5", "15"}, AddCase{"10", "7", "7"},
                                           AddCase{"10", "-25", "-15"}, AddCase{"abc", "+5", "5"},
                                           AddCase{"99999999999999999", "+1",
                                                   "100000000000000000"}));

// Column 6 shows the stored M as 男 and stores 女 as F; an unknown text such as X is stored
// unchanged, while O reads back empty.
TEST(SexColumn, ShownAsCharactersStoredAsCodes) {
  Fixture f(User("wang", kWrite));
  EXPECT_EQ(f.doc.GetColumn(6), QStringLiteral("男"));
  ASSERT_TRUE(f.doc.SetColumn(6, QStringLiteral("女")));
  EXPECT_EQ(f.doc.Study().GetColumn(6), "F");
  EXPECT_EQ(f.doc.GetColumn(6), QStringLiteral("女"));
  ASSERT_TRUE(f.doc.SetColumn(6, QStringLiteral("X")));
  EXPECT_EQ(f.doc.Study().GetColumn(6), "X");
  ASSERT_TRUE(f.doc.SetColumn(6, QStringLiteral("O")));
  EXPECT_EQ(f.doc.GetColumn(6), QString());
}

// Reject writes the user li into 97, the date into 95 and sets 0x2000; pass then moves to 0x1000
// and keeps 0x5. Once passed, only an administrator may cancel, and CancelAudit asks its callback
// with the study's column 22 key A2026: false leaves the flags alone, true drops the audit bits
// and empties 97 and 95.
TEST(AuditCommands, PassRejectAndCancel) {
  Fixture f(User("li", kWrite | kAudit), "MODIFY REPORT", "wang", 0x5);
  ASSERT_TRUE(f.doc.AuditReject());
  EXPECT_EQ(f.doc.Flags(), 0x2000u | 0x5u);
  EXPECT_EQ(f.doc.GetColumn(97), QStringLiteral("li"));
  EXPECT_EQ(f.doc.GetColumn(95), QStringLiteral("2026.03.09"));
  ASSERT_TRUE(f.doc.AuditPass());
  EXPECT_EQ(f.doc.Flags(), 0x1000u | 0x5u);
  // Audited: no second audit, and only the administrator cancels.
  EXPECT_FALSE(f.doc.AuditPass());
  EXPECT_FALSE(f.doc.MayCancelAudit());
  EXPECT_FALSE(f.doc.CancelAudit({}));

  f.doc.SetUser(User("root", kWrite, kAdmin));
  QByteArray asked;
  EXPECT_FALSE(f.doc.CancelAudit([&](const QByteArray& key) {
    asked = key;
    return false;
  }));
  EXPECT_EQ(asked, QByteArray("A2026"));
  EXPECT_EQ(f.doc.Flags(), 0x1000u | 0x5u);
  ASSERT_TRUE(f.doc.CancelAudit([](const QByteArray&) { return true; }));
  EXPECT_EQ(f.doc.Flags(), 0x5u);
  EXPECT_TRUE(f.doc.GetColumn(97).isEmpty());
  EXPECT_TRUE(f.doc.GetColumn(95).isEmpty());
}

// The writer's own audited report is locked, and the right to cancel the audit comes only with
// kAdmin for the same user.
TEST(AuditCommands, AnAuditedReportIsLockedForItsWriter) {
  Fixture f(User("wang", kWrite), "MODIFY REPORT", "wang", 0x1000);
  EXPECT_TRUE(f.doc.IsLocked());
  EXPECT_FALSE(f.doc.MayCancelAudit());
  f.doc.SetUser(User("wang", kWrite, kAdmin));
  EXPECT_TRUE(f.doc.MayCancelAudit());
}

// SetPageFlags writes only the low 12 bits: 0x1FFF keeps 0xFFF next to the stored 0x2000, and 0
// clears the low bits but leaves 0x2000.
TEST(PageFlags, ThePageNeverSetsTheAuditBits) {
  Fixture f(User("wang", kWrite), "MODIFY REPORT", "wang", 0x2000 | 0x7);
  f.doc.SetPageFlags(0x1FFF);
  EXPECT_EQ(f.doc.Flags(), 0x2000u | 0xFFFu);
  f.doc.SetPageFlags(0);
  EXPECT_EQ(f.doc.Flags(), 0x2000u);
}

struct CounterCase {
  const char* before;
  const char* after;
};

class PatientCounter : public ::testing::TestWithParam<CounterCase> {};

// Increments the run of digits as text, keeping leading zeros and widening on all nines (999 to
// 1000, P99999999999 to P100000000000); a text with no digits comes back unchanged.
TEST_P(PatientCounter, CountsOnTheDigitsAsText) {
  EXPECT_EQ(CountOnDigits(QString::fromLatin1(GetParam().before)),
            QString::fromLatin1(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(Texts, PatientCounter,
                         ::testing::Values(CounterCase{"CT0099", "CT0100"},
                                           CounterCase{"A9", "A10"}, CounterCase{"999", "1000"},
                                           CounterCase{"X-0009-Y", "X-0010-Y"},
                                           CounterCase{"P12345678901", "P12345678902"},
                                           CounterCase{"P99999999999", "P100000000000"},
                                           CounterCase{"none", "none"}));

// Swaps XDG_CONFIG_HOME to a fresh temporary folder for each test and puts the previous value back
// in TearDown.
class NewCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_home.isValid());
    m_previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
  }
  void TearDown() override { qputenv("XDG_CONFIG_HOME", m_previous); }
  QTemporaryDir m_home;
  QByteArray m_previous;
};

// NewPatient counts the Add/Value setting on (CT0099 to CT0100), writes the result both into
// column 22 and back to the profile, and zeroes the report id; once Add/ColID is 5 the count goes
// to column 5 instead, and NewPatient(true) empties the name while the modality in 56 stays.
TEST_F(NewCommands, NewPatientCountsTheSettingIntoItsColumn) {
  suite::ProfileStore profile(QStringLiteral("Reporter"));
  profile.WriteProfileString(QStringLiteral("Add"), QStringLiteral("Value"),
                             QStringLiteral("CT0099"));
  Fixture f(User("wang", kWrite));
  f.doc.NewPatient(false, &profile);
  EXPECT_EQ(f.doc.GetColumn(22), QStringLiteral("CT0100"));
  EXPECT_EQ(profile.GetProfileString(QStringLiteral("Add"), QStringLiteral("Value"), {}),
            QStringLiteral("CT0100"));
  EXPECT_EQ(f.doc.Mode(), ReportMode::NewPatient);
  EXPECT_TRUE(f.doc.IsModified());
  EXPECT_EQ(f.doc.Report().F_RPT_ID, 0);  // never the previous patient's report

  profile.WriteProfileString(QStringLiteral("Add"), QStringLiteral("ColID"), QStringLiteral("5"));
  f.doc.NewPatient(true, &profile);
  EXPECT_EQ(f.doc.GetColumn(5), QStringLiteral("CT0101"));
  EXPECT_EQ(f.doc.GetColumn(56), QStringLiteral("CT"));  // the modality stays
  EXPECT_TRUE(f.doc.GetColumn(4).isEmpty());
}

// NewReport keeps the patient and the findings, zeroes the report id and every flag bit, and makes
// the opening user the writer (96 becomes li); NewReport(true) also empties the findings, while
// the format id stays 3.
TEST_F(NewCommands, NewReportKeepsThePatientButNotTheReportsKeyOrAudit) {
  Fixture f(User("li", kWrite | kAudit), "MODIFY REPORT", "wang", 0x1000 | 0x4);
  f.doc.NewReport(false);
  EXPECT_EQ(f.doc.Report().F_RPT_ID, 0);
  EXPECT_EQ(f.doc.Flags(), 0u);
  EXPECT_EQ(f.doc.GetColumn(108), QStringLiteral("old findings"));
  EXPECT_EQ(f.doc.GetColumn(4), QStringLiteral("张伟"));
  EXPECT_EQ(f.doc.GetColumn(96), QStringLiteral("li"));
  EXPECT_EQ(f.doc.Mode(), ReportMode::NewReport);
  f.doc.NewReport(true);
  EXPECT_TRUE(f.doc.GetColumn(108).isEmpty());
  EXPECT_EQ(f.doc.FormatId(), 3);  // the page it shows stays the report's format
}

// GenerateIdentifiers fills patient (3), study (21) and report (93) identifiers under 1.2.7875,
// the patient one ending in .0520, and moves the document to ModifyReport with study key 42; a
// second call keeps all three, and a user without rights gets none.
TEST(Identifiers, GeneratedOnceWithTheirShapes) {
  Fixture f(User("wang", kWrite), "NEW REPORT");
  f.doc.GenerateIdentifiers();
  const QString patient = f.doc.GetColumn(3);
  const QString study = f.doc.GetColumn(21);
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("^1\\.2\\.7875\\.\\d{1,5}\\.\\d{1,5}\\.\\d+\\.0520$"))
          .match(patient)
          .hasMatch())
      << patient.toStdString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^1\\.2\\.7875\\.\\d{1,5}\\.\\d{1,5}\\.\\d+$"))
                  .match(study)
                  .hasMatch());
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^1\\.2\\.7875(\\.\\d+){4}$"))
                  .match(f.doc.GetColumn(93))
                  .hasMatch());
  EXPECT_EQ(f.doc.Mode(), ReportMode::ModifyReport);
  EXPECT_EQ(f.doc.Report().F_STU_ID, 42);
  const QString report = f.doc.GetColumn(93);
  f.doc.GenerateIdentifiers();  // exporting again makes none anew
  EXPECT_EQ(f.doc.GetColumn(3), patient);
  EXPECT_EQ(f.doc.GetColumn(21), study);
  EXPECT_EQ(f.doc.GetColumn(93), report);

  Fixture locked(User("wang", 0), "NEW REPORT");
  locked.doc.GenerateIdentifiers();
  EXPECT_TRUE(locked.doc.GetColumn(3).isEmpty());
}

// Column 113 joins the image items with ;~; and pads the missing leading items as empty, so
// setting item 2 first gives three separators; an index past the end reads empty.
TEST(ImageList, ItemsAreReplacedInPlace) {
  Fixture f(User("wang", kWrite));
  ASSERT_TRUE(f.doc.SetImageItem(2, QStringLiteral("/p/b.jpg")));
  EXPECT_EQ(f.doc.GetColumn(113), QStringLiteral(";~;;~;;~;/p/b.jpg"));
  ASSERT_TRUE(f.doc.SetImageItem(1, QStringLiteral("/p/a.jpg")));
  EXPECT_EQ(f.doc.GetColumn(113), QStringLiteral(";~;;~;/p/a.jpg;~;/p/b.jpg"));
  EXPECT_EQ(f.doc.ImageItem(2), QStringLiteral("/p/b.jpg"));
  EXPECT_TRUE(f.doc.ImageItem(7).isEmpty());
}

// NEW PATIENT stamps the date into 24 and 94, -1 into 91 and the opening user into 96 without
// marking the document modified. MODIFY REPORT keeps the stored writer and puts the format id 3
// into 91, taking the opener as writer only when none is stored. An unknown mode is refused.
TEST(SetUp, ModesDecideWhatIsStampedOnTheReport) {
  CReporterDoc doc(User("li", kWrite));
  doc.SetClock([] { return QDate(2026, 3, 9); });
  db::STUDY_RECORD study;
  ASSERT_TRUE(
      doc.SetUpData(QStringLiteral("NEW PATIENT"), QStringLiteral("ST1"), study, ReportBy("wang")));
  EXPECT_EQ(doc.GetColumn(24), QStringLiteral("2026.03.09"));
  EXPECT_EQ(doc.GetColumn(91), QStringLiteral("-1"));
  EXPECT_EQ(doc.GetColumn(94), QStringLiteral("2026.03.09"));
  EXPECT_EQ(doc.GetColumn(96), QStringLiteral("li"));
  EXPECT_FALSE(doc.IsModified());

  ASSERT_TRUE(doc.SetUpData(QStringLiteral("MODIFY REPORT"), {}, Study(), ReportBy("wang")));
  EXPECT_EQ(doc.GetColumn(96), QStringLiteral("wang"));
  EXPECT_EQ(doc.GetColumn(91), QStringLiteral("3"));
  // A report nobody wrote yet is written by whoever opens it.
  ASSERT_TRUE(doc.SetUpData(QStringLiteral("MODIFY REPORT"), {}, Study(), ReportBy("")));
  EXPECT_EQ(doc.GetColumn(96), QStringLiteral("li"));
  EXPECT_FALSE(doc.IsLocked());

  EXPECT_FALSE(doc.SetUpData(QStringLiteral("EDIT REPORT"), {}, Study(), ReportBy("")));
}

// The start file carries the study block, the report's fixed part and six texts; setup maps the
// first two texts to columns 108 and 109 and the sixth to the image list. A file short by three
// bytes, or one encoded with mode NEW REPORT, is refused.
TEST(SetUp, FromAReportStartFile) {
  suite::ReportStartFile file;
  file.studyBlock = Study().ToBytes();
  db::REPORT_RECORD report = ReportBy("wang");
  file.reportBlock = report.FixedPartBytes();
  file.texts = {"findings", "impression", "", "", "", ";~;;~;/p/a.jpg"};
  std::vector<uint8_t> bytes;
  ASSERT_EQ(file.Encode(bytes), suite::StartFileError::None);

  CReporterDoc doc(User("wang", kWrite));
  ASSERT_TRUE(doc.SetUpFromStartFile(bytes));
  EXPECT_EQ(doc.GetColumn(108), QStringLiteral("findings"));
  EXPECT_EQ(doc.GetColumn(109), QStringLiteral("impression"));
  EXPECT_EQ(doc.ImageItem(1), QStringLiteral("/p/a.jpg"));
  EXPECT_EQ(doc.GetColumn(4), QStringLiteral("张伟"));
  EXPECT_EQ(doc.Report().F_RPT_ID, 5);

  std::vector<uint8_t> shortFile(bytes.begin(), bytes.end() - 3);
  EXPECT_FALSE(doc.SetUpFromStartFile(shortFile));
  file.mode = "NEW REPORT";
  std::vector<uint8_t> otherMode;
  ASSERT_EQ(file.Encode(otherMode), suite::StartFileError::None);
  EXPECT_FALSE(doc.SetUpFromStartFile(otherMode));
}

// Adds decimal texts of any length: leading spaces and trailing non-digits are skipped ("  12abc"
// reads as 12), and 2147483647 plus 1 gives 2147483648 with no 32-bit wrap.
TEST(DecimalTexts, AddAsManyDigitsAsTheyNeed) {
  EXPECT_EQ(AddDecimalTexts(QStringLiteral("-3"), QStringLiteral("+3")), QStringLiteral("0"));
  EXPECT_EQ(AddDecimalTexts(QStringLiteral("  12abc"), QStringLiteral("-20")),
            QStringLiteral("-8"));
  EXPECT_EQ(AddDecimalTexts(QStringLiteral("2147483647"), QStringLiteral("+1")),
            QStringLiteral("2147483648"));
}

}  // namespace
}  // namespace tolmar::reporter
