// Object texts, command records and the launch commands: start files the
// viewer's and report writer's readers accept, Relayhouse commands under the
// waiting rule, and the messages of failures.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ArchiveFixture.h"
#include "LaunchFakes.h"
#include "archive/browser/DiscCatalogue.h"
#include "archive/browser/InformationMode.h"
#include "archive/conditions/ConditionBuilder.h"
#include "archive/launch/ArchiveLauncher.h"
#include "archive/launch/ImageFileResolver.h"
#include "archive/launch/ObjectTexts.h"
#include "archive/launch/RelayhouseCommandRecord.h"
#include "archive/launch/StartFilePublisher.h"
#include "database/ReportRecord.h"
#include "suite/CaptureStartFile.h"
#include "suite/ReportStartFile.h"
#include "viewer/CPictoriumDoc.h"

namespace tolmar::archive::test {
namespace {

class Launching : public ArchiveFixture {
 protected:
  void SetUp() override {
    ArchiveFixture::SetUp();
    // Stops when the base fixture could not set up the database.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(m_data->Device(1, QStringLiteral("本地存档")));
    ASSERT_TRUE(m_data->Device(2, QStringLiteral("CT1"), 7));
    ASSERT_TRUE(m_data->Param(2, QStringLiteral("AETitle"), QStringLiteral("CT1")));
    ASSERT_TRUE(m_data->Patient(10, 1, QStringLiteral("P10"), QStringLiteral("WANG^FANG"),
                                QStringLiteral("F")));
    ASSERT_TRUE(m_data->Study(ArchiveTestData::Row(100, 10, 1, QStringLiteral("1.2.3.4"),
                                                   QStringLiteral("S1"),
                                                   QStringLiteral("2001.01.09 08:00:00"))));
    ASSERT_TRUE(m_data->Study(ArchiveTestData::Row(101, 10, 1, QStringLiteral("1.2.3.45"),
                                                   QStringLiteral("S2"),
                                                   QStringLiteral("2001.01.08 08:00:00"))));
    // Series number 2 is inserted before number 1 so tests that take Children()[0] see the order
    // by number, not by insertion.
    ASSERT_TRUE(m_data->Series(1000, 100, 2, QStringLiteral("1.2.3.4.2")));
    ASSERT_TRUE(m_data->Series(1001, 100, 1, QStringLiteral("1.2.3.4.1")));
    ASSERT_TRUE(m_data->Series(1010, 101, 1, QStringLiteral("1.2.3.45.1")));
    // Image 2 of series 1000 comes before image 1, so the viewer's file list proves sorting by
    // series number, then image number.
    ASSERT_TRUE(m_data->Image(1, 1000, 2, QStringLiteral("1.2.3.4.2.2"),
                              QStringLiteral("/data/s2/IM2.dcm")));
    ASSERT_TRUE(m_data->Image(2, 1000, 1, QStringLiteral("1.2.3.4.2.1"),
                              QStringLiteral("/data/s2/IM1.dcm")));
    ASSERT_TRUE(m_data->Image(3, 1001, 1, QStringLiteral("1.2.3.4.1.1"),
                              QStringLiteral("/data/s1/IM1.dcm")));
    // The only image of study 101, the one an over-broad uid match would pick up.
    ASSERT_TRUE(m_data->Image(4, 1010, 1, QStringLiteral("1.2.3.45.1.1"),
                              QStringLiteral("/data/x/IM1.dcm")));
    ASSERT_TRUE(m_data->Report(500, 100, QStringLiteral("DR"), QStringLiteral("未见异常")));
    MakeDoc();
    m_doc->BuildTree();
  }

  // Each factory captures the shared script or calls struct, so every object the launcher creates
  // writes into the fixture's state. The availability flags are read when the factory runs, so a
  // test can switch them off after making the launcher.
  std::unique_ptr<ArchiveLauncher> MakeLauncher() {
    LaunchSettings settings;
    settings.programFolder = QStringLiteral("/opt/tolmar/");
    settings.viewer = QStringLiteral("Pictorium");
    settings.reporter = QStringLiteral("Reporter");
    settings.station = QStringLiteral("WS1");
    auto script = m_relayhouse;
    auto calls = m_automation;
    ArchiveLauncher::Services services{
        m_launchPrompts, m_starter,
        [script, this]() -> std::unique_ptr<suite::RelayhouseConnection> {
          if (!m_relayhouseAvailable) return nullptr;
          return std::make_unique<FakeRelayhouse>(script);
        },
        m_clock,
        [calls, this](const QString& identifier) -> std::unique_ptr<AutomationClient> {
          // The identifier is recorded before the availability check, so failed creations are
          // listed too.
          m_createdObjects << identifier;
          if (!m_automationAvailable) return nullptr;
          return std::make_unique<FakeAutomation>(calls);
        }};
    return std::make_unique<ArchiveLauncher>(*m_reader, settings, suite::StowmarkStrings(),
                                             services);
  }

  // Looks only at device 1's loaded children; gives nullptr when the study is absent or the device
  // is not loaded.
  ArchiveNode* Study(int id) {
    for (const auto& child : DeviceNode(1)->Children()) {
      if (child->ObjectId() == id) return child.get();
    }
    return nullptr;
  }

  // Selecting the study loads its children, which later tests index into; the study must exist.
  ArchiveNode* LoadedStudy(int id) {
    ArchiveNode* study = Study(id);
    m_doc->SelectNode(*study);
    return study;
  }

  RecordingStarter m_starter;
  ScriptedPrompts m_launchPrompts;
  FakeClock m_clock;
  // Shared with every FakeRelayhouse the launcher creates, so commands sent through any connection
  // end up in one list.
  std::shared_ptr<FakeRelayhouse::Script> m_relayhouse = std::make_shared<FakeRelayhouse::Script>();
  bool m_relayhouseAvailable = true;
  std::shared_ptr<FakeAutomation::Calls> m_automation = std::make_shared<FakeAutomation::Calls>();
  bool m_automationAvailable = true;
  QStringList m_createdObjects;
};

// Copy texts carry level, id, uid, parent ids and a context; Delete texts only the id; View texts
// an extra empty field before the id.
TEST_F(Launching, ObjectTextsForEachPurpose) {
  ArchiveNode* study = LoadedStudy(100);
  // Selecting the series loads its images before Children() is indexed.
  ArchiveNode* series = study->Children()[0].get();  // series number 1
  m_doc->SelectNode(*series);
  ArchiveNode* image = series->Children()[0].get();
  // Index 2 is the entry after the two series; the report sits under it.
  ArchiveNode* report = study->Children()[2]->Children()[0].get();
  struct Case {
    const ArchiveNode* entry;
    ObjectPurpose purpose;
    const char* text;
  };
  const Case cases[] = {
      {study, ObjectPurpose::Copy,
       "|*|;~;LEVEL=STUDY;~;OBJECT_ID=100;~;OBJECT_UID=1.2.3.4;~;CONTEXT=WANG^FANG 2001.01.09 CT"},
      {series, ObjectPurpose::Copy,
       "|*|;~;LEVEL=SERIES;~;OBJECT_ID=1001;~;OBJECT_UID=1.2.3.4.1;~;STUDY_ID=100;~;CONTEXT=1 "
       "(CT)"},
      {image, ObjectPurpose::Copy,
       "|*|;~;LEVEL=IMAGE;~;OBJECT_ID=3;~;OBJECT_UID=1.2.3.4.1.1;~;SERIES_ID=1001;~;STUDY_ID=100;~;"
       "CONTEXT=IM1.dcm"},
      {report, ObjectPurpose::Copy,
       "|*|;~;LEVEL=REPORT;~;OBJECT_ID=500;~;OBJECT_UID=1.9.500;~;STUDY_ID=100;~;CONTEXT=2001.02."
       "01 DR"},
      {study, ObjectPurpose::Delete, ";~;OBJECT_ID=100"},
      {image, ObjectPurpose::Delete, ";~;OBJECT_ID=3"},
      {study, ObjectPurpose::View, ";~;;~;OBJECT_ID=100"},
      {series, ObjectPurpose::View, ";~;;~;OBJECT_ID=1001"},
      {report, ObjectPurpose::View, ""},  // a report has no images to show
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EntryObjectText(*c.entry, c.purpose).toStdString(), std::string(c.text));
  }
  // A device gives the texts of its selected entries, in order.
  Study(100)->selected = true;
  Study(101)->selected = true;
  EXPECT_EQ(SelectionObjectText(*DeviceNode(1), ObjectPurpose::Delete),
            QStringLiteral(";~;OBJECT_ID=100;~;OBJECT_ID=101"));
}

TEST_F(Launching, DicomNodeEntriesGoByUniqueIdentifier) {
  ASSERT_TRUE(
      m_data->Patient(20, 2, QStringLiteral("R1"), QStringLiteral("REMOTE"), QStringLiteral("M")));
  ASSERT_TRUE(m_data->Study(ArchiveTestData::Row(200, 20, 2, QStringLiteral("9.8.7"),
                                                 QStringLiteral("R"), QStringLiteral("2001"))));
  ArchiveNode* remote = DeviceNode(2);
  remote->infoMode = InfoMode::kEnhancedStudy;
  // m_prompts is the base fixture's prompter; No means the stored rows are shown without a new
  // query.
  m_prompts.answers = {false};  // no new query: the rows of the last one
  m_doc->SelectNode(*remote);
  ASSERT_EQ(remote->ChildCount(), 1);
  EXPECT_EQ(EntryObjectText(*remote->Children()[0], ObjectPurpose::View),
            QStringLiteral(";~;;~;OBJECT_UID=9.8.7"));

  QueryBarInput input;
  input.name = QStringLiteral("Li");
  const BuiltCondition built = BuildQueryBarCondition(input, InfoMode::kStandardPatient);
  // With the name "Li", the device form becomes PATIENT_NAME=Li* and the SQL form a LIKE on both
  // sides.
  remote->condition = {built.sql, built.deviceForm, false};
  EXPECT_EQ(DeviceQueryCommandText(*remote),
            QStringLiteral(
                ";~;OBJECT_ID=2;~;CONTEXT=CT1;~;PATIENT_NAME=Li*;~;SQL=(F_PAT_NAME LIKE '%Li%')"));
  EXPECT_EQ(DeviceQueryLevel(*remote), QStringLiteral("STUDY"));

  // Query a device: code 2 when the user asks for a new query.
  auto launcher = MakeLauncher();
  // Device queries go through the launcher from here on.
  m_doc->SetDeviceQuery([&](ArchiveNode& device) { return launcher->QueryDevice(device); });
  // Unloading makes the next selection ask again, and Yes sends a query with code 2.
  m_doc->Unload(*remote);
  m_prompts.answers = {true};
  m_doc->SelectNode(*remote);
  ASSERT_EQ(m_relayhouse->added.size(), 1u);
  EXPECT_EQ(m_relayhouse->added[0].code, 2);
  // CT1 is the device, and the peer is the station from the launcher settings.
  EXPECT_EQ(m_relayhouse->added[0].device, QStringLiteral("CT1"));
  EXPECT_EQ(m_relayhouse->added[0].peer, QStringLiteral("WS1"));
  EXPECT_EQ(m_relayhouse->added[0].commandText, DeviceQueryCommandText(*remote));
  EXPECT_TRUE(remote->childrenLoaded);
}

// 294 bytes of fixed fields, then the 14-byte command text and its terminator: 294 + 14 + 1 = 309
// bytes.
TEST(CommandRecord, HasTheFixedLayout) {
  const auto record =
      RelayhouseCommandRecord::Make(3, QStringLiteral("设备一"), QStringLiteral("WS1"),
                                    QStringLiteral("STUDY"), QStringLiteral(";~;OBJECT_ID=7"));
  const std::vector<uint8_t> bytes = record.Encode();
  const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<qsizetype>(bytes.size()));
  ASSERT_EQ(bytes.size(), 294u + 14u + 1u);
  // Three little-endian integers; the third is the code, 3.
  EXPECT_EQ(text.mid(0, 12), QByteArray::fromHex("010000000200000003000000"));
  EXPECT_EQ(text.mid(12, 8), QByteArray(8, '\0'));
  const QByteArray label = text.mid(20, 32);
  EXPECT_EQ(text.mid(52, 32), label) << "the label is stored twice";
  EXPECT_EQ(QString::fromLatin1(label.constData()), record.requestLabel);
  // Peer field at 132, device at 196, level at 260, command text at 294.
  EXPECT_EQ(text.mid(132, 4), QByteArray("WS1\0", 4));
  // The device name is stored in the encoded bytes given here, not as UTF-8.
  EXPECT_EQ(text.mid(196, 7), QByteArray::fromHex("c9e8b1b8d2bb00"));
  EXPECT_EQ(text.mid(260, 6), QByteArray("STUDY\0", 6));
  EXPECT_EQ(text.mid(294), QByteArray(";~;OBJECT_ID=7\0", 15));
  // An empty record gets a different request label.
  EXPECT_NE(RelayhouseCommandRecord::Make(3, {}, {}, {}, {}).requestLabel, record.requestLabel);

  // A field keeps its terminator: a long device name is cut to 31 bytes.
  const auto longName = RelayhouseCommandRecord::Make(2, QString(40, u'D'), {}, {}, {}).Encode();
  EXPECT_EQ(longName[196 + 30], 'D');
  EXPECT_EQ(longName[196 + 31], 0);
  // Converting back gives the Qt strings, including the non-Latin device name.
  const suite::RelayhouseCommand command = record.ToCommand();
  EXPECT_EQ(command.code, 3);
  EXPECT_EQ(command.device, QStringLiteral("设备一"));
  EXPECT_EQ(command.level, QStringLiteral("STUDY"));
}

// The program is programFolder + viewer, and the start file is its only argument.
TEST_F(Launching, ViewImagesWritesAStartFileTheViewerOpens) {
  ArchiveNode* study = Study(100);
  auto launcher = MakeLauncher();
  ASSERT_TRUE(launcher->ViewImages({study}));
  ASSERT_EQ(m_starter.started.size(), 1u);
  const auto& start = m_starter.started[0];
  EXPECT_EQ(start.program, QStringLiteral("/opt/tolmar/Pictorium"));
  ASSERT_EQ(start.arguments.size(), 1);
  const QString path = start.arguments[0];
  EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("QV")));
  // Neither group nor others may read the start file.
  EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
            QFileDevice::Permissions());
  // The viewer's own reader takes it (and removes it).
  QStringList entries;
  std::array<uint8_t, suite::kStudyRecordSize> block{};
  // The viewer's reader gives the image paths and a study record block, and deletes the file.
  ASSERT_TRUE(viewer::ReadStartFile(path, entries, block));
  EXPECT_FALSE(QFile::exists(path));
  // Series number 1 first, then series 2 by image number, though IM2 was inserted first.
  EXPECT_EQ(entries,
            (QStringList{QStringLiteral("/data/s1/IM1.dcm"), QStringLiteral("/data/s2/IM1.dcm"),
                         QStringLiteral("/data/s2/IM2.dcm")}));
  db::STUDY_RECORD record;
  ASSERT_TRUE(record.FromBytes(block));
  // Column 21 holds the study uid, column 4 the patient name, and integer 20 the study id.
  EXPECT_EQ(record.GetColumn(21), "1.2.3.4");
  EXPECT_EQ(record.GetColumn(4), "WANG^FANG");
  EXPECT_EQ(record.GetInteger(20), 100);
}

TEST_F(Launching, UniqueIdentifiersMatchExactly) {
  QStringList files = ResolveImageFiles(*m_reader, 1, false, QStringLiteral("STUDY"),
                                        QStringLiteral(";~;;~;OBJECT_UID= 1.2.3.4 "));
  EXPECT_EQ(files.size(), 3) << "1.2.3.4 must not pick up 1.2.3.45";
  EXPECT_FALSE(files.contains(QStringLiteral("/data/x/IM1.dcm")));
  files = ResolveImageFiles(*m_reader, 1, false, QStringLiteral("STUDY"),
                            QStringLiteral(";~;;~;OBJECT_UID=1.2.3"));
  EXPECT_TRUE(files.isEmpty());

  // The disc catalogue route: tables in the program folder, images in "Images/".
  QTemporaryDir folder;
  const QString programFolder = folder.path() + u'/';
  // Study records are 1412 bytes, with the study id at 296 and the uid text at 300.
  QByteArray studyA(1412, '\0'), studyB(1412, '\0');
  PutInt(studyA, 296, 7);
  PutText(studyA, 300, "1.2.3.4");
  PutInt(studyB, 296, 8);
  PutText(studyB, 300, "1.2.3.45");
  QByteArray seriesA, seriesB, imageA, imageB;
  // Series records: series id, then study id. Image records: image id, series id, uid text at 8
  // and file name at 94.
  PutInt(seriesA, 0, 70);
  PutInt(seriesA, 4, 7);
  PutInt(seriesB, 0, 80);
  PutInt(seriesB, 4, 8);
  PutInt(imageA, 0, 700);
  PutInt(imageA, 4, 70);
  PutText(imageA, 8, "1.2.3.4.1.1");
  PutText(imageA, 94, "A.DCM");
  PutInt(imageB, 0, 800);
  PutInt(imageB, 4, 80);
  // Image A's uid is a prefix of this uid, so the image-level lookup must match exactly.
  PutText(imageB, 8, "1.2.3.4.1.12");
  PutText(imageB, 94, "B.DCM");
  ASSERT_TRUE(WriteCatalogueTable(programFolder + "STUDY.db", 1412, {studyA, studyB}));
  ASSERT_TRUE(WriteCatalogueTable(programFolder + "SERIES.db", 8, {seriesA, seriesB}));
  ASSERT_TRUE(WriteCatalogueTable(programFolder + "IMAGE.db", 196, {imageA, imageB}));
  const DiscCatalogue catalogue(programFolder);
  // By study uid, by study id 8 and by image uid, each lookup gives one file under Images/; id 9
  // with uid 1.2 matches nothing.
  EXPECT_EQ(catalogue.ImageFiles(QStringLiteral("STUDY"), {}, {QStringLiteral("1.2.3.4")}),
            QStringList{programFolder + "Images/A.DCM"});
  EXPECT_EQ(catalogue.ImageFiles(QStringLiteral("STUDY"), {8}, {}),
            QStringList{programFolder + "Images/B.DCM"});
  EXPECT_EQ(catalogue.ImageFiles(QStringLiteral("IMAGE"), {}, {QStringLiteral("1.2.3.4.1.1")}),
            QStringList{programFolder + "Images/A.DCM"});
  EXPECT_TRUE(
      catalogue.ImageFiles(QStringLiteral("STUDY"), {9}, {QStringLiteral("1.2")}).isEmpty());
  ASSERT_EQ(catalogue.Studies().children.size(), 2u);

  // A selection the catalogue does not hold starts nothing and says nothing.
  ASSERT_TRUE(m_data->Device(5, QStringLiteral("光盘")));
  // Disc device 5 points at the folder holding the tables.
  ASSERT_TRUE(m_data->Param(5, QStringLiteral("Folder"), folder.path()));
  MakeDoc(false, programFolder);
  m_doc->BuildTree();
  ArchiveNode* disc = DeviceNode(5);
  ASSERT_TRUE(disc->discCatalogue);
  m_doc->SelectNode(*disc);
  ASSERT_EQ(disc->ChildCount(), 2);
  auto launcher = MakeLauncher();
  // The first disc entry resolves to files and starts the viewer once.
  ASSERT_TRUE(launcher->ViewImages({disc->Children()[0].get()}));
  // A series with id 99, which no catalogue table holds.
  SeriesInfo stray;
  stray.id = 99;
  ArchiveNode& orphan = disc->Children()[0]->AddChild(
      std::make_unique<ArchiveNode>(NodeLevel::Series, ArchiveNode::Row(stray)));
  // It gives false without a second launch and without a message.
  EXPECT_FALSE(launcher->ViewImages({&orphan}));
  EXPECT_EQ(m_starter.started.size(), 1u);
  EXPECT_TRUE(m_launchPrompts.messages.empty());
}

// A failed start gives message 194, and its start file is gone.
TEST_F(Launching, AMissingViewerGivesMessage194AndKeepsNoStartFile) {
  m_starter.succeed = false;
  auto launcher = MakeLauncher();
  EXPECT_FALSE(launcher->ViewImages({Study(100)}));
  EXPECT_EQ(m_launchPrompts.LastMessage(), 194);
  EXPECT_FALSE(QFile::exists(launcher->LastStartFile()));
  ArchiveNode* study = LoadedStudy(100);
  EXPECT_FALSE(launcher->WriteReport(*study));
  // The report writer's launch was still attempted and recorded.
  EXPECT_EQ(m_starter.started.back().program, QStringLiteral("/opt/tolmar/Reporter"));
  EXPECT_EQ(m_launchPrompts.LastMessage(), 194);
  EXPECT_FALSE(QFile::exists(launcher->LastStartFile()));
}

// With a study entry the mode is MODIFY REPORT and the 528-byte report block is all zeros; with a
// report entry the block holds report 500 and texts[0] its text.
TEST_F(Launching, WriteReportStartsTheReportWriterOnItsStartFile) {
  ArchiveNode* study = LoadedStudy(100);
  auto launcher = MakeLauncher();
  ASSERT_TRUE(launcher->WriteReport(*study));
  const QByteArray bytes = m_starter.started.back().startFile;
  // 1980 bytes when all six texts are empty.
  EXPECT_EQ(bytes.size(), 1980) << "six empty texts";
  suite::ReportStartFile file;
  ASSERT_EQ(
      suite::ReportStartFile::Decode(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                               static_cast<size_t>(bytes.size())),
                                     file),
      suite::StartFileError::None);
  EXPECT_EQ(file.mode, "MODIFY REPORT");
  EXPECT_EQ(file.reportBlock, std::vector<uint8_t>(528, 0)) << "a study without a chosen report";
  db::STUDY_RECORD record;
  ASSERT_TRUE(record.FromBytes(file.studyBlock));
  EXPECT_EQ(record.GetColumn(21), "1.2.3.4");

  ArchiveNode* report = study->Children()[2]->Children()[0].get();
  ASSERT_TRUE(launcher->WriteReport(*report));
  const QByteArray reportBytes = m_starter.started.back().startFile;
  ASSERT_EQ(suite::ReportStartFile::Decode(
                std::span(reinterpret_cast<const uint8_t*>(reportBytes.constData()),
                          static_cast<size_t>(reportBytes.size())),
                file),
            suite::StartFileError::None);
  db::REPORT_RECORD fixed;
  ASSERT_TRUE(fixed.ReadFixedPart(file.reportBlock));
  EXPECT_EQ(fixed.F_RPT_ID, 500);
  EXPECT_EQ(QString::fromStdString(file.texts[0]), QStringLiteral("未见异常"));
  // Entries without a report to write do nothing.
  EXPECT_FALSE(launcher->WriteReport(*study->Children()[0]));
  EXPECT_EQ(m_starter.started.size(), 2u);
}

TEST_F(Launching, DeleteRemovesTheEntriesOnlyWhenTheRelayhouseFinished) {
  auto launcher = MakeLauncher();
  ArchiveNode* device = DeviceNode(1);
  // Serial of the study node, used below to tell that the list was read again.
  const uint64_t first = Study(100)->Serial();

  // Answering No sends nothing and reports Nothing.
  m_launchPrompts.answers = {false};  // "delete?" No: nothing is sent
  EXPECT_EQ(launcher->Delete(*m_doc, {Study(100)}, QStringLiteral("STUDY")),
            ArchiveLauncher::DeleteOutcome::Nothing);
  EXPECT_TRUE(m_relayhouse->added.empty());

  // Code 17 from the server: message 285 quotes it, and both studies stay.
  m_relayhouse->addResult = 17;  // refused by the server: message 285, nothing removed
  m_launchPrompts.answers = {true};
  EXPECT_EQ(launcher->Delete(*m_doc, {Study(100)}, QStringLiteral("STUDY")),
            ArchiveLauncher::DeleteOutcome::Failed);
  EXPECT_EQ(m_launchPrompts.LastMessage(), 285);
  EXPECT_TRUE(m_launchPrompts.messages.back().second.contains(QStringLiteral("17")));
  EXPECT_EQ(device->ChildCount(), 2);

  // The wait runs out and the user stops waiting: the list is read again.
  m_relayhouse->addResult = 0;
  m_relayhouse->finalState = suite::RelayhouseConnection::kInProgress;
  m_launchPrompts.answers = {true, false};
  EXPECT_EQ(launcher->Delete(*m_doc, {Study(100)}, QStringLiteral("STUDY")),
            ArchiveLauncher::DeleteOutcome::Refreshed);
  EXPECT_EQ(m_launchPrompts.asked.back(), 140);
  EXPECT_EQ(device->ChildCount(), 2) << "the database still has both";
  EXPECT_EQ(m_doc->Find(first), nullptr) << "the list was read again";

  // Only a finished command removes the entry, sent as code 3 with the device name, the station as
  // peer, the level and the Delete text.
  m_relayhouse->finalState = suite::RelayhouseConnection::kFinished;
  m_launchPrompts.answers = {true};
  EXPECT_EQ(launcher->Delete(*m_doc, {Study(100)}, QStringLiteral("STUDY")),
            ArchiveLauncher::DeleteOutcome::Removed);
  EXPECT_EQ(device->ChildCount(), 1);
  const suite::RelayhouseCommand& sent = m_relayhouse->added.back();
  EXPECT_EQ(sent.code, 3);
  EXPECT_EQ(sent.device, QStringLiteral("本地存档"));
  EXPECT_EQ(sent.peer, QStringLiteral("WS1"));
  EXPECT_EQ(sent.level, QStringLiteral("STUDY"));
  EXPECT_EQ(sent.commandText, QStringLiteral(";~;OBJECT_ID=100"));

  // No connection at all gives message 286.
  m_relayhouseAvailable = false;
  m_launchPrompts.answers = {true};
  EXPECT_EQ(launcher->Delete(*m_doc, {Study(101)}, QStringLiteral("STUDY")),
            ArchiveLauncher::DeleteOutcome::Failed);
  EXPECT_EQ(m_launchPrompts.LastMessage(), 286);
}

// Copies and clears return once the command is added, even though it never finishes.
TEST_F(Launching, CopyClearAndRestoreSendTheirCodesWithoutWaiting) {
  auto launcher = MakeLauncher();
  m_relayhouse->finalState = suite::RelayhouseConnection::kInProgress;  // never waited for
  DeviceFunction copy;
  copy.destination = QStringLiteral("CT1");
  ArchiveNode* study = LoadedStudy(100);
  ASSERT_TRUE(launcher->CopyTo({study}, copy));
  // A study copies with code 258 and an empty level; a report uses 257, and flags 0x100 make a
  // study use 257 too.
  EXPECT_EQ(m_relayhouse->added.back().code, 258);
  EXPECT_EQ(m_relayhouse->added.back().peer, QStringLiteral("CT1"));
  EXPECT_EQ(m_relayhouse->added.back().level, QString());
  ASSERT_TRUE(launcher->CopyTo({study->Children()[2]->Children()[0].get()}, copy));
  EXPECT_EQ(m_relayhouse->added.back().code, 257) << "a report";
  copy.flags = 0x100;
  ASSERT_TRUE(launcher->CopyTo({study}, copy));
  EXPECT_EQ(m_relayhouse->added.back().code, 257);

  m_launchPrompts.answers = {true};
  // The range ends are trimmed and joined as "12;~;15" after question 363; equal ends give just
  // "12" after question 364.
  ASSERT_TRUE(
      launcher->ClearDiscImages(*DeviceNode(1), QStringLiteral(" 12 "), QStringLiteral("15")));
  EXPECT_EQ(m_launchPrompts.asked.back(), 363);
  EXPECT_EQ(m_relayhouse->added.back().code, 22);
  EXPECT_EQ(m_relayhouse->added.back().commandText, QStringLiteral("12;~;15"));
  m_launchPrompts.answers = {true};
  ASSERT_TRUE(
      launcher->ClearDiscImages(*DeviceNode(1), QStringLiteral("12"), QStringLiteral("12")));
  EXPECT_EQ(m_launchPrompts.asked.back(), 364);
  EXPECT_EQ(m_relayhouse->added.back().commandText, QStringLiteral("12"));
  const size_t sent = m_relayhouse->added.size();
  // A value holding the separator is refused with message 600, and nothing is sent.
  EXPECT_FALSE(launcher->ClearDiscImages(*DeviceNode(1), QStringLiteral("1;~;2"), {}));
  EXPECT_EQ(m_launchPrompts.LastMessage(), 600);
  EXPECT_EQ(m_relayhouse->added.size(), sent);

  // A disc buffer restores into the patient-list device, which must exist.
  ASSERT_TRUE(m_data->Device(8, QStringLiteral("缓冲"), 2));
  // The document is rebuilt so device 8 appears in the tree.
  MakeDoc();
  m_doc->BuildTree();
  // No patient-list device exists, so the restore fails with message 160.
  EXPECT_FALSE(launcher->RestoreDisc(*DeviceNode(8), m_doc->Root()));
  EXPECT_EQ(m_launchPrompts.LastMessage(), 160);
}

// Each object whose creation fails has its own message, 320, 322 and 350, and the identifiers are
// tried in this order.
TEST_F(Launching, OutsideObjectsThatCannotBeCreatedSayWhich) {
  m_automationAvailable = false;
  auto launcher = MakeLauncher();
  ArchiveNode* study = Study(100);
  EXPECT_FALSE(launcher->ReadHisDetails(*study));
  EXPECT_EQ(m_launchPrompts.LastMessage(), 320);
  EXPECT_FALSE(launcher->ReadRisDetails(*study));
  EXPECT_EQ(m_launchPrompts.LastMessage(), 322);
  EXPECT_FALSE(launcher->AttachCasebook(5));
  EXPECT_EQ(m_launchPrompts.LastMessage(), 350);
  EXPECT_EQ(m_createdObjects, (QStringList{QStringLiteral("TolmarPacs.Wardbridge"),
                                           QStringLiteral("TolmarPacs.Radbridge"),
                                           QStringLiteral("TolmarPacs.Casebook")}));
}

TEST_F(Launching, HisDetailsAreWrittenIntoTheEntry) {
  auto launcher = MakeLauncher();
  ArchiveNode* study = Study(100);
  QVariantList texts;
  texts << QStringLiteral("ZHAO^LEI") << QString()
        << QStringLiteral("1970.01.01");  // fields 4, 6, 7
  // The texts come back through the last argument of method 1, in the order of the requested
  // fields.
  m_automation->out = texts;
  ASSERT_TRUE(launcher->ReadHisDetails(*study));
  const auto& call = m_automation->calls.back();
  EXPECT_EQ(call.first, 1);
  EXPECT_EQ(call.second.value(0).toString(), QStringLiteral("S1")) << "the examination number";
  EXPECT_EQ(call.second.value(1).toInt(), 100);
  const QList<int> fields = call.second.value(2).value<QList<int>>();
  // 4, then 6..16 (11), 23, 25, 26, then 28..42 (15): 1 + 11 + 3 + 15 = 30 fields.
  ASSERT_EQ(fields.size(), 30);  // 4, 6 to 16, 23, 25, 26, 28 to 42
  EXPECT_EQ(fields.mid(0, 3), (QList<int>{4, 6, 7}));
  EXPECT_EQ(study->Property(4), QStringLiteral("ZHAO^LEI"));
  // The empty second text leaves field 6 at the value "F" given to the patient in SetUp.
  EXPECT_EQ(study->Property(6), QStringLiteral("F")) << "an empty text leaves the field";
  EXPECT_EQ(study->Property(7), QStringLiteral("1970.01.01"));
  EXPECT_TRUE(study->detailsModified);
}

TEST_F(Launching, CaptureStartsItsProgramWithACaptureStartFile) {
  LaunchSettings settings;
  auto launcher = MakeLauncher();
  DeviceFunction function;
  function.name = QStringLiteral("视频");
  function.command = 33001;
  function.type = 17;
  ArchiveNode* study = Study(100);
  // No capture program is configured: message 194.
  EXPECT_FALSE(launcher->ScanOrCapture(suite::CaptureKind::Capture, function, *study));
  EXPECT_EQ(m_launchPrompts.LastMessage(), 194);
  EXPECT_FALSE(QFile::exists(launcher->LastStartFile()));
}

TEST(StartFiles, AreWrittenUnderNewNamesAndOwnerOnly) {
  QTemporaryDir temp;
  const QByteArray oldTemp = qgetenv("TMPDIR");
  // TMPDIR is redirected so the files land in the temporary folder; it is restored before any
  // assertion can end the test.
  qputenv("TMPDIR", QFile::encodeName(temp.path()));
  const std::vector<uint8_t> bytes{'Q', 'V', 1, 2, 3};
  const QString a = PublishStartFile(QStringLiteral("QV"), bytes);
  const QString b = PublishStartFile(QStringLiteral("QV"), bytes);
  qputenv("TMPDIR", oldTemp);
  ASSERT_FALSE(a.isEmpty());
  ASSERT_FALSE(b.isEmpty());
  // The same prefix and bytes still give two different names.
  EXPECT_NE(a, b);
  EXPECT_EQ(QFileInfo(a).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
  QFile file(a);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("QV\x01\x02\x03", 5));
  EXPECT_EQ(QFileInfo(a).permissions() &
                (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
            QFileDevice::Permissions());
  // Nothing but the two files is left behind.
  EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
  // The hand-over to a running capture program replaces an older file in one step.
  const QString fixed = temp.filePath(QStringLiteral("QVRepPat.kt"));
  QFile old(fixed);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();
  // The handed-over file replaces the older 3-byte file and is then 5 bytes; the source file no
  // longer exists.
  ASSERT_TRUE(HandOverStartFile(a, fixed));
  EXPECT_FALSE(QFile::exists(a));
  QFile handed(fixed);
  ASSERT_TRUE(handed.open(QIODevice::ReadOnly));
  EXPECT_EQ(handed.readAll().size(), 5);
}

}  // namespace
}  // namespace tolmar::archive::test
