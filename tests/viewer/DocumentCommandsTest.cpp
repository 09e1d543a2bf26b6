/*
 * Tests the viewer's document commands: raising the other program's window behind the viewer,
 * reading the consultation key from the document's study block and handing it to the
 * registration-table library, resetting two profile values, setting the background colour of the
 * current and selected images, and reading a preliminary diagnosis from the database.
 * DocumentCommandsTest holds a private profile folder for the life of each test. BackgroundTest
 * saves the global display settings in SetUp and puts them back in TearDown, because the colour
 * tests change them. PreliminaryDiagnosisTest fills the shared test database. Tests needing a
 * library or data source that is not present report it through TOLMAR_ORACLE_MISSING.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "ViewerFixtures.h"
#include "ViewerTestDatabase.h"
#include "image/DisplaySettings.h"
#include "suite/OutsideLibraries.h"
#include "suite/ProfileStore.h"
#include "suite/SuiteStrings.h"
#include "viewer/CPictoriumDoc.h"
#include "viewer/DocumentCommands.h"
#include "MissingOracle.h"

namespace tolmar::viewer {
namespace {

// Every test gets its own profile folder.
class DocumentCommandsTest : public ::testing::Test {
 protected:
  // Copies the key with its terminating NUL into the study block at offset 365, where
  // ConsultationKey reads it, as the tests below show; " REQ 01   " takes 11 bytes. No length
  // check is made against the block's size, so keys must stay short.
  void SetRequestKey(const char* key) {
    std::memcpy(doc.StudyBlock().data() + 365, key, std::strlen(key) + 1);
  }

  CPictoriumDoc doc{QString(), nullptr};

 private:
  // Declared after doc, so it is built after the document and destroyed before it; its life spans
  // exactly one test.
  test::PrivateProfileFolder m_profileFolder;
};

// Records calls instead of touching real windows. Find reports a window only when its title is in
// running; placed is mutable because PlaceBehind is const, and each call adds "title behind
// callerTitle".
class FakeWindows : public SiblingWindows {
 public:
  QStringList running;
  mutable QStringList placed;
  bool Find(const QString& title) const override { return running.contains(title); }
  bool PlaceBehind(const QString& title, const QString& callerTitle) const override {
    placed << title + QStringLiteral(" behind ") + callerTitle;
    return true;
  }
};

// With no matching window running, SelectNewPatient returns false and places nothing.
TEST_F(DocumentCommandsTest, SelectNewPatientPutsTheArchiveManagerBehindTheViewer) {
  FakeWindows windows;
  EXPECT_FALSE(SelectNewPatient(windows, QStringLiteral("Pictorium")));
  EXPECT_TRUE(windows.placed.isEmpty());

  windows.running << QStringLiteral("Stowmark");
  EXPECT_TRUE(SelectNewPatient(windows, QStringLiteral("Pictorium")));
  EXPECT_EQ(windows.placed, QStringList{"Stowmark behind Pictorium"});
}

// Once General holds a title, only that title is looked for: the default title alone no longer
// counts, so the first call returns false.
TEST_F(DocumentCommandsTest, SelectNewPatientUsesTheTitleKeptInGeneral) {
  ASSERT_TRUE(suite::WriteProfileValue(suite::ProfileStore::kGeneralProfile, QString(),
                                       QStringLiteral("StowmarkName"), QStringLiteral("归档管理")));
  FakeWindows windows;
  windows.running << QStringLiteral("Stowmark");
  EXPECT_FALSE(SelectNewPatient(windows, QStringLiteral("Pictorium")));
  windows.running << QStringLiteral("归档管理");
  EXPECT_TRUE(SelectNewPatient(windows, QStringLiteral("Pictorium")));
  EXPECT_EQ(windows.placed, QStringList{"归档管理 behind Pictorium"});
}

// A fresh document gives an empty key. Only trailing blanks go: " REQ 01   " becomes " REQ 01",
// with its leading blank kept.
TEST_F(DocumentCommandsTest, ConsultationKeyLosesTrailingBlanksOnly) {
  EXPECT_TRUE(ConsultationKey(doc).isEmpty());
  SetRequestKey(" REQ 01   ");
  EXPECT_EQ(ConsultationKey(doc), QByteArray(" REQ 01"));
}

// The library writes each key it is given to the file named by TOLMAR_REGTAB_LOG; "REQ-7  "
// arrives as "REQ-7\n", trimmed. The variable is unset right after the call, before any assertion
// can end the test, so later tests never see it.
TEST_F(DocumentCommandsTest, ConsultationSheetGoesToTheRegistrationTableLibrary) {
  const QString programFolder = QCoreApplication::applicationDirPath() + u'/';
  const suite::RegTabLibrary library(programFolder);
  if (!library.IsAvailable()) TOLMAR_ORACLE_MISSING() << "the TmRegTab stand-in is not built";
  QTemporaryDir logFolder;
  const QString log = logFolder.filePath(QStringLiteral("regtab.log"));
  qputenv("TOLMAR_REGTAB_LOG", QFile::encodeName(log));
  SetRequestKey("REQ-7  ");
  const bool shown = ShowConsultationSheet(library, 0, doc);
  qunsetenv("TOLMAR_REGTAB_LOG");
  EXPECT_TRUE(shown);
  QFile file(log);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("REQ-7\n"));
}

// A library looked for in an empty folder is not available, and ShowConsultationSheet then returns
// false.
TEST_F(DocumentCommandsTest, ConsultationSheetWithoutTheLibraryDoesNothing) {
  QTemporaryDir emptyFolder;
  const suite::RegTabLibrary missing(emptyFolder.path() + u'/');
  SetRequestKey("REQ-7");
  EXPECT_FALSE(missing.IsAvailable());
  EXPECT_FALSE(ShowConsultationSheet(missing, 0, doc));
}

// Both bars are first set to 0. After the reset, V_Bar_MiniImg and Settings/Reset read 1 while
// V_Bar_Tools stays 0; the default of -1 would show a value that was never written.
TEST_F(DocumentCommandsTest, ResetDefaultsWritesOnlyTheTwoValues) {
  suite::ProfileStore profile(QStringLiteral("Pictorium"));
  profile.WriteProfileInt(QStringLiteral("Bars"), QStringLiteral("V_Bar_MiniImg"), 0);
  profile.WriteProfileInt(QStringLiteral("Bars"), QStringLiteral("V_Bar_Tools"), 0);
  ASSERT_TRUE(ResetDefaultsAtNextStart(profile));
  EXPECT_EQ(profile.GetProfileInt(QStringLiteral("Bars"), QStringLiteral("V_Bar_MiniImg"), -1), 1);
  EXPECT_EQ(profile.GetProfileInt(QStringLiteral("Settings"), QStringLiteral("Reset"), -1), 1);
  EXPECT_EQ(profile.GetProfileInt(QStringLiteral("Bars"), QStringLiteral("V_Bar_Tools"), -1), 0);
  EXPECT_FALSE(suite::PictoriumStrings().Text(kResetDefaultsMessage).isEmpty());
}

// Three cells; the current image is the first, the selection adds the last.
class BackgroundTest : public ::testing::Test {
 protected:
  // Three cells holding instances 1, 2 and 3.
  void SetUp() override {
    m_saved = CurrentDisplaySettings();
    for (int instance = 1; instance <= 3; ++instance)
      doc.AppendCell(std::make_unique<DisplayCell>(test::MakeImage({1, instance})));
  }
  void TearDown() override { SetDisplaySettings(m_saved); }

  CPictoriumDoc doc{QString(), nullptr};

 private:
  DisplaySettings m_saved;
};

// A null image gives no colour. The stored 0x00302010 is read as red 0x10, green 0x20, blue 0x30.
TEST_F(BackgroundTest, DialogStartsFromTheColourTheCurrentImageShows) {
  EXPECT_FALSE(BackgroundOfCurrentImage(nullptr).has_value());
  DisplaySettings settings = CurrentDisplaySettings();
  settings.background = 0x00302010;  // 0x00BBGGRR
  SetDisplaySettings(settings);
  const std::optional<QColor> colour = BackgroundOfCurrentImage(&doc.Cell(0).Image(0));
  ASSERT_TRUE(colour.has_value());
  EXPECT_EQ(*colour, QColor(0x10, 0x20, 0x30));
}

// The predicate picks only cell 2, so the count of 2 is the current image in cell 0 plus that one.
// The colour (0x11, 0x22, 0x33) is stored as 0x00332211.
TEST_F(BackgroundTest, ChosenColourReachesTheCurrentAndSelectedImages) {
  const DicomImage* current = &doc.Cell(0).Image(0);
  const TakesPartFunction lastCell = [this](const DisplayCell& cell, int) {
    return &cell == &doc.Cell(2);
  };
  EXPECT_EQ(SetBackgroundOfSelection(doc, current, lastCell, QColor(0x11, 0x22, 0x33)), 2);
  EXPECT_EQ(CurrentDisplaySettings().background, 0x00332211u);
  EXPECT_EQ(*BackgroundOfCurrentImage(current), QColor(0x11, 0x22, 0x33));
}

// A null current image or an invalid QColor changes nothing and returns 0, even with an empty
// predicate.
TEST_F(BackgroundTest, NothingChangesWithoutImagesOrWithAnInvalidColour) {
  const uint32_t before = CurrentDisplaySettings().background;
  EXPECT_EQ(SetBackgroundOfSelection(doc, nullptr, {}, QColor(Qt::red)), 0);
  EXPECT_EQ(SetBackgroundOfSelection(doc, &doc.Cell(0).Image(0), {}, QColor()), 0);
  EXPECT_EQ(CurrentDisplaySettings().background, before);
}

// Uses the one shared test database, which must be empty at the start. Study 20's memo has
// trailing blanks; study 21's row is there so the lookup must pick by study.
class PreliminaryDiagnosisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& database = test::ViewerTestDatabase::Instance();
    db = database.Db();
    if (!db) TOLMAR_ORACLE_MISSING() << "no SQLite data source: " << database.Reason().toStdString();
    ASSERT_TRUE(database.Empty());
    const QString insert = QStringLiteral(
        "INSERT INTO T_QUICK_REPORT (F_QRPT_ID,F_STU_ID,F_MEMO_SPARE1,F_MEMO_SPARE2) VALUES "
        "(?,?,?,?)");
    ASSERT_TRUE(db->ExecuteSQL(
        insert, {1, 20, QStringLiteral("两肺纹理增粗   "), QStringLiteral("second memo")}));
    ASSERT_TRUE(db->ExecuteSQL(insert, {2, 21, QStringLiteral("other study"), QString()}));
  }

  db::DbConnection* db = nullptr;
};

// The three trailing blanks of the stored memo are removed.
TEST_F(PreliminaryDiagnosisTest, TextOfTheStudysQuickReportWithoutTrailingBlanks) {
  const PreliminaryDiagnosis found = ReadPreliminaryDiagnosis(db, 20);
  EXPECT_EQ(found.outcome, PreliminaryDiagnosis::Outcome::Found);
  EXPECT_EQ(found.text, QStringLiteral("两肺纹理增粗"));
}

// Study 99 has no row, and a null connection is told apart from it.
TEST_F(PreliminaryDiagnosisTest, NoRecordNoConnectionAndDatabaseErrorShowNoText) {
  EXPECT_EQ(ReadPreliminaryDiagnosis(db, 99).outcome, PreliminaryDiagnosis::Outcome::NoRecord);
  EXPECT_EQ(ReadPreliminaryDiagnosis(nullptr, 20).outcome,
            PreliminaryDiagnosis::Outcome::NoConnection);

  // Renaming the table forces a query error. It is renamed back before any expectation runs, so
  // later tests find the table even when one here fails.
  ASSERT_TRUE(db->ExecuteSQL(QStringLiteral("ALTER TABLE T_QUICK_REPORT RENAME TO T_QR_AWAY")));
  const PreliminaryDiagnosis failed = ReadPreliminaryDiagnosis(db, 20);
  ASSERT_TRUE(db->ExecuteSQL(QStringLiteral("ALTER TABLE T_QR_AWAY RENAME TO T_QUICK_REPORT")));
  EXPECT_EQ(failed.outcome, PreliminaryDiagnosis::Outcome::DatabaseError);
  EXPECT_FALSE(failed.error.isEmpty());
  EXPECT_TRUE(failed.text.isEmpty());
}

}  // namespace
}  // namespace tolmar::viewer
