// Where formats are kept: "REPTEMPL.DB" (its bytes built here by hand), the
// ".txt" export, T_RPT_FORMAT with the built-in formats, and the report
// writer's way of finding a format by id.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "dicom/ByteWriter.h"
#include "ReporterTestSupport.h"
#include "reporter/format/DefaultFormats.h"
#include "reporter/format/FormatSource.h"
#include "reporter/format/FormatTemplateFile.h"
#include "reporter/format/FormatTextFile.h"
#include "reporter/page/CReportPage.h"
#include "suite/Gb18030.h"

namespace tolmar::reporter {
namespace {

// One record as the file lays it out; `claimed` overrides the stored length.
void AddRecord(ByteWriter& out, int32_t id, std::string_view name, std::string_view text,
               std::optional<uint32_t> claimed = std::nullopt) {
  // The layout is a 4-byte id, a 32-byte name field, a 4-byte text length and then the text bytes.
  out.I32(id);
  std::string field(name);
  // resize both pads a short name with NULs and cuts a long one to 32 bytes; a name of exactly 32
  // bytes is left with no terminator.
  field.resize(32, '\0');
  out.Bytes(field);
  // By default the stored length matches the text; passing claimed stores a wrong length so the
  // reader's checks can be tested.
  out.U32(claimed.value_or(static_cast<uint32_t>(text.size())));
  out.Bytes(text);
}

// Searches the bytes in memory, so these tests touch no file.
FormatTemplateFile::Lookup Find(const ByteWriter& file, int32_t id, FormatRecord& out) {
  return FormatTemplateFile::Find(file.Data(), id, out);
}

TEST(TemplateFile, FindsTheFirstRecordWithTheIdInFileOrder) {
  ByteWriter file;
  AddRecord(file, 7, "seven", "title(a)");
  AddRecord(file, 9, "nine", "title(b)");
  AddRecord(file, 9, "nine again", "title(c)");
  FormatRecord record;
  // Two records share id 9; the first in file order is the one returned.
  ASSERT_EQ(Find(file, 9, record), FormatTemplateFile::Lookup::Found);
  EXPECT_EQ(record.id, 9);
  EXPECT_EQ(record.name, QStringLiteral("nine"));
  EXPECT_EQ(record.text, QStringLiteral("title(b)"));
  // An id that is absent from an intact file is NotFound, not Damaged.
  EXPECT_EQ(Find(file, 8, record), FormatTemplateFile::Lookup::NotFound);
}

TEST(TemplateFile, ANameOfFullWidthHasNoTerminator) {
  ByteWriter file;
  AddRecord(file, 1, "abcdefghijklmnopqrstuvwxyz012345", "x(1)");
  FormatRecord record;
  ASSERT_EQ(Find(file, 1, record), FormatTemplateFile::Lookup::Found);
  // The reader stops at the 32-byte field end even without a NUL.
  EXPECT_EQ(record.name, QStringLiteral("abcdefghijklmnopqrstuvwxyz012345"));
}

TEST(TemplateFile, CodePage936TextIsRead) {
  const QByteArray gb = suite::ToGb18030(QStringLiteral("static(context(姓名：))"));
  ByteWriter file;
  // Both the name and the text are stored as GB18030 bytes and must be decoded back to the same
  // strings.
  AddRecord(file, 3, suite::ToGb18030(QStringLiteral("胸部CT")).toStdString(), gb.toStdString());
  FormatRecord record;
  ASSERT_EQ(Find(file, 3, record), FormatTemplateFile::Lookup::Found);
  EXPECT_EQ(record.name, QStringLiteral("胸部CT"));
  EXPECT_EQ(record.text, QStringLiteral("static(context(姓名：))"));
}

struct DamageCase {
  const char* name;
  std::function<void(ByteWriter&)> build;
};

class DamagedTemplateFile : public ::testing::TestWithParam<DamageCase> {};

// Find has to read the record with id 4 before it could reach id 5, so it meets the damage before
// any match is possible.
TEST_P(DamagedTemplateFile, IsRefusedRatherThanTrusted) {
  ByteWriter file;
  GetParam().build(file);
  FormatRecord record;
  EXPECT_EQ(Find(file, 5, record), FormatTemplateFile::Lookup::Damaged);
}

INSTANTIATE_TEST_SUITE_P(Records, DamagedTemplateFile,
                         ::testing::Values(DamageCase{"LengthBeyond65535",
                                                      [](ByteWriter& f) {
                                                        // The text really is there: the length
                                                        // alone is refused.
                                                        const std::string text(70000, 'x');
                                                        // 70000 is over the 65535-byte limit on a record's
                                                        // text.
                                                        AddRecord(f, 4, "big", text);
                                                      }},
                                           DamageCase{"LengthPastTheEndOfTheFile",
                                                      [](ByteWriter& f) {
                                                        // 4000 bytes are claimed but only 8 follow.
                                                        AddRecord(f, 4, "short", "title(a)", 4000);
                                                      }},
                                           DamageCase{"RecordHeaderCutShort",
                                                      [](ByteWriter& f) {
                                                        AddRecord(f, 4, "ok", "title(a)");
                                                        // After one whole record come an id and 5 bytes of
                                                        // what should be a 32-byte name field.
                                                        f.I32(5);
                                                        f.Bytes(std::string_view("trunc"));
                                                      }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TemplateFile, WrittenRecordsAreFoundAgain) {
  QTemporaryDir dir;
  const QString path = dir.filePath(FormatTemplateFile::kFileName);
  const std::vector<FormatRecord> records{
      {11, 1, QStringLiteral("CT诊断报告"), QStringLiteral("title(CT)")},
      {12, 2, QStringLiteral("MR"), QStringLiteral("title(MR)")}};
  ASSERT_TRUE(FormatTemplateFile::Write(path, records));
  FormatRecord record;
  ASSERT_EQ(FormatTemplateFile::FindInFile(path, 11, record), FormatTemplateFile::Lookup::Found);
  EXPECT_EQ(record.name, QStringLiteral("CT诊断报告"));
  EXPECT_EQ(record.text, QStringLiteral("title(CT)"));
  // 4 + 32 + 4 + 9 bytes per record; nothing else beside it in the folder.
  EXPECT_EQ(QFile(path).size(), 2 * (40 + 9));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
  // A file that cannot be opened is Unreadable, which is kept apart from NotFound.
  EXPECT_EQ(FormatTemplateFile::FindInFile(dir.filePath("missing"), 11, record),
            FormatTemplateFile::Lookup::Unreadable);
}

TEST(FormatTextFile, HoldsExactlyTheFormatText) {
  QTemporaryDir dir;
  const QString path = dir.filePath("ct.txt");
  const QString text = QStringLiteral("pagesize(700,990)\r\nstatic(context(诊断))\n");
  ASSERT_TRUE(FormatTextFile::Write(path, text));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file is the UTF-8 text byte for byte, with its CR LF and LF line ends kept as given and no
  // byte order mark.
  EXPECT_EQ(file.readAll(), text.toUtf8());
  QString read;
  ASSERT_TRUE(FormatTextFile::Read(path, read));
  EXPECT_EQ(read, text);
}

TEST(FormatTextFile, ReadsCodePage936AndDropsAByteOrderMark) {
  QTemporaryDir dir;
  QFile gb(dir.filePath("gb.txt"));
  ASSERT_TRUE(gb.open(QIODevice::WriteOnly));
  // These bytes are GB18030, not UTF-8, and Read must still decode them.
  gb.write(suite::ToGb18030(QStringLiteral("title(胸部)")));
  gb.close();
  QFile bom(dir.filePath("bom.txt"));
  ASSERT_TRUE(bom.open(QIODevice::WriteOnly));
  // A UTF-8 byte order mark ahead of the text is dropped on reading.
  bom.write("\xEF\xBB\xBFtitle(x)");
  bom.close();
  QString text;
  ASSERT_TRUE(FormatTextFile::Read(gb.fileName(), text));
  EXPECT_EQ(text, QStringLiteral("title(胸部)"));
  ASSERT_TRUE(FormatTextFile::Read(bom.fileName(), text));
  EXPECT_EQ(text, QStringLiteral("title(x)"));
}

TEST(FormatTextFile, RefusesMoreThan65535Bytes) {
  QTemporaryDir dir;
  QFile big(dir.filePath("big.txt"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  // One byte over the 65535-byte limit, so Read fails and fills the error.
  big.write(QByteArray(65536, 'x'));
  big.close();
  QString text;
  QString error;
  EXPECT_FALSE(FormatTextFile::Read(big.fileName(), text, &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(BuiltInFormats, EveryOneBuildsAPageWithoutProblems) {
  for (const FormatRecord& format : BuiltInFormats()) {
    CReportPage page;
    ASSERT_TRUE(page.Build(format.text, nullptr)) << format.name.toStdString();
    for (const FormatProblem& problem : page.Problems()) {
      ADD_FAILURE() << format.name.toStdString() << ": " << problem.reason.toStdString();
    }
    // Each built-in page is moved in by 10, to (10,10,710,1000), and each has a sub page 1.
    EXPECT_EQ(page.PageRectangle(), (PageRect{10, 10, 710, 1000}));
    EXPECT_TRUE(page.SubPageText(1).has_value());
    // Everything with a window fits: the findings, the impression and the images.
    int fields = 0;
    for (const auto& item : page.Items())
      fields += item->ColumnId() == 108 || item->ColumnId() == 109;
    EXPECT_EQ(fields, 2);
  }
}

// Tests get the shared database, which must start empty.
class FormatDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& database = test::ReporterTestDatabase::Instance();
    m_db = database.Db();
    ASSERT_NE(m_db, nullptr) << database.Reason().toStdString();
    ASSERT_TRUE(database.Empty());
  }
  db::DbConnection* m_db = nullptr;
};

TEST_F(FormatDatabase, SeedingFilesOneFormatPerModalityOnce) {
  int added = 0;
  QString error;
  ASSERT_TRUE(SeedDefaultFormats(*m_db, &added, &error)) << error.toStdString();
  EXPECT_EQ(added, 5);
  // A second seeding adds nothing, because the formats it would file are already there.
  ASSERT_TRUE(SeedDefaultFormats(*m_db, &added, &error));
  EXPECT_EQ(added, 0);
  std::vector<FormatRecord> formats;
  ASSERT_TRUE(ReadAllFormats(*m_db, formats));
  ASSERT_EQ(formats.size(), 5u);
  // Keys from T_UNIQUE_ID: 1 to 5, and the counter names the next one.
  for (size_t i = 0; i < formats.size(); ++i) EXPECT_EQ(formats[i].id, static_cast<int32_t>(i + 1));
  QVariant next;
  ASSERT_TRUE(
      m_db->SelectValue(QStringLiteral("SELECT F_UNIQUE_ID FROM T_UNIQUE_ID WHERE F_TAB_NAME=?"),
                        {QStringLiteral("[T_RPT_FORMAT]")}, next));
  // After handing out 1 to 5, the counter holds 6 for the next format.
  EXPECT_EQ(next.toInt(), 6);
}

TEST_F(FormatDatabase, AStudyStartsWithTheFormatOfItsModality) {
  ASSERT_TRUE(SeedDefaultFormats(*m_db));
  std::vector<FormatRecord> formats;
  ASSERT_TRUE(ReadAllFormats(*m_db, formats));
  // Finds the id of the format filed for a modality, or 0 if there is none.
  const auto idOf = [&](int32_t modality) {
    for (const auto& f : formats) {
      if (f.modalityId == modality) return f.id;
    }
    return 0;
  };
  int32_t id = 0;
  ASSERT_TRUE(DefaultFormatId(*m_db, QStringLiteral("MR"), id));
  EXPECT_EQ(id, idOf(2));
  // The backslash-separated modalities are tried in turn; XA has no format, so the format for US,
  // modality 5, is chosen.
  ASSERT_TRUE(DefaultFormatId(*m_db, QStringLiteral("XA\\US"), id));  // no XA format: the US one
  EXPECT_EQ(id, idOf(5));
  ASSERT_TRUE(
      DefaultFormatId(*m_db, QStringLiteral("MG"), id));  // none: the format for any modality
  // With no match at all, the format filed under modality 0 is used.
  EXPECT_EQ(id, idOf(0));
}

TEST_F(FormatDatabase, TheDatabaseDecidesAndTheFileFollowsIt) {
  ASSERT_TRUE(SeedDefaultFormats(*m_db));
  QTemporaryDir programFolder;
  // The database comes from a callback, so a source can also be built that has no database and
  // reads only the cache file.
  FormatSource source(programFolder.path(), [this] { return m_db; });
  const FormatSource::Result result = source.Load(2);
  ASSERT_EQ(result.outcome, FormatSource::Outcome::Found) << result.detail.toStdString();
  EXPECT_TRUE(result.record.text.contains(QStringLiteral("CT检查诊断报告单")));
  FormatRecord cached;
  // Loading format 2 rewrote the cache file with every format, so format 5 is found there too.
  EXPECT_EQ(FormatTemplateFile::FindInFile(source.CachePath(), 5, cached),
            FormatTemplateFile::Lookup::Found);

  const FormatSource::Result missing = source.Load(77);
  EXPECT_EQ(missing.outcome, FormatSource::Outcome::NotFound);
  // Even on NotFound, the result names the cache file in the program folder.
  EXPECT_EQ(missing.cachePath, QDir(programFolder.path()).absoluteFilePath("REPTEMPL.DB"));

  FormatSource offline(programFolder.path(), [] { return nullptr; });
  // With no database, the format comes from the cache file written by the earlier load.
  EXPECT_EQ(offline.Load(3).outcome, FormatSource::Outcome::Found);  // from the refreshed file
  EXPECT_EQ(offline.Load(77).outcome, FormatSource::Outcome::NotFound);

  // A format changed in the database reaches this workstation at the next report.
  ASSERT_TRUE(m_db->ExecuteSQL(QStringLiteral("UPDATE T_RPT_FORMAT SET F_FMT_SYNTAX=? WHERE F_FMT_ID=2"),
                               {QStringLiteral("pagesize(100,100)title(changed)")}));
  // The database is read again at every load, so the change is seen at once, and the cache file is
  // rewritten with it.
  EXPECT_EQ(source.Load(2).record.text, QStringLiteral("pagesize(100,100)title(changed)"));
  // The offline source sees the change only because the previous load rewrote the file.
  EXPECT_EQ(offline.Load(2).record.text, QStringLiteral("pagesize(100,100)title(changed)"));
}

}  // namespace
}  // namespace tolmar::reporter
