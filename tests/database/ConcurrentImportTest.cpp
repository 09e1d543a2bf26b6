// Importers running at once, an importer killed halfway and values too long for their
// columns: one row per patient, study, series and image, and counts that agree with the
// rows at every commit. The files come from pydicom, the importers are `tolmar import`
// processes on the engine's data source.
#include <signal.h>
#include <sys/types.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <vector>

#include "EngineFixture.h"
#include "MissingOracle.h"
#include "ToolProcess.h"

namespace tolmar::db::test {
namespace {

// Writes `count` small explicit-VR files of one patient and study into `folder`, their
// images spread over `series` series; `first` numbers the first instance.
const char* kWriteFiles = R"(
import os, sys, pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian
folder, count, series, first, name, study = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5], sys.argv[6]
os.makedirs(folder, exist_ok=True)
for n in range(first, first + count):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.7'
    meta.MediaStorageSOPInstanceUID = study + '.9.' + str(n)
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = Dataset()
    ds.file_meta = meta
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.SpecificCharacterSet = 'ISO_IR 192'
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.PatientName = name
    ds.PatientID = 'P20'
    ds.StudyInstanceUID = study
    ds.SeriesInstanceUID = study + '.' + str(n % series + 1)
    ds.SeriesNumber = n % series + 1
    ds.InstanceNumber = n
    ds.Modality = 'OT'
    ds.save_as(os.path.join(folder, 'IM%05d.dcm' % n), write_like_original=False)
)";

// Runs real `tolmar import` child processes against the database that EngineTest has just wiped
// and filled with the schema. The rows are then read back through m_db in the test process, so
// each check sees only what the children committed.
class ConcurrentImport : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal failure or a skip in the base SetUp, for example PostgreSQL not installed, must end
    // SetUp here. Otherwise the python probe would run for a test that has already stopped.
    if (HasFatalFailure() || IsSkipped()) return;
    // QProcess::execute returns the child's exit code, or a negative value when it cannot start or
    // crashes. Any nonzero result, including a failed `import pydicom`, is reported as a missing
    // oracle, not as a failure.
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")) ||
        QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import pydicom")}) != 0) {
      TOLMAR_ORACLE_MISSING() << "python3-pydicom is not installed";
    }
  }

  void WriteFiles(const QString& folder, int count, int series, int first = 0,
                  const QString& name = QStringLiteral("WANG^FANG"),
                  const QString& study = QStringLiteral("1.2.826.0.1.3680043.20.1")) {
    QProcess python;
    // The arguments follow the order in which kWriteFiles reads sys.argv: folder, count, series,
    // first, name, study. For example, count 30, series 3 and first 60 write IM00060.dcm to
    // IM00089.dcm, and instance n goes to series n % 3 + 1 with UID study + "." + that number.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(kWriteFiles), folder, QString::number(count),
                  QString::number(series), QString::number(first), name, study});
    // Each batch of files may take two minutes. A failed ASSERT here leaves only this helper, not
    // the calling test.
    ASSERT_TRUE(python.waitForFinished(120000));
    // Prints pydicom's traceback from stderr when the script fails.
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  }

  // Starts one importer and returns at once, so several can run together. The caller owns the
  // QProcess and must keep it alive until the process is waited for, because destroying a running
  // QProcess kills it. A custom environment lets a test pass TOLMAR_IMPORT_PAUSE_AFTER to the
  // child.
  std::unique_ptr<QProcess> StartImport(const QStringList& paths, int device = 1,
                                        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    // The command line is `tolmar import <paths…> --device N --dsn <DSN>`. It names the same data
    // source that the fixture opened with Connect(), so the child writes into the database the
    // test checks.
    process->start(kTolmar, QStringList{QStringLiteral("import")} + paths +
                                QStringList{QStringLiteral("--device"), QString::number(device), QStringLiteral("--dsn"),
                                            TestDatabases::DsnName(CurrentEngine())});
    return process;
  }

  // Runs the importers to their end; every one must succeed.
  void RunAll(std::vector<std::unique_ptr<QProcess>>& importers) {
    // Waits in vector order while all importers keep running. A timeout of five minutes on one
    // stops this helper, and the processes still running are killed when their vector is
    // destroyed.
    for (auto& importer : importers) {
      ASSERT_TRUE(importer->waitForFinished(300000));
      // NormalExit tells a crash apart from a process that chose its own exit code. Both are
      // checked, and stderr is shown when the code is not zero.
      EXPECT_EQ(importer->exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(importer->exitCode(), 0) << importer->readAllStandardError().toStdString();
    }
  }

  // Returns the first column of the first row as an integer. If the query fails, the EXPECT
  // records the error and the QVariant stays empty, so toLongLong gives 0.
  qlonglong Value(const QString& sql) {
    QVariant value;
    EXPECT_TRUE(m_db->SelectValue(sql, {}, value)) << m_db->LastError().toStdString();
    return value.toLongLong();
  }

  // Every study's and series' stored counts against its rows.
  void ExpectCountsMatchRows() {
    // Counts the series whose stored F_IMG_COUNT differs from their actual T_IMAGE rows. Zero
    // means every series agrees.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM T_SERIES e WHERE e.F_IMG_COUNT<>"
                                   "(SELECT COUNT(*) FROM T_IMAGE i WHERE i.F_SER_ID=e.F_SER_ID)")),
              0);
    // Counts the studies where either the series count or the image count disagrees. The image
    // count is taken through T_SERIES, because images refer to a series, not to a study.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM T_STUDY s WHERE s.F_SER_COUNT<>"
                                   "(SELECT COUNT(*) FROM T_SERIES e WHERE e.F_STU_ID=s.F_STU_ID) OR s.F_IMG_COUNT<>"
                                   "(SELECT COUNT(*) FROM T_IMAGE i JOIN T_SERIES e ON e.F_SER_ID=i.F_SER_ID "
                                   "WHERE e.F_STU_ID=s.F_STU_ID)")),
              0);
  }
};

// Four folders of 30 files each hold instances 0 to 119. Each folder spreads its images over the
// same three series UIDs of one study, so the four importers race to create the same patient,
// study and series rows. The expected rows are 1 patient, 1 study, 3 series and 120 images.
TEST_P(ConcurrentImport, FourImportersOfOneStudySplitAcrossFoldersFileOnePatientAndStudy) {
  QTemporaryDir root;
  std::vector<std::unique_ptr<QProcess>> importers;
  for (int part = 0; part < 4; ++part) {
    const QString folder = root.filePath(QStringLiteral("part%1").arg(part));
    // first = part * 30 keeps instance numbers, and with them SOP instance UIDs, apart across
    // folders: part 2 holds 60 to 89.
    WriteFiles(folder, 30, 3, part * 30);
  }
  // All four are started before RunAll waits on any of them, so their transactions overlap.
  for (int part = 0; part < 4; ++part) importers.push_back(StartImport({root.filePath(QStringLiteral("part%1").arg(part))}));
  RunAll(importers);
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM T_PATIENT")), 1);
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM T_STUDY")), 1);
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM T_SERIES")), 3);
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM T_IMAGE")), 120);
  // 120 = 4 folders × 30 files, counted across all three series.
  EXPECT_EQ(Value(QStringLiteral("SELECT F_IMG_COUNT FROM T_STUDY")), 120);
  EXPECT_EQ(Value(QStringLiteral("SELECT F_SER_COUNT FROM T_STUDY")), 3);
  ExpectCountsMatchRows();
}

// Three importers file the same 60 files at once. Each SOP instance must end up as one T_IMAGE
// row, whichever importer commits it first.
TEST_P(ConcurrentImport, OneFolderImportedThreeTimesAtOnceLeavesNoDuplicateOrOrphan) {
  QTemporaryDir root;
  WriteFiles(root.path(), 60, 2);
  std::vector<std::unique_ptr<QProcess>> importers;
  for (int i = 0; i < 3; ++i) importers.push_back(StartImport({root.path()}));
  RunAll(importers);
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM T_PATIENT")), 1);
  // A patient without any study would be a row created by an importer that then lost the race for
  // the study.
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM T_PATIENT p WHERE NOT EXISTS "
                                 "(SELECT 1 FROM T_STUDY s WHERE s.F_PAT_ID=p.F_PAT_ID)")),
            0);
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM T_STUDY")), 1);
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM T_SERIES")), 2);
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM T_IMAGE")), 60);
  ExpectCountsMatchRows();
}

TEST_P(ConcurrentImport, TwoImportersOfANewDeviceMakeOneDeviceRowAndBothFileTheirImages) {
  QTemporaryDir root;
  // Different patient names and study UIDs make the two importers share nothing but device 7.
  WriteFiles(root.filePath(QStringLiteral("a")), 20, 1, 0, QStringLiteral("LI^NA"), QStringLiteral("1.2.826.0.1.3680043.20.2"));
  WriteFiles(root.filePath(QStringLiteral("b")), 20, 1, 0, QStringLiteral("ZHAO^LEI"), QStringLiteral("1.2.826.0.1.3680043.20.3"));
  std::vector<std::unique_ptr<QProcess>> importers;
  importers.push_back(StartImport({root.filePath(QStringLiteral("a"))}, 7));
  importers.push_back(StartImport({root.filePath(QStringLiteral("b"))}, 7));
  RunAll(importers);
  // Both importers run with device 7 at the same time, yet exactly one T_DEVICE row with that id
  // must exist.
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM T_DEVICE WHERE F_DEV_ID=7")), 1);
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM T_STUDY WHERE F_DEV_ID=7")), 2);
  // 40 = 20 files in each of the two folders.
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM T_IMAGE")), 40);
  ExpectCountsMatchRows();
}

TEST_P(ConcurrentImport, AnImportKilledHalfwayListsWhatItFiled) {
  QTemporaryDir root;
  // More than one batch of 500 images, so that a commit happens before the kill.
  WriteFiles(root.path(), 620, 2);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // 560 lies past the first batch of 500 images, as the test's own comment says, and below the 620
  // files. The pause therefore falls after one commit and before the end.
  env.insert(QStringLiteral("TOLMAR_IMPORT_PAUSE_AFTER"), QStringLiteral("560"));
  auto importer = StartImport({root.path()}, 1, env);
  ASSERT_TRUE(importer->waitForStarted());
  // On Linux, QProcess::processId is the child's OS pid, which /proc and kill need.
  const pid_t pid = static_cast<pid_t>(importer->processId());
  // The hook stops the process after 560 files: wait for the stopped state, then kill it.
  bool stopped = false;
  // Polls up to 1200 times, 100 ms apart, so the wait is about two minutes.
  for (int i = 0; i < 1200 && !stopped; ++i) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
      const QByteArray text = stat.readAll();
      // /proc/<pid>/stat reads "pid (comm) state …". The name may itself contain ')', so the last
      // ')' is used, and the state letter sits two characters after it. Example: in "1234 (tolmar)
      // T 1", close is 11 and text[13] is 'T', which means stopped.
      const qsizetype close = text.lastIndexOf(')');
      stopped = close > 0 && text.size() > close + 2 && text.at(close + 2) == 'T';
    }
    if (!stopped) QThread::msleep(100);
  }
  ASSERT_TRUE(stopped) << "the import never reached its pause";
  // SIGKILL also ends a stopped process and cannot be handled, so the importer gets no chance to
  // commit or clean up. Only the earlier commits remain.
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  // Reaps the killed child. The result is not checked, since the kill has already ended it.
  importer->waitForFinished(30000);
  const qlonglong filed = Value(QStringLiteral("SELECT COUNT(*) FROM T_IMAGE"));
  // At least the committed batch of 500 must be filed, and fewer than all 620, since the process
  // stopped at 560.
  EXPECT_GE(filed, 500) << "the first batch was committed";
  EXPECT_LT(filed, 620);
  // The study's stored image count must equal the images actually filed. This shows the counts
  // were committed together with the rows.
  EXPECT_EQ(Value(QStringLiteral("SELECT F_IMG_COUNT FROM T_STUDY")), filed);
  // With n % 2, both series already hold images among the first 500 files, so the study counts 2.
  EXPECT_EQ(Value(QStringLiteral("SELECT F_SER_COUNT FROM T_STUDY")), 2);
  ExpectCountsMatchRows();

  // Importing again completes the study.
  std::vector<std::unique_ptr<QProcess>> again;
  // This import runs without the pause variable in its environment. It must file the rest and
  // bring the study to 620 images, with counts still matching.
  again.push_back(StartImport({root.path()}));
  RunAll(again);
  EXPECT_EQ(Value(QStringLiteral("SELECT F_IMG_COUNT FROM T_STUDY")), 620);
  ExpectCountsMatchRows();
}

TEST_P(ConcurrentImport, ValuesLongerThanTheirColumnAreCutBetweenCharactersWithAWarning) {
  QTemporaryDir root;
  // 300 letters; and 200 characters outside the basic plane (two UTF-16 units each), so
  // that 255 units would end inside a pair: 127 whole characters fit.
  const QString letters(300, u'A');
  // 200 copies of U+1D11E, each a surrogate pair, make 400 UTF-16 units.
  QString clefs;
  for (int i = 0; i < 200; ++i) clefs += QString::fromUcs4(U"\U0001D11E");
  // Two files carry the 300-letter name and one carries the pair string. Different study UIDs keep
  // them under two patients.
  WriteFiles(root.filePath(QStringLiteral("a")), 2, 1, 0, letters, QStringLiteral("1.2.826.0.1.3680043.20.4"));
  WriteFiles(root.filePath(QStringLiteral("b")), 1, 1, 0, clefs, QStringLiteral("1.2.826.0.1.3680043.20.5"));
  std::vector<std::unique_ptr<QProcess>> importers;
  // One importer gets both folders, so both warnings must appear in its single stderr.
  importers.push_back(StartImport({root.filePath(QStringLiteral("a")), root.filePath(QStringLiteral("b"))}));
  ASSERT_TRUE(importers.front()->waitForFinished(120000));
  EXPECT_EQ(importers.front()->exitCode(), 0);
  const QString err = QString::fromUtf8(importers.front()->readAllStandardError());
  // Each cut value is reported as "<path>: (0010,0010)", the Patient Name tag, and the import
  // still exits 0.
  EXPECT_TRUE(err.contains(root.filePath(QStringLiteral("a/IM00000.dcm")) + QStringLiteral(": (0010,0010)")))
      << err.toStdString();
  EXPECT_TRUE(err.contains(root.filePath(QStringLiteral("b/IM00000.dcm")) + QStringLiteral(": (0010,0010)")))
      << err.toStdString();
  // Three images are filed: cutting a value never refuses the file.
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM T_IMAGE")), 3);
  std::vector<SqlRow> rows;
  ASSERT_TRUE(m_db->Select(QStringLiteral("SELECT F_PAT_NAME FROM T_PATIENT ORDER BY F_PAT_NAME"), {}, rows));
  ASSERT_EQ(rows.size(), 2u);
  // The letter name keeps its first 255 characters.
  EXPECT_EQ(rows[0][0].toString(), QString(255, u'A'));
  // 255 units would end inside the 128th pair, so the stored name is 254 units, which is 127 whole
  // characters.
  EXPECT_EQ(rows[1][0].toString(), clefs.left(254));
}

// Runs every ConcurrentImport test on SQLite and on PostgreSQL.
TOLMAR_ON_BOTH_ENGINES(ConcurrentImport);

}  // namespace
}  // namespace tolmar::db::test
