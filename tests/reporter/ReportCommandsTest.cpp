// The report writer's commands with their messages: save and close, the audit
// flows, the viewer, the capture component, the trigger hook and the patient
// hand-over file. Outside objects are fakes that record their calls; the
// trigger and bar-code libraries are the real ones of the program folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ReporterTestSupport.h"
#include "reporter/document/CReporterDoc.h"
#include "reporter/document/ReportCommands.h"
#include "reporter/page/CReportPage.h"
#include "reporter/page/PictureFiles.h"
#include "reporter/page/ReportFields.h"
#include "reporter/page/ReportImageBox.h"
#include "suite/OutsideLibraries.h"
#include "suite/ProfileStore.h"
#include "suite/PatientHandOverFile.h"
#include "suite/SuiteStrings.h"

namespace tolmar::reporter {
namespace {

// Records every prompt in order. Ask hands out the queued answers front first and returns Cancel
// once the queue is empty, so a test that queues too few answers sees a cancel, not a crash.
class RecordingPrompts : public ReporterPrompts {
 public:
  void ShowMessage(int id, const QString& text) override {
    messages.push_back(id);
    texts.push_back(text);
  }
  Answer Ask(int id, const QString& text, bool withCancel) override {
    messages.push_back(id);
    texts.push_back(text);
    asked.push_back(withCancel);
    if (answers.empty()) return Answer::Cancel;
    const Answer answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  std::vector<int> messages;
  std::vector<QString> texts;
  // One entry per Ask: whether that prompt offered a cancel button.
  std::vector<bool> asked;
  std::vector<Answer> answers;
};

// One method call made on an automation object: its method number and a snapshot of its arguments
// at call time.
struct Call {
  int method;
  QVariantList arguments;
};

// Holds references into the fixture, so every call from every object it creates lands in the same
// vector. The fixture must outlive these objects. Invoke always reports success; failures are
// signalled only through the returned number.
class FakeObject : public AutomationCall {
 public:
  explicit FakeObject(std::vector<Call>& calls, std::function<int(int, QVariantList&)> answer,
                      bool& detached)
      : m_calls(calls), m_answer(std::move(answer)), m_detached(detached) {}
  bool Invoke(int method, QVariantList& arguments, QVariant& result, QString*) override {
    m_calls.push_back({method, arguments});
    // With no answer function set, every method returns 0. An answer function may also write into
    // the arguments, which the code under test sees as output values.
    result = m_answer ? m_answer(method, arguments) : 0;
    return true;
  }
  void Detach() override { m_detached = true; }

 private:
  std::vector<Call>& m_calls;
  std::function<int(int, QVariantList&)> m_answer;
  bool& m_detached;
};

// Two controls: Items()[0] is the edit bound to column 108, and Items()[1] is the image box bound
// to column 1. Findings() and several tests rely on this order.
const char* const kFormat =
    "pagesize(400,300)"
    "edit(itemsize(0,0,300,20)columnid(108))"
    "image(itemsize(0,30,100,100)columnid(1))";

class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& database = test::ReporterTestDatabase::Instance();
    m_db = database.Db();
    ASSERT_NE(m_db, nullptr) << database.Reason().toStdString();
    ASSERT_TRUE(database.Empty());
    m_study =
        database.AddStudy(QStringLiteral("张伟"), QStringLiteral("CT"), QStringLiteral("A2026"));
    ASSERT_TRUE(m_pictureFolder.isValid());
    // Default user "li" may write and holds right 0x2000, on a report written by "wang".
    Open({QStringLiteral("li"), 0, 0x40 | 0x2000, 0, 0}, "wang");
  }

  // Rebuilds the document, page and commands for a new user and writer. The commands hold
  // references to the document and page, so they are released first and built last.
  void Open(ReportUser user, const char* writer) {
    m_commands.reset();
    m_page.reset();
    m_doc = std::make_unique<CReporterDoc>(std::move(user));
    db::REPORT_RECORD report;
    report.F_RPT_WRITER = writer;
    // The first memo field is what the findings edit shows after building.
    report.F_MEMO_SPARE[0] = "原有所见";
    ASSERT_TRUE(m_doc->SetUpData(QStringLiteral("MODIFY REPORT"), {},
                                 test::ReporterTestDatabase::Instance().StudyRecord(m_study),
                                 report));
    m_doc->SetStation(QStringLiteral("本地存档 1"));
    m_page =
        std::make_unique<CReportPage>(PageEnvironment{QString(), &m_pictures, nullptr, nullptr});
    ASSERT_TRUE(m_page->Build(QString::fromUtf8(kFormat), m_doc.get()));
    CommandServices services;
    services.database = [this] { return m_db; };
    // Logs each request, with " attach" added for attach-only requests. With m_running false an
    // attach returns nothing, so code that tries a running object first must then fall back to
    // creating one.
    services.automation = [this](const QString& identifier,
                                 bool attachOnly) -> std::unique_ptr<AutomationCall> {
      m_created.push_back(identifier + (attachOnly ? QStringLiteral(" attach") : QString()));
      if (!m_objectsExist || (attachOnly && !m_running)) return nullptr;
      return std::make_unique<FakeObject>(m_calls, m_answer, m_detached);
    };
    services.placeBehind = [this](const QString& title) {
      m_placedBehind.push_back(title);
      return true;
    };
    services.clipboardImage = [this] { return m_clipboard; };
    services.pictures = &m_pictures;
    services.trigger = &m_trigger;
    services.regTab = &m_regTab;
    // Copied at Open time, so a test that needs a profile must set m_profile before calling Open.
    services.profile = m_profile;
    m_commands = std::make_unique<ReportCommands>(*m_doc, *m_page, m_prompts,
                                                  suite::ReporterStrings(), services);
  }

  CReportEdit& Findings() { return static_cast<CReportEdit&>(*m_page->Items()[0]); }
  int Rows() {
    QVariant count;
    // The return value is ignored. On failure the QVariant stays invalid and toInt gives 0.
    m_db->SelectValue(QStringLiteral("SELECT COUNT(*) FROM T_REPORT"), {}, count);
    return count.toInt();
  }

  db::DbConnection* m_db = nullptr;
  int32_t m_study = 0;
  QTemporaryDir m_pictureFolder;
  // Declared after m_pictureFolder, so the temporary folder exists before PictureFiles is built
  // inside it.
  PictureFiles m_pictures{m_pictureFolder.filePath("pictures")};
  // The real trigger and bar-code libraries, loaded from the program folder.
  suite::TriggerLibrary m_trigger{QStringLiteral(TOLMAR_PROGRAM_DIR "/")};
  suite::RegTabLibrary m_regTab{QStringLiteral(TOLMAR_PROGRAM_DIR "/")};
  RecordingPrompts m_prompts;
  suite::ProfileStore* m_profile = nullptr;
  std::unique_ptr<CReporterDoc> m_doc;
  std::unique_ptr<CReportPage> m_page;
  std::unique_ptr<ReportCommands> m_commands;
  std::vector<QString> m_created;
  std::vector<Call> m_calls;
  std::function<int(int, QVariantList&)> m_answer;
  bool m_objectsExist = true;
  bool m_running = false;
  bool m_detached = false;
  std::vector<QString> m_placedBehind;
  QImage m_clipboard;
};

TEST_F(Commands, SaveIsOfferedOnceSomethingChangedAndStoresWhatWasTyped) {
  EXPECT_FALSE(m_commands->IsEnabled(Command::kSave));
  // SetShownText alone does not enable Save; only NoteUserChange, standing for a user edit, does.
  Findings().SetShownText(QStringLiteral("新的所见"));  // typed, still in the field
  m_page->NoteUserChange();
  EXPECT_TRUE(m_commands->IsEnabled(Command::kSave));
  ASSERT_TRUE(m_commands->Run(Command::kSave));
  EXPECT_EQ(Rows(), 1);
  // A successful save clears the modified state, and Save is offered again only after the next
  // change.
  EXPECT_FALSE(m_doc->IsModified());
  EXPECT_FALSE(m_commands->IsEnabled(Command::kSave));
}

TEST_F(Commands, ClosingWithChangesAsksToStoreDiscardOrCancel) {
  // No NoteUserChange here: the close still finds the text left in the field and asks about it.
  Findings().SetShownText(QStringLiteral("未保存的所见"));
  m_prompts.answers = {ReporterPrompts::Answer::Cancel};
  EXPECT_FALSE(m_commands->QueryClose());
  EXPECT_EQ(m_prompts.messages, std::vector<int>{Message::kSaveChanges});
  EXPECT_TRUE(m_prompts.asked.back());  // with a cancel button
  EXPECT_EQ(Rows(), 0);

  // The same text is still in the field, so the second close asks again and Yes stores one row.
  m_prompts.answers = {ReporterPrompts::Answer::Yes};
  EXPECT_TRUE(m_commands->QueryClose());
  EXPECT_EQ(Rows(), 1);
}

TEST_F(Commands, DiscardingDeletesOnlyThePicturesMadeForIt) {
  // Selects the image box by its window id so that the paste has a target.
  m_page->SelectImage(m_page->Items()[1]->WindowId());
  m_clipboard = QImage(20, 20, QImage::Format_RGB32);
  m_clipboard.fill(Qt::red);
  ASSERT_TRUE(m_commands->Run(Command::kPasteImage));
  // No means discard: the report row is not written, and the picture file made while saving the
  // page is removed again.
  m_prompts.answers = {ReporterPrompts::Answer::No};
  EXPECT_TRUE(
      m_commands->QueryClose());  // the page was saved into the report first: a file was made
  EXPECT_EQ(Rows(), 0);
  EXPECT_TRUE(QDir(m_pictures.Folder()).entryList(QDir::Files).isEmpty());
}

TEST_F(Commands, AFailedStoreSaysSoAndTheCloseIsNotLetThrough) {
  // This SQLite trigger makes every insert into T_REPORT fail with the given message, so the store
  // fails inside the real database path.
  ASSERT_TRUE(
      m_db->ExecuteSQL(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON T_REPORT BEGIN "
                                      "SELECT RAISE(ABORT, 'no space left'); END")));
  Findings().SetShownText(QStringLiteral("重要所见"));
  m_prompts.answers = {ReporterPrompts::Answer::Yes};
  EXPECT_FALSE(m_commands->QueryClose());
  // Dropped before any ASSERT can end the test, so later tests sharing the database do not inherit
  // it.
  ASSERT_TRUE(m_db->ExecuteSQL(QStringLiteral("DROP TRIGGER refuse")));
  ASSERT_EQ(m_prompts.messages, (std::vector<int>{Message::kSaveChanges, Message::kStoreFailed}));
  // The failure message carries the database's own error text together with the program's fixed
  // wording.
  EXPECT_TRUE(m_prompts.texts.back().contains(QStringLiteral("no space left")));
  EXPECT_TRUE(m_prompts.texts.back().contains(QStringLiteral("内存")));
  // The typed findings reached the document and it stays modified, so nothing is lost and a later
  // save can retry.
  EXPECT_EQ(m_doc->GetColumn(108), QStringLiteral("重要所见"));
  EXPECT_TRUE(m_doc->IsModified());
}

TEST_F(Commands, AuditSaveOpenPassesStoresAndBringsTheArchiveBack) {
  ASSERT_TRUE(m_commands->Run(Command::kAuditSaveOpen));
  // Bit 0x1000 of the flags is set by the audit. Column 97 receives the auditing user's name.
  EXPECT_EQ(m_doc->Flags() & 0x1000u, 0x1000u);
  EXPECT_EQ(m_doc->GetColumn(97), QStringLiteral("li"));
  EXPECT_EQ(Rows(), 1);
  // After storing, the window titled "Stowmark" is asked once to be placed behind.
  EXPECT_EQ(m_placedBehind, std::vector<QString>{QStringLiteral("Stowmark")});
}

TEST_F(Commands, AuditPrintSaveOpenWantsThePrintFirst) {
  // Until MarkPrinted, the print-first flow refuses at once: one message, no row, audit bit unset.
  EXPECT_FALSE(m_commands->Run(Command::kAuditPrintSaveOpen));
  EXPECT_EQ(m_prompts.messages, std::vector<int>{Message::kPrintFirst});
  EXPECT_EQ(m_prompts.texts.back(), QStringLiteral("请先打印报告单！"));
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(m_doc->Flags() & 0x1000u, 0u);
  m_commands->MarkPrinted();
  ASSERT_TRUE(m_commands->Run(Command::kAuditPrintSaveOpen));
  EXPECT_EQ(m_doc->Flags() & 0x1000u, 0x1000u);
  EXPECT_EQ(Rows(), 1);
}

TEST_F(Commands, AWriterWithoutAuditRightStoresWithoutAuditing) {
  // "wang" lacks right 0x2000. The combined command still stores, but leaves every flag bit clear.
  Open({QStringLiteral("wang"), 0, 0x40, 0, 0}, "wang");
  Findings().SetShownText(QStringLiteral("x"));
  EXPECT_FALSE(m_commands->IsEnabled(Command::kAuditPass));
  ASSERT_TRUE(m_commands->Run(Command::kAuditSaveOpen));
  EXPECT_EQ(m_doc->Flags(), 0u);
  EXPECT_EQ(Rows(), 1);
}

TEST_F(Commands, CancellingAnAuditAsksTheTriggerLibrary) {
  // "root" carries 0x20000 in the fourth rights field. The first pass sets the audit bit that is
  // then cancelled.
  Open({QStringLiteral("root"), 0, 0x40, 0x20000, 0}, "wang");
  ASSERT_TRUE(m_commands->Run(Command::kAuditPass));
  // The real trigger library refuses the cancel while this variable names the study's accession
  // A2026, so the audit bit stays set.
  qputenv("TOLMAR_TRIGGER_DENY", "A2026");
  EXPECT_FALSE(m_commands->Run(Command::kCancelAudit));
  EXPECT_EQ(m_doc->Flags() & 0x1000u, 0x1000u);
  qunsetenv("TOLMAR_TRIGGER_DENY");
  ASSERT_TRUE(m_commands->Run(Command::kCancelAudit));
  EXPECT_EQ(m_doc->Flags() & 0x1000u, 0u);
}

TEST_F(Commands, TheExaminationRequestIsShownForTheRequestKey) {
  QTemporaryDir dir;
  const QString log = dir.filePath("regtab.log");
  // The variable makes the real library log the key it was asked to show, here the accession given
  // in SetUp.
  qputenv("TOLMAR_REGTAB_LOG", QFile::encodeName(log));
  EXPECT_TRUE(m_commands->Run(Command::kExamRequest));
  qunsetenv("TOLMAR_REGTAB_LOG");
  QFile file(log);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("A2026\n"));
  // Without a request key the command is not offered.
  Open({QStringLiteral("li"), 0, 0x40, 0, 0}, "li");
  // Clearing column 22, which holds the request key, is enough to disable the command.
  m_doc->SetColumn(22, QString(), true);
  EXPECT_FALSE(m_commands->IsEnabled(Command::kExamRequest));
}

TEST_F(Commands, ANewReportOpensTheExaminationRequestWhenTheSettingsSaySo) {
  // A real profile store. Its pointer reaches the services only through the Open call inside the
  // loop.
  suite::ProfileStore profile(QStringLiteral("Reporter"));
  m_profile = &profile;
  QTemporaryDir dir;
  const QString log = dir.filePath("regtab.log");
  qputenv("TOLMAR_REGTAB_LOG", QFile::encodeName(log));
  // 0 runs before 1: at 0 the log must not yet exist, and an earlier run with 1 would already have
  // created it.
  for (const int automatic : {0, 1}) {
    SCOPED_TRACE(automatic);
    profile.WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("AutoRegTable"), automatic);
    Open({QStringLiteral("li"), 0, 0x40, 0, 0}, "li");
    // Answers No to the prompt the new-report command raises, so the loop goes on without a
    // cancel.
    m_prompts.answers = {ReporterPrompts::Answer::No};
    ASSERT_TRUE(m_commands->Run(Command::kNewReport));
    EXPECT_EQ(QFile::exists(log), automatic == 1);
  }
  qunsetenv("TOLMAR_REGTAB_LOG");
  QFile file(log);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("A2026\n"));
  m_profile = nullptr;
}

TEST_F(Commands, ShowImagesAsksTheViewerForTheStudy) {
  ASSERT_TRUE(m_commands->Run(Command::kShowImages));
  // Column 21 holds the study identifier sent to the viewer.
  const QString uid = m_doc->GetColumn(21);
  // Order: method 7 with the station and the identifier, then method 6 with "STUDY" and a one-item
  // list, then method 1. After that the object is detached.
  ASSERT_EQ(m_calls.size(), 3u);
  EXPECT_EQ(m_calls[0].method, 7);
  EXPECT_EQ(m_calls[0].arguments, (QVariantList{QStringLiteral("本地存档 1"), uid}));
  EXPECT_EQ(m_calls[1].method, 6);
  EXPECT_EQ(m_calls[1].arguments[1].toString(), QStringLiteral("STUDY"));
  EXPECT_EQ(m_calls[1].arguments[2].toStringList(), QStringList{uid});
  EXPECT_EQ(m_calls[2].method, 1);
  EXPECT_TRUE(m_detached);
  EXPECT_TRUE(m_prompts.messages.empty());
}

TEST_F(Commands, ViewerErrorsAreShownWithTheirCodeAndMethod) {
  // Method 6 returns error code 5. The command still reports success, but shows the code and the
  // name of the call that failed.
  m_answer = [](int method, QVariantList&) { return method == 6 ? 5 : 0; };
  ASSERT_TRUE(m_commands->Run(Command::kShowImages));
  ASSERT_EQ(m_prompts.messages, std::vector<int>{Message::kComCallError});
  EXPECT_EQ(m_prompts.texts[0],
            QStringLiteral("COM调用错误！\r\n错误码：5\r\n详细内容：LoadImagesD"));
  // When no object can be made at all, the command fails and shows a different message.
  m_objectsExist = false;
  EXPECT_FALSE(m_commands->Run(Command::kShowImages));
  EXPECT_EQ(m_prompts.messages.back(), Message::kViewerFailed);
}

TEST_F(Commands, TheCaptureComponentIsSetUpFromItsDeviceAndItsPictureTaken) {
  m_objectsExist = false;
  // Without a capture object, starting fails, and grabbing is not offered afterwards.
  EXPECT_FALSE(m_commands->Run(Command::kCaptureStart));
  EXPECT_EQ(m_prompts.messages.back(), Message::kCaptureFailed);
  EXPECT_FALSE(m_commands->IsEnabled(Command::kGrabStart));

  // Device 7, with the three parameters the component is set up from. They are read for that
  // device.
  ASSERT_TRUE(m_db->ExecuteSQL(QStringLiteral("INSERT INTO T_DEVICE VALUES (7,'video',17,0,0)")));
  for (const auto& [id, name, value] :
       {std::tuple{1, "ImageFormat", "JPG"}, std::tuple{2, "Image path", "/cap"},
        std::tuple{3, "File Prefix", "VC"}}) {
    ASSERT_TRUE(m_db->ExecuteSQL(QStringLiteral("INSERT INTO T_DEV_PARAM VALUES (?,7,0,?,?)"),
                                 {id, QString::fromLatin1(name), QString::fromLatin1(value)}));
  }
  const QString grabbed = m_pictureFolder.filePath("VC0001.jpg");
  QImage frame(64, 48, QImage::Format_RGB32);
  frame.fill(Qt::darkCyan);
  ASSERT_TRUE(frame.save(grabbed, "JPEG"));
  m_objectsExist = true;
  m_running = true;
  // Method 6 writes the grabbed file's path into its first argument, which the command reads back
  // as an output value.
  m_answer = [&](int method, QVariantList& arguments) {
    if (method == 6) arguments[0] = grabbed;
    return 0;
  };
  ASSERT_TRUE(m_commands->Run(Command::kCaptureStart));
  // m_running lets the attach request succeed, so no second, creating request follows.
  EXPECT_EQ(m_created.back(), QStringLiteral("TolmarPacs.Capturon attach"));  // a running one first
  ASSERT_GE(m_calls.size(), 2u);
  // The first call passes format, path and prefix, in that order, taken from the device's
  // parameters.
  EXPECT_EQ(m_calls[0].arguments, (QVariantList{"JPG", "/cap", "VC"}));
  ASSERT_TRUE(m_commands->Run(Command::kGrabStart));
  ASSERT_TRUE(m_commands->Run(Command::kGrabStop));
  // After grab start and stop, the grabbed file's picture, 64×48, sits in the image box.
  const auto& box = static_cast<const CReportImage&>(*m_page->Items()[1]);
  ASSERT_TRUE(box.HasPicture());
  EXPECT_EQ(box.Picture().size(), QSize(64, 48));
  // Closing the report lets the component go with method 4.
  m_prompts.answers = {ReporterPrompts::Answer::No};
  ASSERT_TRUE(m_commands->QueryClose());
  // Closing the report sends method 4 with argument 0 as the last call.
  EXPECT_EQ(m_calls.back().method, 4);
  EXPECT_EQ(m_calls.back().arguments, QVariantList{0});
}

TEST_F(Commands, ExportingThePatientWritesTheHandOverFileOnce) {
  QTemporaryDir temp;
  const QByteArray previous = qgetenv("TMPDIR");
  // TMPDIR is pointed at a fresh folder, so the hand-over file can be found, and it is restored
  // afterwards.
  qputenv("TMPDIR", QFile::encodeName(temp.path()));
  ASSERT_TRUE(m_commands->Run(Command::kExportPatient));
  const QString uid = m_doc->GetColumn(3);
  ASSERT_TRUE(m_commands->Run(Command::kExportPatient));
  qputenv("TMPDIR", previous);
  // The first export made the identifier in column 3. The second export reuses it and overwrites
  // the same single file.
  EXPECT_EQ(m_doc->GetColumn(3), uid);
  EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"QVRepPat.kt"});
  QFile file(temp.filePath("QVRepPat.kt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // 33 bytes for the station name, followed by a 1412-byte study block.
  ASSERT_EQ(bytes.size(), 33 + 1412);
  // constData stops at the first zero byte, so the zero-padded 33-byte field compares as the plain
  // name.
  EXPECT_EQ(QString::fromUtf8(bytes.left(33).constData()), QStringLiteral("本地存档 1"));
  // The study block carries the identifier just made (column 3 at offset 8).
  EXPECT_EQ(QString::fromLatin1(bytes.mid(33 + 8).constData()), uid);
}

TEST_F(Commands, TheViewersPictureGoesToTheFirstEmptyBox) {
  m_clipboard = QImage(30, 20, QImage::Format_RGB32);
  m_clipboard.fill(Qt::blue);
  // Nothing is selected, so the picture goes to the first empty box. The layout has only one box.
  ASSERT_TRUE(m_commands->TakeViewerImage());
  EXPECT_TRUE(static_cast<const CReportImage&>(*m_page->Items()[1]).HasPicture());
  EXPECT_FALSE(m_commands->TakeViewerImage());  // no empty box left
  m_clipboard = QImage();
  // A null clipboard image is refused even if a box were free.
  EXPECT_FALSE(m_commands->TakeViewerImage());
}

}  // namespace
}  // namespace tolmar::reporter
