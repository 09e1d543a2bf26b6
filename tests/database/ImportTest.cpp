// Importing DICOM files: the hierarchy in the database matches what pydicom reads
// from the same files, importing again adds nothing, and the tool reports properly.
#include <QDir>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include "EngineFixture.h"
#include "database/StudyColumns.h"
#include "database/StudyImporter.h"
#include "MissingOracle.h"
#include "ToolProcess.h"

namespace tolmar::db::test {
namespace {

// pydicom's own sample files, at the path where the python3-pydicom package puts them.
const QString kPydicomFiles = QStringLiteral("/usr/lib/python3/dist-packages/pydicom/data/test_files");

// path -> "studyUID|seriesUID|sopUID" for every file pydicom reads with all three UIDs.
QHash<QString, QString> PydicomHierarchy(const QString& folder) {
  // Walks the folder and skips files pydicom cannot read. It prints "absolute
  // path<TAB>study|series|sop" only when all three UIDs are non-empty, so the result lists only
  // files the importer can be checked against.
  const char* script = R"(
import os, sys, pydicom
for root, dirs, files in os.walk(sys.argv[1]):
    for name in sorted(files):
        path = os.path.join(root, name)
        try:
            ds = pydicom.dcmread(path, stop_before_pixels=True)
            uids = [str(ds.get(k, '')).strip() for k in ('StudyInstanceUID', 'SeriesInstanceUID', 'SOPInstanceUID')]
        except Exception:
            continue
        if all(uids):
            print(os.path.abspath(path) + '\t' + '|'.join(uids))
)";
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), folder});
  QHash<QString, QString> result;
  // On timeout the child is killed and an empty map is returned. Callers then fail their non-empty
  // or size assertions.
  if (!python.waitForFinished(120000)) {
    python.kill();
    python.waitForFinished(5000);
    return result;
  }
  // Lines that do not split into exactly two parts on the tab are dropped. Because the path is the
  // key, a repeated path keeps its last line.
  for (const QString& line : QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
    const auto parts = line.split(u'\t');
    if (parts.size() == 2) result.insert(parts[0], parts[1]);
  }
  return result;
}

// Imports in-process through StudyImporter on the fixture's own connection, not through the tool.
class Import : public EngineTest {
 protected:
  // Calls Begin, then ImportFile for each collected file, then Finish, and returns the counts. Any
  // per-file result other than DatabaseError is accepted, because not-DICOM and already-present
  // files are normal in these folders. The `missing` list from CollectFiles is not checked.
  ImportCounts ImportFolder(const QString& folder, int device = 1) {
    StudyImporter importer(*m_db, device);
    EXPECT_TRUE(importer.Begin()) << importer.LastError().toStdString();
    std::vector<std::string> missing;
    for (const auto& [path, named] : StudyImporter::CollectFiles({folder.toStdString()}, missing)) {
      std::string reason;
      const auto result = importer.ImportFile(path, named, reason);
      EXPECT_NE(result, StudyImporter::FileResult::DatabaseError) << reason;
    }
    EXPECT_TRUE(importer.Finish()) << importer.LastError().toStdString();
    return importer.Counts();
  }

  // path -> "studyUID|seriesUID|sopUID" as filed in the database.
  QHash<QString, QString> FiledHierarchy() {
    // Keyed by the stored F_FILE_PATH. The comparison with PydicomHierarchy therefore needs the
    // importer to store the same absolute path form that Python prints.
    std::vector<SqlRow> rows;
    EXPECT_TRUE(m_db->Select(QStringLiteral(
                                 "SELECT i.F_FILE_PATH,s.F_STU_UID,e.F_SER_UID,i.F_SOP_UID FROM T_IMAGE i "
                                 "JOIN T_SERIES e ON e.F_SER_ID=i.F_SER_ID JOIN T_STUDY s ON s.F_STU_ID=e.F_STU_ID"),
                             {}, rows));
    QHash<QString, QString> result;
    for (const auto& row : rows) {
      result.insert(row[0].toString(), row[1].toString() + u'|' + row[2].toString() + u'|' + row[3].toString());
    }
    return result;
  }

  qlonglong Count(const QString& table) {
    QVariant value;
    // The table name is concatenated into the SQL. The callers pass only constant names.
    EXPECT_TRUE(m_db->SelectValue(QStringLiteral("SELECT COUNT(*) FROM ") + table, {}, value));
    return value.toLongLong();
  }

  bool MakeDemo(const QString& folder, int slices) {
    // Success means make-demo exited with code 0.
    return RunTool({QStringLiteral("make-demo"), folder, QStringLiteral("--slices"), QString::number(slices)}).exitCode == 0;
  }
};

TEST_P(Import, DemoStudyIsOnePatientWithItsSeriesAndEveryImage) {
  QTemporaryDir demo;
  ASSERT_TRUE(MakeDemo(demo.path(), 5));
  // pydicom reading the same files is the reference that the filed hierarchy is compared against.
  const auto expected = PydicomHierarchy(demo.path());
  ASSERT_FALSE(expected.isEmpty()) << "pydicom read nothing from the demo study";
  const ImportCounts counts = ImportFolder(demo.path());
  EXPECT_EQ(counts.failed, 0u);
  EXPECT_EQ(counts.patientsAdded, 1u);
  EXPECT_EQ(counts.studiesAdded, 1u);
  const auto filed = FiledHierarchy();
  for (auto it = expected.begin(); it != expected.end(); ++it) {
    // filed.value returns an empty string for a path that was never filed, so a missing image
    // fails here with its path.
    EXPECT_EQ(filed.value(it.key()), it.value()) << it.key().toStdString();
  }
  QSet<QString> series;
  // Section 1 of "study|series|sop" is the series UID. The number of distinct ones must equal the
  // T_SERIES rows.
  for (const QString& value : expected) series.insert(value.section(u'|', 1, 1));
  EXPECT_EQ(Count(QStringLiteral("T_SERIES")), series.size());

  // The study list fills study records by column id.
  std::vector<STUDY_RECORD> studies;
  // Reads device 1's studies ordered by F_STU_DATE. The demo study must be the only one.
  ASSERT_TRUE(ReadStudyRecords(*m_db, QStringLiteral("F_DEV_ID=1"), QStringLiteral("F_STU_DATE"), studies))
      << m_db->LastError().toStdString();
  ASSERT_EQ(studies.size(), 1u);
  const STUDY_RECORD& study = studies.front();
  // These column ids are the ones RecordTest maps to the patient name, patient number, sex, study
  // date and study UID.
  EXPECT_EQ(study.GetColumn(4), "ZHANG^WEI=张伟");
  EXPECT_EQ(study.GetColumn(3), "TM000123");
  EXPECT_EQ(study.GetColumn(6), "M");
  EXPECT_EQ(study.GetColumn(24), "2026.12.01");
  EXPECT_EQ(study.GetColumn(21), "1.2.840.1978.7.1.9.1");
  // Column 132 must equal the number of images pydicom found, and column 131 the number of
  // distinct series.
  EXPECT_EQ(study.GetColumn(132), std::to_string(expected.size()));
  EXPECT_EQ(study.GetColumn(131), std::to_string(series.size()));
  EXPECT_EQ(study.GetColumn(43), "") << "a study on no disc has no disc number";

  // The query conditions' columns work on the study list, escaped user text included.
  studies.clear();
  // The condition uses the same shape a study query builds: a LIKE on the name, a NULL test, a
  // date range and a modality list. The upper bound '2026.12.32' is past any day, so the string
  // comparison covers all of December.
  ASSERT_TRUE(ReadStudyRecords(*m_db,
                               QStringLiteral("(F_PAT_NAME LIKE '%张伟%') AND (F_CD_NO is NULL) AND "
                                              "( ( F_STU_DATE >= '2026.12.01' ) AND ( F_STU_DATE < '2026.12.32' ) ) "
                                              "AND ( 'CT,MR' LIKE '%'+F_MODALITY+'%' ) AND (F_SEX='M') AND "
                                              "(F_PAT_NO LIKE '%TM%') AND (F_STU_NO LIKE '%%') AND "
                                              "(F_STU_PLACE LIKE '%%') AND (F_STU_SPARE9 LIKE '%%')"),
                               {}, studies))
      << m_db->LastError().toStdString();
  EXPECT_EQ(studies.size(), 1u);
  studies.clear();
  // SqlDialect::Literal quotes the apostrophe, so the statement must run and simply match no
  // study.
  ASSERT_TRUE(ReadStudyRecords(*m_db, QStringLiteral("F_PAT_NAME=") + SqlDialect::Literal(QStringLiteral("O'Brien")), {},
                               studies));
  EXPECT_TRUE(studies.empty());
}

TEST_P(Import, ImportingTheSameFilesAgainAddsNothing) {
  QTemporaryDir demo;
  ASSERT_TRUE(MakeDemo(demo.path(), 5));
  const ImportCounts first = ImportFolder(demo.path());
  const qlonglong images = Count(QStringLiteral("T_IMAGE"));
  ASSERT_GT(images, 0);
  // A second import of the same folder must file nothing new.
  const ImportCounts second = ImportFolder(demo.path());
  EXPECT_EQ(second.imagesAdded, 0u);
  // Every file the first run filed or already found must now be counted as already present.
  EXPECT_EQ(second.alreadyPresent, first.imagesAdded + first.alreadyPresent);
  EXPECT_EQ(second.patientsAdded + second.studiesAdded + second.seriesAdded, 0u);
  EXPECT_EQ(Count(QStringLiteral("T_IMAGE")), images);
  EXPECT_EQ(Count(QStringLiteral("T_PATIENT")), 1);
  // Another device files its own copy.
  const ImportCounts other = ImportFolder(demo.path(), 2);
  EXPECT_EQ(other.imagesAdded, first.imagesAdded);
  EXPECT_EQ(Count(QStringLiteral("T_STUDY")), 2);
}

TEST_P(Import, PydicomTestFilesAreFiledUnderTheirOwnStudiesAndSeries) {
  if (!QDir(kPydicomFiles).exists()) TOLMAR_ORACLE_MISSING() << "python3-pydicom test files are not installed";
  const auto expected = PydicomHierarchy(kPydicomFiles);
  // More than 20 readable files shows the sample folder was really found and read.
  ASSERT_GT(expected.size(), 20);
  const ImportCounts counts = ImportFolder(kPydicomFiles);
  const auto filed = FiledHierarchy();
  // A file is filed once per image; copies with another transfer syntax share the
  // SOP instance UID and are "already present".
  EXPECT_GT(filed.size() + counts.alreadyPresent, static_cast<size_t>(expected.size()) / 2);
  for (auto it = filed.begin(); it != filed.end(); ++it) {
    // Skips files the importer filed but pydicom could not read.
    if (!expected.contains(it.key())) continue;  // pydicom could not read it
    EXPECT_EQ(it.value(), expected.value(it.key())) << it.key().toStdString();
  }
  // The sample folder holds non-image files, and these must be counted as not DICOM or as failed.
  EXPECT_GT(counts.notDicom + counts.failed, 0u) << "the folder holds files that are no images";
  // Every study's counts agree with its rows.
  std::vector<SqlRow> rows;
  // For each study, pairs the stored image count with the images counted through its series.
  ASSERT_TRUE(m_db->Select(QStringLiteral("SELECT s.F_IMG_COUNT,(SELECT COUNT(*) FROM T_IMAGE i JOIN T_SERIES e ON "
                                          "e.F_SER_ID=i.F_SER_ID WHERE e.F_STU_ID=s.F_STU_ID) FROM T_STUDY s"),
                           {}, rows));
  for (const auto& row : rows) EXPECT_EQ(row[0].toLongLong(), row[1].toLongLong());
}

// Japanese names written with ISO 2022 code extensions are filed decoded (pydicom reads
// these two files' names as below), and the study list cuts them between characters.
TEST_P(Import, JapaneseNamesByCodeExtensionsAreFiledDecoded) {
  const QString folder = QStringLiteral("/usr/lib/python3/dist-packages/pydicom/data/charset_files");
  if (!QDir(folder).exists()) TOLMAR_ORACLE_MISSING() << "python3-pydicom's charset files are not installed";
  // Copies just these two files, so the import and the name checks see nothing else from the
  // charset folder.
  QTemporaryDir copy;
  for (const char* name : {"chrH31.dcm", "chrJapMulti.dcm"}) {
    ASSERT_TRUE(QFile::copy(folder + u'/' + QLatin1String(name), copy.filePath(QLatin1String(name))));
  }
  // Device 5 keeps these rows apart from the others, and the queries below filter on it.
  const ImportCounts counts = ImportFolder(copy.path(), 5);
  EXPECT_EQ(counts.imagesAdded, 2u);
  std::vector<SqlRow> rows;
  ASSERT_TRUE(m_db->Select(QStringLiteral("SELECT F_PAT_NAME FROM T_PATIENT WHERE F_DEV_ID=5 ORDER BY F_PAT_NAME"), {}, rows));
  ASSERT_EQ(rows.size(), 2u);
  // The three-component name, with Latin, ideographic and phonetic parts, must be filed decoded to
  // Unicode.
  EXPECT_EQ(rows[0][0].toString(), QStringLiteral("Yamada^Tarou=山田^太郎=やまだ^たろう"));
  EXPECT_EQ(rows[1][0].toString(), QStringLiteral("やまだ^たろう"));
  std::vector<STUDY_RECORD> studies;
  // Ordered by name, so studies[0] is the Yamada record whose name field is cut.
  ASSERT_TRUE(ReadStudyRecords(*m_db, QStringLiteral("F_DEV_ID=5"), QStringLiteral("F_PAT_NAME"), studies));
  ASSERT_EQ(studies.size(), 2u);
  // The 32-byte name field holds 30 bytes of UTF-8: the next character would not fit whole.
  EXPECT_EQ(studies[0].GetColumn(4), "Yamada^Tarou=山田^太郎=や");
}

// Runs every Import test on SQLite and on PostgreSQL.
TOLMAR_ON_BOTH_ENGINES(Import);


TEST(ImportTool, ReportsProgressSummaryAndExitCodes) {
  QString reason;
  // Starts from an empty SQLite database, then drives the tool without --dsn.
  ASSERT_TRUE(TestDatabases::Instance().Wipe(Engine::Sqlite, reason));
  ASSERT_EQ(RunTool({QStringLiteral("db"), QStringLiteral("init")}).exitCode, 0);
  // A second `db init` on a database that already has the schema must still exit 0.
  ASSERT_EQ(RunTool({QStringLiteral("db"), QStringLiteral("init")}).exitCode, 0) << "init runs again harmlessly";
  QTemporaryDir demo;
  ASSERT_EQ(RunTool({QStringLiteral("make-demo"), demo.path(), QStringLiteral("--slices"), QStringLiteral("5")}).exitCode, 0);

  const ToolRun first = RunTool({QStringLiteral("import"), demo.path()});
  EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
  EXPECT_TRUE(first.out.startsWith(QStringLiteral("imported "))) << first.out.toStdString();
  // Progress goes to stderr and must reach 100%. The summary goes to stdout and starts with
  // "imported ".
  EXPECT_TRUE(first.err.contains(QStringLiteral("100%"))) << first.err.toStdString();
  const ToolRun again = RunTool({QStringLiteral("import"), demo.path(), QStringLiteral("--device"), QStringLiteral("1")});
  EXPECT_EQ(again.exitCode, 0);
  // A repeated import must report " 0 images added" and still exit 0.
  EXPECT_TRUE(again.out.contains(QStringLiteral(" 0 images added"))) << again.out.toStdString();

  // A named file that is no DICOM file is a failure; a missing path too.
  QFile junk(demo.path() + QStringLiteral("/junk.txt"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not an image");
  junk.close();
  // A named file that is not DICOM and a path that does not exist make the exit code 1. Each error
  // line is prefixed "tolmar: <path>: ".
  const ToolRun bad = RunTool({QStringLiteral("import"), junk.fileName(), demo.path() + QStringLiteral("/missing")});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_TRUE(bad.err.contains(QStringLiteral("tolmar: ") + junk.fileName() + QStringLiteral(": "))) << bad.err.toStdString();
  EXPECT_TRUE(bad.err.contains(QStringLiteral("no such file or folder")));

  // Usage errors exit with 2: no path, a device that is not a number, or an unknown option.
  EXPECT_EQ(RunTool({QStringLiteral("import")}).exitCode, 2);
  EXPECT_EQ(RunTool({QStringLiteral("import"), demo.path(), QStringLiteral("--device"), QStringLiteral("x")}).exitCode, 2);
  EXPECT_EQ(RunTool({QStringLiteral("import"), demo.path(), QStringLiteral("--bogus")}).exitCode, 2);
  // A data source that cannot be opened is a run failure (1), not a usage error. The message
  // starts with the DSN name.
  const ToolRun noSource = RunTool({QStringLiteral("import"), demo.path(), QStringLiteral("--dsn"), QStringLiteral("NoSuchSource")});
  EXPECT_EQ(noSource.exitCode, 1);
  EXPECT_TRUE(noSource.err.startsWith(QStringLiteral("tolmar: NoSuchSource: "))) << noSource.err.toStdString();
}

}  // namespace
}  // namespace tolmar::db::test
