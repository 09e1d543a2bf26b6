// The Relayhouse server as the programs use it: activated on the session bus, called
// through the suite's client, working against a real Orthanc and DCMTK's storescp.
// Results are checked against what was stored and against DCMTK's own reading.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <set>

#include "../dicom/CompressionFixtures.h"
#include "RelayTestEnvironment.h"
#include "database/DbConnection.h"
#include "dicom/DicomCodec.h"
#include "suite/ItemText.h"
#include "suite/RelayhouseConnection.h"

namespace tolmar::relay {
namespace {

using test::RelayTestEnvironment;

// Result of one submitted command. result starts at -1 so that failing to reach the server gives a
// value that differs from every return code. text first holds the request id and later the answer
// or the server's explanation. request keeps that id while later polls overwrite text.
struct Answer {
  int result = -1;
  QString text;
  QString request;
};

// Submits a command and waits for its answer, as the archive manager does.
Answer Relay(int code, const QString& device, const QString& peer, const QString& commandText,
             const QString& level, int waitSeconds = 90) {
  Answer answer;
  auto server = suite::CreateRelayhouseConnection();
  if (!server) {
    answer.text = QStringLiteral("no server");
    return answer;
  }
  // On success AddCommand returns 0 and writes the request id into text. Any other result ends
  // here, with the server's explanation left in text.
  answer.result = server->AddCommand(code, device, peer, commandText, level, answer.text);
  if (answer.result != 0) return answer;
  // The id is copied out because each QueryCommand call below overwrites answer.text.
  answer.request = answer.text;
  // waitSeconds is turned into milliseconds; the default 90 gives a 90000 ms deadline.
  QDeadlineTimer deadline(waitSeconds * 1000);
  do {
    answer.result = server->QueryCommand(peer, answer.request, answer.text);
    // A result of 1 means the command is still pending, as the restart test shows while the node
    // hangs. Every other value, whether success or failure, is final and is returned along with
    // its text.
    if (answer.result != 1) return answer;
    // Polls every 20 ms until the deadline.
    QThread::msleep(20);
  } while (!deadline.hasExpired());
  // result is left at 1, the pending value, so a timeout still fails any check that expects 0.
  answer.text = QStringLiteral("no answer in time");
  return answer;
}

std::string Show(const Answer& answer) {
  // The text is cut to 400 characters so that long answers, such as file lists, keep failure
  // messages readable.
  return "result " + std::to_string(answer.result) + ": " + answer.text.left(400).toStdString();
}

// The dump DCMTK makes of a file's data set (its meta header left out).
QStringList DatasetDump(const QString& path) {
  QProcess dump;
  // -q drops dcmdump's banner lines and +L prints long values in full, so the comparison covers
  // whole values.
  dump.start(QStringLiteral("dcmdump"), {QStringLiteral("-q"), QStringLiteral("+L"), path});
  // Waits up to 60 s; after a timeout only the output read so far is used.
  dump.waitForFinished(60000);
  QStringList lines;
  for (const QString& line : QString::fromUtf8(dump.readAllStandardOutput()).split(u'\n')) {
    const QString text = line.trimmed();
    // Skips blank lines, dcmdump's '#' comment lines, and every group 0002 element. The result is
    // a line list of the data set alone, which tests compare for equality.
    if (text.isEmpty() || text.startsWith(u'#') || text.startsWith(QStringLiteral("(0002,")))
      continue;
    lines << text;
  }
  return lines;
}

std::vector<uint8_t> PixelBytes(const QString& path) {
  auto ds = ReadDicomFile(path.toStdString(), ReadMode::FullRead);
  // A file that cannot be read gives an empty vector rather than a failure.
  return ds ? tolmar::test::PixelBytes(*ds) : std::vector<uint8_t>{};
}

// Each test gets its own database connection to the environment's shared database. If the
// connection cannot open, the test aborts with the driver's error.
class RelayServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    // Env().Connect() supplies the connection settings that SetUp of the environment prepared.
    ASSERT_TRUE(m_db.Open(Env().Connect())) << m_db.LastError().toStdString();
  }

  static RelayTestEnvironment& Env() { return RelayTestEnvironment::Instance(); }

  // Patient names of the studies that the study list holds for the device with this name.
  QStringList Names(const QString& device) {
    std::vector<db::SqlRow> rows;
    EXPECT_TRUE(m_db.Select(
        QStringLiteral("SELECT v.F_PAT_NAME FROM V_STUDY v JOIN T_DEVICE d ON "
                       "d.F_DEV_ID=v.F_DEV_ID WHERE d.F_DEV_NAME=? ORDER BY v.F_PAT_NAME"),
        {device}, rows))
        << m_db.LastError().toStdString();
    QStringList names;
    for (const auto& row : rows) names << row.value(0).toString();
    // Sorted again with QStringList's ordering, the same ordering the tests apply to their
    // expected lists, so the SQL collation does not affect the comparison.
    names.sort();
    return names;
  }

  // Returns the single value of the query. A failing query records a non-fatal failure and returns
  // an invalid QVariant, whose toInt() is 0.
  QVariant Value(const QString& sql, const QVariantList& params = {}) {
    QVariant value;
    EXPECT_TRUE(m_db.SelectValue(sql, params, value)) << m_db.LastError().toStdString();
    return value;
  }

  // Study instance UID (0020,000D) of the first stored file under the demo folder. It is empty
  // when no stored file lies there. The load test treats every demo file as part of this one
  // study.
  QString DemoStudyUid() {
    for (const auto& [sop, path] : Env().StoredFiles()) {
      if (path.startsWith(Env().DemoFolder())) {
        return QString::fromStdString(
            ReadDicomFile(path.toStdString(), ReadMode::HeaderOnly)->GetText(0x0020, 0x000D));
      }
    }
    return {};
  }

  // Number of stored files under the demo folder. The load test checks the retrieved file count
  // against this number.
  size_t DemoFileCount() {
    size_t count = 0;
    for (const auto& entry : Env().StoredFiles())
      count += entry.second.startsWith(Env().DemoFolder()) ? 1 : 0;
    return count;
  }

  db::DbConnection m_db;
};

// One parameterised query: name becomes the test's suffix, and patients is the complete expected
// name list for the ORTHANC device.
struct QueryCase {
  const char* name;
  const char* commandText;  // device form and SQL condition as the archive manager sends them
  QStringList patients;     // as they then stand in the study list
};

class RelayQueryTest : public RelayServiceTest, public testing::WithParamInterface<QueryCase> {};

TEST_P(RelayQueryTest, TheStudyListHoldsWhatTheNodeAnswered) {
  // expected is sorted the same way Names sorts, so the order of patients in the case does not
  // matter.
  const QueryCase& c = GetParam();
  QStringList expected = c.patients;
  expected.sort();
  // Code 2 at level PATIENT against ORTHANC, with the case's text as command text and an empty
  // peer text.
  const Answer answer = Relay(2, QStringLiteral("ORTHANC"), QString(),
                              QString::fromUtf8(c.commandText), QStringLiteral("PATIENT"));
  ASSERT_EQ(answer.result, 0) << Show(answer);
  // Compares the whole name list, so extra rows fail the test as well as absent ones.
  EXPECT_EQ(Names(QStringLiteral("ORTHANC")), expected);
  // Every level is there: LI^NA's one series with its one image, when listed.
  if (c.patients.contains(QStringLiteral("LI^NA"))) {
    EXPECT_EQ(
        Value(QStringLiteral(
                  "SELECT COUNT(*) FROM T_IMAGE i JOIN T_SERIES s ON s.F_SER_ID=i.F_SER_ID JOIN "
                  "T_STUDY st ON st.F_STU_ID=s.F_STU_ID WHERE st.F_STU_UID=?"),
              {QStringLiteral("1.2.840.1978.7.1.77.1")})
            .toInt(),
        1);
  }
}

// Command texts are ';~;KEY=value' pairs, and an empty text matches everything. Worked through the
// environment's data: query patient 2's study is dated 20010310, so the range ending 20010310
// leaves it out while the range ending 20010332 takes it. The form-plus-SQL case keeps patient 1
// (F, 20010309) and drops patient 3 (F, 20020101, not before 2002.01.01). Only patient 3 has
// modality CR. The fourth name comes from the demo study.
INSTANTIATE_TEST_SUITE_P(
    Conditions, RelayQueryTest,
    testing::Values(QueryCase{"NameWildcard",
                              ";~;PATIENT_NAME=LI*",
                              {QStringLiteral("LI^NA"), QStringLiteral("LIU^YANG")}},
                    // The query bar's end day is one past the last day asked for.
                    QueryCase{"DateRangeEndIsExclusive",
                              ";~;STUDY_DATE=20010301-20010310",
                              {QStringLiteral("LI^NA")}},
                    QueryCase{"DateRangeToTheLastOfTheMonth",
                              ";~;STUDY_DATE=20010301-20010332",
                              {QStringLiteral("LI^NA"), QStringLiteral("LIU^YANG")}},
                    QueryCase{"ModalityBySqlCondition",
                              ";~;SQL=(F_MODALITY = 'CR')",
                              {QStringLiteral("WANG^FANG")}},
                    QueryCase{"FormAndConditionTogether",
                              ";~;PATIENT_SEX=F;~;SQL=(F_STU_DATE < '2002.01.01')",
                              {QStringLiteral("LI^NA")}},
                    QueryCase{"Everything",
                              "",
                              {QStringLiteral("LI^NA"), QStringLiteral("LIU^YANG"),
                               QStringLiteral("WANG^FANG"), QString::fromUtf8("ZHANG^WEI=张伟")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RelayServiceTest, RowsKeepTheirKeysFromOneQueryToTheNext) {
  // A first, unrestricted query lists every study, so the demo study has a row whose id can be
  // kept.
  ASSERT_EQ(Relay(2, QStringLiteral("ORTHANC"), QString(), QString(), QString()).result, 0);
  const QString sql = QStringLiteral(
      "SELECT F_STU_ID FROM T_STUDY WHERE F_STU_UID=? AND F_DEV_ID=(SELECT F_DEV_ID FROM "
      "T_DEVICE WHERE F_DEV_NAME='ORTHANC')");
  // A positive id also shows that the demo study was listed under ORTHANC at all.
  const int before = Value(sql, {DemoStudyUid()}).toInt();
  ASSERT_GT(before, 0);
  // A narrower query whose name condition matches the demo patient, so the same study is answered
  // again.
  ASSERT_EQ(Relay(2, QStringLiteral("ORTHANC"), QString(), QStringLiteral(";~;PATIENT_NAME=ZHANG*"),
                  QString())
                .result,
            0);
  // The row id must not change, which means a repeated answer reuses the existing row instead of
  // deleting and inserting it.
  EXPECT_EQ(Value(sql, {DemoStudyUid()}).toInt(), before);
}

TEST_F(RelayServiceTest, LoadRetrievesAStudyOfSeveralSeriesAsItWasStored) {
  ASSERT_EQ(Relay(2, QStringLiteral("ORTHANC"), QString(), QStringLiteral(";~;PATIENT_NAME=ZHANG*"),
                  QString())
                .result,
            0);
  // Device 1 is the local database archive (see the checks below), so this picks a row of another
  // device for the demo study rather than a local copy from an earlier load.
  const int study =
      Value(QStringLiteral("SELECT F_STU_ID FROM T_STUDY WHERE F_STU_UID=? AND F_DEV_ID<>1"),
            {DemoStudyUid()})
          .toInt();
  // More than one series is required, so that the series order check below has something to test.
  ASSERT_GT(
      Value(QStringLiteral("SELECT COUNT(*) FROM T_SERIES WHERE F_STU_ID=?"), {study}).toInt(), 1);

  // Code 20 at level STUDY retrieves by the row's OBJECT_ID. The command text begins with an empty
  // pair before the object key.
  const Answer answer =
      Relay(20, QStringLiteral("ORTHANC"), QString(),
            QStringLiteral(";~;;~;OBJECT_ID=%1").arg(study), QStringLiteral("STUDY"));
  ASSERT_EQ(answer.result, 0) << Show(answer);
  // The answer is a list of local file paths, one per retrieved image.
  const QStringList files = suite::SplitItems(answer.text);
  // One file per demo file, so every stored image of the study came back once.
  ASSERT_EQ(static_cast<size_t>(files.size()), DemoFileCount());
  int lastSeries = -1;
  for (const QString& file : files) {
    ASSERT_TRUE(file.startsWith(Env().ImageFolder() + u'/')) << file.toStdString();
    const auto header = ReadDicomFile(file.toStdString(), ReadMode::HeaderOnly);
    ASSERT_NE(header, nullptr) << file.toStdString();
    // The stored original is found through the retrieved file's SOP instance UID (0008,0018), the
    // key of StoredFiles.
    const auto original =
        Env().StoredFiles().find(QString::fromStdString(header->GetText(0x0008, 0x0018)));
    ASSERT_NE(original, Env().StoredFiles().end()) << file.toStdString();
    // The data sets must match element by element, apart from the meta header, and the decoded
    // pixels must match byte for byte.
    EXPECT_EQ(DatasetDump(file), DatasetDump(original->second)) << file.toStdString();
    EXPECT_TRUE(PixelBytes(file) == PixelBytes(original->second)) << file.toStdString();
    // In display order: series by series.
    const int series = std::stoi("0" + header->GetText(0x0020, 0x0011));
    // Series numbers must not decrease across the list, so files arrive series by series.
    EXPECT_GE(series, lastSeries);
    lastSeries = series;
  }
  // Filed in the local database archive, and nothing half-written left about.
  EXPECT_EQ(
      Value(QStringLiteral("SELECT COUNT(*) FROM T_IMAGE i JOIN T_SERIES s ON "
                           "s.F_SER_ID=i.F_SER_ID JOIN T_STUDY "
                           "st ON st.F_STU_ID=s.F_STU_ID WHERE st.F_DEV_ID=1 AND st.F_STU_UID=?"),
            {DemoStudyUid()})
          .toInt(),
      files.size());
  EXPECT_TRUE(QDir(Env().ImageFolder() + QStringLiteral("/.incoming")).isEmpty());
}

TEST_F(RelayServiceTest, LoadWithMoveBringsBackWhatWasDeletedHere) {
  // The local copies of the demo study go first (deleting on the database archive
  // removes the files it keeps in the image folder).
  const QString local =
      Value(QStringLiteral("SELECT F_DEV_NAME FROM T_DEVICE WHERE F_DEV_ID=1")).toString();
  const QString uid = DemoStudyUid();
  // A plain load first creates the local copies and shows where their files lie.
  Answer answer = Relay(20, QStringLiteral("ORTHANC"), QString(),
                        QStringLiteral(";~;;~;OBJECT_UID=") + uid, QStringLiteral("STUDY"));
  ASSERT_EQ(answer.result, 0) << Show(answer);
  const QStringList before = suite::SplitItems(answer.text);
  answer =
      Relay(3, local, QString(), QStringLiteral(";~;OBJECT_UID=") + uid, QStringLiteral("STUDY"));
  ASSERT_EQ(answer.result, 0) << Show(answer);
  for (const QString& file : before) EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
  EXPECT_EQ(
      Value(QStringLiteral("SELECT COUNT(*) FROM T_STUDY WHERE F_DEV_ID=1 AND F_STU_UID=?"), {uid})
          .toInt(),
      0);

  // ORTHANC-MOVE points at the same Orthanc but was added with "move". Orthanc's configuration
  // maps TOLMAR to the store port, so the images have to come back through that port.
  answer = Relay(20, QStringLiteral("ORTHANC-MOVE"), QString(),
                 QStringLiteral(";~;;~;OBJECT_UID=") + uid, QStringLiteral("STUDY"));
  ASSERT_EQ(answer.result, 0) << Show(answer);
  const QStringList after = suite::SplitItems(answer.text);
  // The same paths as the first load, in the same order, so file placement depends on the images
  // alone and not on how they were fetched.
  EXPECT_EQ(after, before);
  for (const QString& file : after) EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
}

// The suite's own compressions, as the suite writes them, in a folder archive.
class SuiteFilesTest : public RelayServiceTest {
 protected:
  // kind is the name given to the convert tool's --compress option, path is the converted file in
  // the SUITE folder, and original holds the pixel bytes before compression.
  struct SuiteFile {
    QString kind;
    QString path;
    std::vector<uint8_t> original;
  };

  // Runs once for all tests of this fixture and fills s_files in kind order.
  static void SetUpTestSuite() {
    const QString folder = Env().Root() + QStringLiteral("/suite");
    int n = 0;
    for (const char* kind : {"ZIP", "ELPEG", "JPEGLOSSLESS", "JPEGLOSSY"}) {
      tolmar::test::ImageSpec shape;
      shape.rows = 40;
      shape.columns = 36;
      SuiteFile file;
      file.kind = QString::fromLatin1(kind);
      // n runs from 1 to 4. It seeds the pixels and ends the SOP instance UID and instance number,
      // so s_files[n - 1] is the image whose UID ends in ".n". Received finds its copy through
      // that suffix.
      file.original = tolmar::test::CtLikePixels(shape, static_cast<unsigned>(++n));
      auto ds = tolmar::test::MakeImage(shape, file.original);
      tolmar::test::PutText(*ds, 0x0008, 0x0016, vr::UI, "1.2.840.10008.5.1.4.1.1.2");  // CT
      tolmar::test::PutText(*ds, 0x0008, 0x0018, vr::UI,
                            "1.2.840.1978.7.1.88.1.1." + std::to_string(n));
      tolmar::test::PutText(*ds, 0x0010, 0x0020, vr::LO, "S1");
      tolmar::test::PutText(*ds, 0x0020, 0x000D, vr::UI, "1.2.840.1978.7.1.88.1");
      tolmar::test::PutText(*ds, 0x0020, 0x000E, vr::UI, "1.2.840.1978.7.1.88.1.1");
      tolmar::test::PutText(*ds, 0x0020, 0x0013, vr::IS, std::to_string(n));
      // A native file is written first, with an implicit layout, and the tool then converts it to
      // the compressed form.
      const QString native = Env().Root() + QStringLiteral("/native-%1.dcm").arg(n);
      ASSERT_TRUE(WriteDicomFile(native.toStdString(), FileLayout::PartTenImplicit, std::move(ds)));
      file.path = folder + QStringLiteral("/%1.dcm").arg(file.kind);
      QProcess convert;
      convert.start(QStringLiteral(TOLMAR_EXE),
                    {QStringLiteral("convert"), native, file.path, QStringLiteral("--layout"),
                     QStringLiteral("implicit"), QStringLiteral("--compress"), file.kind});
      // Any conversion that times out or exits with a nonzero code stops the setup, showing the
      // tool's error output.
      ASSERT_TRUE(convert.waitForFinished(60000) && convert.exitCode() == 0)
          << convert.readAllStandardError().toStdString();
      s_files.push_back(file);
    }
  }

  // The study of the suite files, as the archive manager's copy names it.
  Answer CopyTo(const QString& node) {
    // A query on SUITE scans the folder, so its study rows exist before the copy refers to them.
    const Answer rescan = Relay(2, QStringLiteral("SUITE"), QString(), QString(), QString());
    if (rescan.result != 0) return rescan;
    // Code 257 copies the suite study, found by UID, from SUITE to the named node. The text starts
    // with "|*|" and carries the level, the object UID and a context.
    return Relay(
        257, QStringLiteral("SUITE"), node,
        QStringLiteral("|*|;~;LEVEL=STUDY;~;OBJECT_UID=1.2.840.1978.7.1.88.1;~;CONTEXT=TEST"),
        QString());
  }

  // What a node's storescp wrote for an image, decoded by dcmdjpeg when compressed.
  QString Received(const QString& node, int n, QString& syntax) {
    // Looks through the files that the node's storescp wrote to its store folder.
    QDirIterator files(Env().StoreFolder(node), QDir::Files);
    while (files.hasNext()) {
      const QString path = files.next();
      // The file of image n is the one whose name ends in '.' followed by that image's SOP
      // instance UID.
      if (!path.endsWith(QStringLiteral(".1.2.840.1978.7.1.88.1.1.%1").arg(n))) continue;
      QProcess dump;
      // +P 0002,0010 prints only the transfer syntax element.
      dump.start(QStringLiteral("dcmdump"),
                 {QStringLiteral("-q"), QStringLiteral("+P"), QStringLiteral("0002,0010"), path});
      dump.waitForFinished(30000);
      // From a line such as "(0002,0010) UI =LittleEndianExplicit  # ..." this takes the text
      // after '=' up to the next space, here LittleEndianExplicit.
      syntax =
          QString::fromLatin1(dump.readAllStandardOutput()).section(u'=', 1).section(u' ', 0, 0);
      const QString decoded = path + QStringLiteral(".decoded");
      // dcmdjpeg writes a decoded copy next to the received file. Its exit code is not checked;
      // callers read the copy's pixels.
      QProcess::execute(QStringLiteral("dcmdjpeg"), {path, decoded});
      return decoded;
    }
    // An empty path means no file of image n has arrived.
    return {};
  }

  // Shared by all tests of the fixture; filled once in SetUpTestSuite.
  static std::vector<SuiteFile> s_files;
};
std::vector<SuiteFilesTest::SuiteFile> SuiteFilesTest::s_files;

// Largest difference between two buffers read as little-endian 16-bit samples. For example, the
// bytes 0x34 0x12 give the sample 0x1234.
int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // Buffers of different sizes give 1 << 20, which is far beyond any tolerance a test uses.
  if (a.size() != b.size()) return 1 << 20;
  int worst = 0;
  // The loop stops at i + 1 < size, so an odd last byte is left out.
  for (size_t i = 0; i + 1 < a.size(); i += 2) {
    worst = std::max(worst, std::abs((a[i] | a[i + 1] << 8) - (b[i] | b[i + 1] << 8)));
  }
  return worst;
}

TEST_F(SuiteFilesTest, CopiesReachTheNodeInStandardFormAndDecodeToTheOriginalPixels) {
  const Answer answer = CopyTo(QStringLiteral("STORE"));
  ASSERT_EQ(answer.result, 0) << Show(answer);
  // All four suite images must be reported as copied.
  EXPECT_EQ(answer.text, QStringLiteral(";~;COPIED=4"));
  // The transfer syntax each kind must arrive in at the STORE node, which accepts every syntax.
  // ZIP and ELPEG arrive as explicit little endian; the two JPEG kinds keep a JPEG syntax.
  const std::map<QString, QString> syntaxes = {
      {QStringLiteral("ZIP"), QStringLiteral("LittleEndianExplicit")},
      {QStringLiteral("ELPEG"), QStringLiteral("LittleEndianExplicit")},
      {QStringLiteral("JPEGLOSSLESS"),
       QStringLiteral("JPEGLossless:Non-hierarchical-1stOrderPrediction")},
      {QStringLiteral("JPEGLOSSY"), QStringLiteral("JPEGExtended:Process2+4")}};
  for (size_t i = 0; i < s_files.size(); ++i) {
    const SuiteFile& file = s_files[i];
    QString syntax;
    // Image i + 1 is s_files[i], following the numbering of SetUpTestSuite.
    const QString decoded = Received(QStringLiteral("STORE"), static_cast<int>(i + 1), syntax);
    ASSERT_FALSE(decoded.isEmpty()) << file.kind.toStdString() << " did not arrive";
    EXPECT_EQ(syntax, syntaxes.at(file.kind)) << file.kind.toStdString();
    const std::vector<uint8_t> pixels = PixelBytes(decoded);
    if (file.kind == QStringLiteral("JPEGLOSSY")) {
      // The bitstream went as it was: DCMTK decodes what the suite decodes.
      auto ours = ReadDicomImage(file.path.toStdString(), ReadMode::FullRead);
      ASSERT_NE(ours, nullptr);
      // Lossy pixels are compared with the suite's own decoding of its file, not with the
      // originals, and may differ by at most 1 per sample.
      EXPECT_LE(MaxDifference(pixels, tolmar::test::PixelBytes(*ours)), 1);
    } else {
      // Every other kind must decode to the exact original bytes.
      EXPECT_TRUE(pixels == file.original) << file.kind.toStdString();
    }
  }
}

TEST_F(SuiteFilesTest, ANodeThatTakesNativePixelsOnlyGetsThemDecoded) {
  // PLAIN runs storescp without syntax options.
  const Answer answer = CopyTo(QStringLiteral("PLAIN"));
  ASSERT_EQ(answer.result, 0) << Show(answer);
  for (size_t i = 0; i < s_files.size(); ++i) {
    QString syntax;
    const QString decoded = Received(QStringLiteral("PLAIN"), static_cast<int>(i + 1), syntax);
    ASSERT_FALSE(decoded.isEmpty()) << s_files[i].kind.toStdString();
    // Any little-endian syntax is accepted, implicit or explicit.
    EXPECT_TRUE(syntax.startsWith(QStringLiteral("LittleEndian"))) << syntax.toStdString();
    // Lossy pixels cannot equal the originals, so only their arrival and syntax are checked.
    if (s_files[i].kind != QStringLiteral("JPEGLOSSY")) {
      EXPECT_TRUE(PixelBytes(decoded) == s_files[i].original) << s_files[i].kind.toStdString();
    }
  }
}

TEST_F(SuiteFilesTest, ANodeThatTakesNoneOfItFailsTheCopyWithAReason) {
  // MRONLY's association profile offers only MR Image Storage, and the suite images are CT, so
  // none of the four can be stored.
  const Answer answer = CopyTo(QStringLiteral("MRONLY"));
  // 7 is the failure result of the copy; the text must give the stored count and the reason.
  EXPECT_EQ(answer.result, 7) << Show(answer);
  EXPECT_TRUE(answer.text.contains(QStringLiteral("0 of 4 images stored"))) << Show(answer);
  EXPECT_TRUE(answer.text.contains(QStringLiteral("takes none"))) << Show(answer);
}

TEST_F(RelayServiceTest, APeerThatIsDownFailsAtOnce) {
  QElapsedTimer timer;
  timer.start();
  // DOWN points at a loopback port that was free when the environment picked it, so the connection
  // is refused.
  const Answer answer = Relay(2, QStringLiteral("DOWN"), QString(), QString(), QString());
  EXPECT_EQ(answer.result, 9) << Show(answer);
  EXPECT_TRUE(answer.text.contains(QStringLiteral("refused"), Qt::CaseInsensitive)) << Show(answer);
  // The failure must come within 3 s, well before the 90 s wait of Relay.
  EXPECT_LT(timer.elapsed(), 3000);
}

TEST_F(RelayServiceTest, APeerThatNeverAnswersTimesOutAndTheQueueMovesOn) {
  // While hang is set, the silent node holds back its C-FIND response. The configured DICOM
  // timeout is 3 s, the value WriteConfig(3) sets.
  Env().Silent().hang = true;
  const Answer answer = Relay(2, QStringLiteral("SILENT"), QString(), QString(), QString());
  EXPECT_EQ(answer.result, 9) << Show(answer);
  EXPECT_TRUE(answer.text.contains(QStringLiteral("did not answer within 3 seconds")))
      << Show(answer);
  // hang is cleared before the next command so that it is answered.
  Env().Silent().hang = false;
  // The next command runs as usual.
  EXPECT_EQ(Relay(2, QStringLiteral("SILENT"), QString(), QString(), QString()).result, 0);
}

TEST_F(RelayServiceTest, ACommandInterruptedByARestartRunsAgainAndAnswers) {
  // A long timeout, so that the server is stopped while it waits, not by the timeout.
  ASSERT_TRUE(Env().Reconfigure(120));
  Env().Silent().hang = true;
  // queries is raised by the node each time it receives a C-FIND. The value before the command
  // lets the loop below see the command reach the node.
  const int queriesBefore = Env().Silent().queries;
  auto server = suite::CreateRelayhouseConnection();
  ASSERT_NE(server, nullptr);
  QString request;
  // AddCommand is called directly instead of through Relay, so that the test can stop the server
  // while the command is in progress.
  ASSERT_EQ(server->AddCommand(2, QStringLiteral("SILENT"), QStringLiteral("ward 7"), QString(),
                               QString(), request),
            0)
      << request.toStdString();
  QDeadlineTimer deadline(30000);
  while (Env().Silent().queries == queriesBefore && !deadline.hasExpired()) QThread::msleep(20);
  ASSERT_GT(Env().Silent().queries, queriesBefore) << "the command never reached the node";
  QString answer;
  // 1 confirms the command is still pending while the node hangs.
  EXPECT_EQ(server->QueryCommand(QStringLiteral("ward 7"), request, answer), 1);

  // KillServer sends SIGKILL and waits until the service name has left the bus.
  ASSERT_TRUE(Env().KillServer());
  Env().Silent().hang = false;
  // The next call starts a new server, which takes the command up again.
  int result = 1;
  deadline.setRemainingTime(60000);
  while (result == 1 && !deadline.hasExpired()) {
    auto again = suite::CreateRelayhouseConnection();
    ASSERT_NE(again, nullptr);
    result = again->QueryCommand(QStringLiteral("ward 7"), request, answer);
    QThread::msleep(50);
  }
  EXPECT_EQ(result, 0) << answer.toStdString();
  // The silent node answers with a success status and no matches, so every count is zero.
  EXPECT_EQ(answer, QStringLiteral(";~;PATIENTS=0;~;STUDIES=0;~;SERIES=0;~;IMAGES=0"));
  // Two attempts are recorded in the relay queue: the interrupted run and the run after the
  // restart.
  EXPECT_EQ(Value(QStringLiteral("SELECT F_ATTEMPTS FROM T_RELAY_QUEUE WHERE F_REQ_ID=?"),
                  {request.toInt()})
                .toInt(),
            2);
  // The 3 s timeout is restored for the tests that follow, and the server is restarted again to
  // read it.
  ASSERT_TRUE(Env().Reconfigure(3));
}

TEST_F(RelayServiceTest, TwoClientsSubmittingAtOnceBothGetTheirAnswers) {
  // Starts the command-line relay client with the given code, device, peer text, command text and
  // level, waiting up to 90 s for the answer.
  const auto start = [](QProcess& process, const QStringList& arguments) {
    process.start(QStringLiteral(TOLMAR_EXE),
                  QStringList{QStringLiteral("relay")} + arguments +
                      QStringList{QStringLiteral("--wait"), QStringLiteral("90")});
  };
  QProcess query;
  QProcess load;
  // Both clients run at once with different peer texts: a query and a load.
  start(query, {QStringLiteral("2"), QStringLiteral("ORTHANC"), QStringLiteral("desk 1"),
                QStringLiteral(";~;PATIENT_NAME=LI*"), QStringLiteral("PATIENT")});
  start(load, {QStringLiteral("20"), QStringLiteral("ORTHANC"), QStringLiteral("desk 2"),
               QStringLiteral(";~;;~;OBJECT_UID=1.2.840.1978.7.1.77.3"), QStringLiteral("STUDY")});
  ASSERT_TRUE(query.waitForFinished(120000));
  ASSERT_TRUE(load.waitForFinished(120000));
  EXPECT_EQ(query.exitCode(), 0) << query.readAllStandardError().toStdString();
  EXPECT_EQ(load.exitCode(), 0) << load.readAllStandardError().toStdString();
  // Two patients match LI*, and the count is the first pair of the answer.
  EXPECT_TRUE(query.readAllStandardOutput().startsWith(";~;PATIENTS=2;"));
  const QStringList files =
      suite::SplitItems(QString::fromUtf8(load.readAllStandardOutput()).trimmed());
  // Study ...77.3 holds one image, so the load must yield one existing file.
  ASSERT_EQ(files.size(), 1);
  EXPECT_TRUE(QFile::exists(files.front()));
}

TEST_F(RelayServiceTest, CopyToAFolderArchiveThenLoadAndDeleteThere) {
  ASSERT_EQ(Relay(2, QStringLiteral("ORTHANC"), QString(), QStringLiteral(";~;PATIENT_NAME=LI^NA"),
                  QString())
                .result,
            0);
  const int study =
      Value(
          QStringLiteral("SELECT F_STU_ID FROM T_STUDY WHERE F_STU_UID='1.2.840.1978.7.1.77.1' AND "
                         "F_DEV_ID=(SELECT F_DEV_ID FROM T_DEVICE WHERE F_DEV_NAME='ORTHANC')"))
          .toInt();
  ASSERT_GT(study, 0);
  // Code 258 copies the study to the ARCHIVE folder device, naming it by both its row id and its
  // UID.
  Answer answer =
      Relay(258, QStringLiteral("ORTHANC"), QStringLiteral("ARCHIVE"),
            QStringLiteral("|*|;~;LEVEL=STUDY;~;OBJECT_ID=%1;~;OBJECT_UID=1.2.840.1978.7.1.77.1")
                .arg(study),
            QString());
  ASSERT_EQ(answer.result, 0) << Show(answer);
  const QString archive = Env().Root() + QStringLiteral("/archive");
  // Loading from the folder archive must give a file inside the archive folder.
  answer = Relay(20, QStringLiteral("ARCHIVE"), QString(),
                 QStringLiteral(";~;;~;OBJECT_UID=1.2.840.1978.7.1.77.1"), QStringLiteral("STUDY"));
  ASSERT_EQ(answer.result, 0) << Show(answer);
  const QStringList files = suite::SplitItems(answer.text);
  ASSERT_EQ(files.size(), 1);
  EXPECT_TRUE(files.front().startsWith(archive + u'/')) << files.front().toStdString();
  // The SOP instance UID ...77.1.1.1 is the image that WriteQueryPatient built for study ...77.1.
  // The archived file must carry the same data set as that original.
  EXPECT_EQ(DatasetDump(files.front()),
            DatasetDump(Env().StoredFiles().at(QStringLiteral("1.2.840.1978.7.1.77.1.1.1"))));

  const int archived =
      Value(
          QStringLiteral("SELECT F_STU_ID FROM T_STUDY WHERE F_STU_UID='1.2.840.1978.7.1.77.1' AND "
                         "F_DEV_ID=(SELECT F_DEV_ID FROM T_DEVICE WHERE F_DEV_NAME='ARCHIVE')"))
          .toInt();
  // The study row that ARCHIVE now holds is deleted with code 3, using its own row id rather than
  // the ORTHANC one.
  answer = Relay(3, QStringLiteral("ARCHIVE"), QString(),
                 QStringLiteral(";~;OBJECT_ID=%1").arg(archived), QStringLiteral("STUDY"));
  ASSERT_EQ(answer.result, 0) << Show(answer);
  EXPECT_FALSE(QFile::exists(files.front()));
  // The folder named after the study UID must be gone too; the message is shown only when it
  // remains.
  EXPECT_FALSE(QDir(archive + QStringLiteral("/1.2.840.1978.7.1.77.1")).exists())
      << "the emptied study folder stays";
  EXPECT_EQ(
      Value(QStringLiteral("SELECT COUNT(*) FROM T_STUDY WHERE F_STU_ID=?"), {archived}).toInt(),
      0);
  // No patient row may remain for ARCHIVE.
  EXPECT_EQ(
      Value(QStringLiteral(
                "SELECT COUNT(*) FROM T_PATIENT p JOIN T_DEVICE d ON d.F_DEV_ID=p.F_DEV_ID WHERE "
                "d.F_DEV_NAME='ARCHIVE'"))
          .toInt(),
      0);
}

TEST_F(RelayServiceTest, AFolderArchiveListsNoImageWhoseFileIsGone) {
  ASSERT_EQ(Relay(2, QStringLiteral("ORTHANC"), QString(), QStringLiteral(";~;PATIENT_NAME=WANG*"),
                  QString())
                .result,
            0);
  Answer answer =
      Relay(257, QStringLiteral("ORTHANC"), QStringLiteral("ARCHIVE"),
            QStringLiteral("|*|;~;LEVEL=STUDY;~;OBJECT_UID=1.2.840.1978.7.1.77.3"), QString());
  ASSERT_EQ(answer.result, 0) << Show(answer);
  answer = Relay(20, QStringLiteral("ARCHIVE"), QString(),
                 QStringLiteral(";~;;~;OBJECT_UID=1.2.840.1978.7.1.77.3"), QStringLiteral("STUDY"));
  ASSERT_EQ(answer.result, 0) << Show(answer);
  const QStringList files = suite::SplitItems(answer.text);
  ASSERT_EQ(files.size(), 1);
  // The archived file is removed behind the server's back, while the study's rows still list it.
  ASSERT_TRUE(QFile::remove(files.front()));
  // Loading it now says so instead of handing the viewer a file that is not there ...
  answer = Relay(20, QStringLiteral("ARCHIVE"), QString(),
                 QStringLiteral(";~;;~;OBJECT_UID=1.2.840.1978.7.1.77.3"), QStringLiteral("STUDY"));
  // 8 is the load failure that reports absent files, and the text must give the count.
  EXPECT_EQ(answer.result, 8) << Show(answer);
  EXPECT_TRUE(
      answer.text.contains(QStringLiteral("none of the 1 image files is on this workstation")))
      << Show(answer);
  // ... and querying the archive again drops its rows.
  answer = Relay(2, QStringLiteral("ARCHIVE"), QString(), QString(), QString());
  ASSERT_EQ(answer.result, 0) << Show(answer);
  EXPECT_FALSE(Names(QStringLiteral("ARCHIVE")).contains(QStringLiteral("WANG^FANG")));
}

TEST_F(RelayServiceTest, DiscsAreRestoredToThePatientListAndTheirImagesCleared) {
  // A disc buffer holding LIU^YANG's study, burnt on disc 3.
  ASSERT_EQ(Relay(2, QStringLiteral("ORTHANC"), QString(), QStringLiteral(";~;PATIENT_NAME=LIU*"),
                  QString())
                .result,
            0);
  Answer answer =
      Relay(257, QStringLiteral("ORTHANC"), QStringLiteral("DISC"),
            QStringLiteral("|*|;~;LEVEL=STUDY;~;OBJECT_UID=1.2.840.1978.7.1.77.2"), QString());
  ASSERT_EQ(answer.result, 0) << Show(answer);
  // This subquery text for DISC's device id is spliced into the SQL statements below.
  const QString disc = QStringLiteral("(SELECT F_DEV_ID FROM T_DEVICE WHERE F_DEV_NAME='DISC')");
  // Every DISC study is marked as burnt on disc 3 directly in the database.
  ASSERT_TRUE(
      m_db.ExecuteSQL(QStringLiteral("UPDATE T_STUDY SET F_CD_NO='3' WHERE F_DEV_ID=") + disc));
  const int patient =
      Value(QStringLiteral("SELECT F_PAT_ID FROM T_PATIENT WHERE F_DEV_ID=") + disc).toInt();

  // Code 259 restores the DISC patient, found by row id, to the PATIENT LIST device. DISC was
  // added with type 2 and PATIENT LIST with type 6.
  answer =
      Relay(259, QStringLiteral("DISC"), QStringLiteral("PATIENT LIST"),
            QStringLiteral("|*|;~;LEVEL=PATIENT;~;OBJECT_ID=%1;~;CONTEXT=LIU^YANG").arg(patient),
            QString());
  ASSERT_EQ(answer.result, 0) << Show(answer);
  EXPECT_EQ(Names(QStringLiteral("PATIENT LIST")), QStringList{QStringLiteral("LIU^YANG")});

  const QString images =
      QStringLiteral(
          "SELECT COUNT(*) FROM T_IMAGE i JOIN T_SERIES s ON s.F_SER_ID=i.F_SER_ID JOIN "
          "T_STUDY st ON st.F_STU_ID=s.F_STU_ID WHERE st.F_DEV_ID=") +
      disc;
  ASSERT_EQ(Value(images).toInt(), 1);
  // Code 22 with "4;~;9" clears the images of discs 4 to 9. Disc 3 is outside that range, so the
  // one image row stays.
  answer = Relay(22, QStringLiteral("DISC"), QString(), QStringLiteral("4;~;9"), QString());
  ASSERT_EQ(answer.result, 0) << Show(answer);
  EXPECT_EQ(Value(images).toInt(), 1) << "disc 3 is not in 4 to 9";
  // "2;~;3" includes disc 3, so its image rows are cleared while the study row stays.
  answer = Relay(22, QStringLiteral("DISC"), QString(), QStringLiteral("2;~;3"), QString());
  ASSERT_EQ(answer.result, 0) << Show(answer);
  EXPECT_EQ(Value(images).toInt(), 0);
  EXPECT_EQ(Names(QStringLiteral("DISC")), QStringList{QStringLiteral("LIU^YANG")})
      << "the study stays listed";
  // No .dcm file may remain anywhere under the disc folder.
  QDirIterator left(Env().Root() + QStringLiteral("/disc"), {QStringLiteral("*.dcm")}, QDir::Files,
                    QDirIterator::Subdirectories);
  EXPECT_FALSE(left.hasNext());
}

// One refused command. result is the code that AddCommand must return.
struct RefusalCase {
  const char* name;
  int code;
  const char* device;
  const char* peer;
  const char* commandText;
  const char* level;
  int result;  // AddCommand's
};

class RelayRefusalTest : public RelayServiceTest,
                         public testing::WithParamInterface<RefusalCase> {};

TEST_P(RelayRefusalTest, AddCommandRefusesWithAnExplanation) {
  const RefusalCase& c = GetParam();
  // Calls AddCommand directly, because a refusal comes back from AddCommand itself and there is
  // nothing to poll for.
  auto server = suite::CreateRelayhouseConnection();
  ASSERT_NE(server, nullptr);
  QString out;
  EXPECT_EQ(server->AddCommand(c.code, QString::fromUtf8(c.device), QString::fromUtf8(c.peer),
                               QString::fromUtf8(c.commandText), QString::fromUtf8(c.level), out),
            c.result)
      << out.toStdString();
  // Every refusal must come with an explanation in out.
  EXPECT_FALSE(out.isEmpty());
}

// Results by kind, as the cases show: 7 for a delete on a DICOM node, 4 for an unknown code, and 5
// for an unknown device or copy destination. 3 covers malformed command text: a load without an
// object, an SQL condition with a second statement, or a date that does not parse.
INSTANTIATE_TEST_SUITE_P(
    Commands, RelayRefusalTest,
    testing::Values(
        RefusalCase{"DeleteOnADicomNode", 3, "ORTHANC", "", ";~;OBJECT_ID=1", "STUDY", 7},
        RefusalCase{"UnknownCode", 99, "ORTHANC", "", "", "", 4},
        RefusalCase{"UnknownDevice", 2, "NOWHERE", "", "", "", 5},
        RefusalCase{"UnknownCopyDestination", 257, "SUITE", "NOWHERE", "|*|;~;OBJECT_ID=1", "STUDY",
                    5},
        RefusalCase{"LoadWithoutObject", 20, "ORTHANC", "", ";~;CONTEXT=x", "STUDY", 3},
        RefusalCase{"ConditionWithASecondStatement", 2, "ORTHANC", "",
                    ";~;SQL=(F_SEX='M'); DELETE FROM T_STUDY", "", 3},
        RefusalCase{"DateThatIsNoDate", 2, "ORTHANC", "", ";~;STUDY_DATE=yesterday", "", 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RelayServiceTest, RequestsAreKnownOnlyToThePeerTextThatAddedThem) {
  const Answer answer = Relay(2, QStringLiteral("ORTHANC"), QStringLiteral("desk 1"),
                              QStringLiteral(";~;PATIENT_NAME=WANG*"), QString());
  ASSERT_EQ(answer.result, 0) << Show(answer);
  auto server = suite::CreateRelayhouseConnection();
  QString out;
  // Another peer text gets 2, the same result as an unknown id, so a request is found only by the
  // peer text that added it.
  EXPECT_EQ(server->QueryCommand(QStringLiteral("desk 2"), answer.request, out), 2);
  EXPECT_EQ(server->QueryCommand(QStringLiteral("desk 1"), answer.request, out), 0);
  // A number that names no request and an id that is not a number both get 2.
  EXPECT_EQ(server->QueryCommand(QStringLiteral("desk 1"), QStringLiteral("999999"), out), 2);
  EXPECT_EQ(server->QueryCommand(QStringLiteral("desk 1"), QStringLiteral("12; DROP"), out), 2);
}

TEST_F(RelayServiceTest, DeviceToolAddsAndListsDevices) {
  QProcess add;
  // The device tool registers a DICOM node given as AE@host:port.
  add.start(QStringLiteral(TOLMAR_EXE),
            {QStringLiteral("device"), QStringLiteral("add"), QStringLiteral("CT-1"),
             QStringLiteral("--dicom"), QStringLiteral("CT_SCANNER@10.1.2.3:104")});
  ASSERT_TRUE(add.waitForFinished(30000));
  EXPECT_EQ(add.exitCode(), 0) << add.readAllStandardError().toStdString();
  add.start(QStringLiteral(TOLMAR_EXE),
            {QStringLiteral("device"), QStringLiteral("add"), QStringLiteral("CT-1"),
             QStringLiteral("--folder"), QStringLiteral("/tmp")});
  ASSERT_TRUE(add.waitForFinished(30000));
  // A second add with the same name must fail with exit code 1, whatever the device kind.
  EXPECT_EQ(add.exitCode(), 1) << "a second device of that name";
  QProcess list;
  list.start(QStringLiteral(TOLMAR_EXE), {QStringLiteral("device"), QStringLiteral("list")});
  ASSERT_TRUE(list.waitForFinished(30000));
  const QString out = QString::fromUtf8(list.readAllStandardOutput());
  // list prints tab-separated lines: the name, a 0 column, then the kind and its address or
  // folder.
  EXPECT_TRUE(out.contains(QStringLiteral("\tCT-1\t0\tdicom CT_SCANNER@10.1.2.3:104\n")))
      << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("\tARCHIVE\t0\tfolder ") + Env().Root() +
                           QStringLiteral("/archive\n")));
  // The AE title given in the node address is kept as an AETitle parameter row of the device.
  EXPECT_EQ(
      Value(QStringLiteral(
                "SELECT F_PARAM_VALUE FROM T_DEV_PARAM p JOIN T_DEVICE d ON d.F_DEV_ID=p.F_DEV_ID "
                "WHERE d.F_DEV_NAME='CT-1' AND p.F_PARAM_NAME='AETitle'"))
          .toString(),
      QStringLiteral("CT_SCANNER"));
}

}  // namespace
}  // namespace tolmar::relay
