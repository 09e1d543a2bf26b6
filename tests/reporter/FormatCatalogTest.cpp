// The format dialog's catalogue: formats by modality, adding and updating
// with names cut to their field, refusing texts that would break every
// report using them, deleting only formats no report uses, and "REPTEMPL.DB"
// following each change.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ReporterTestSupport.h"
#include "reporter/format/FormatTemplateFile.h"
#include "reporter/format/FormatTextFile.h"
#include "reporter/templates/FormatCatalog.h"

namespace tolmar::reporter {
namespace {

// A small format text whose parentheses balance, with one edit item on column 108; every test uses
// it wherever a valid text is needed.
const QString kPage = QStringLiteral("pagesize(400,300)\r\nedit(itemsize(0,0,100,20)columnid(108))\r\n");

// Each test gets the shared database, which must start empty, and a new temporary folder, so the
// cache file never carries records over from another test.
class Formats : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& database = test::ReporterTestDatabase::Instance();
    m_db = database.Db();
    ASSERT_NE(m_db, nullptr) << database.Reason().toStdString();
    // Counts below assume no leftover rows; for example, listing modality 1 expects exactly the
    // two formats added here.
    ASSERT_TRUE(database.Empty());
    ASSERT_TRUE(m_dir.isValid());
    // The catalogue rewrites this file after each change, and the tests read it back with
    // FormatTemplateFile.
    m_cache = m_dir.filePath(QStringLiteral("REPTEMPL.DB"));
  }

  QTemporaryDir m_dir;
  QString m_cache;
  db::DbConnection* m_db = nullptr;
};

TEST_F(Formats, AddedFormatsAreListedByModalityAndReachTheFile) {
  FormatCatalog catalog(*m_db, m_cache);
  const auto ct = catalog.Add(1, QStringLiteral("CT 常规"), kPage);
  const auto mr = catalog.Add(2, QStringLiteral("MR"), kPage);
  // The apostrophe checks that a quote in the name is stored and read back unchanged.
  const auto ct2 = catalog.Add(1, QStringLiteral("CT 增强's"), kPage + QStringLiteral("title(增强)"));
  ASSERT_TRUE(ct.Ok() && mr.Ok() && ct2.Ok()) << ct.error.toStdString();
  std::vector<FormatRecord> listed;
  ASSERT_TRUE(catalog.List(1, listed));
  // Only the two modality-1 formats are listed; the MR one belongs to modality 2.
  ASSERT_EQ(listed.size(), 2U);
  // The first format added comes first in the list.
  EXPECT_EQ(listed[0].id, ct.id);
  EXPECT_EQ(listed[1].name, QStringLiteral("CT 增强's"));
  FormatRecord cached;
  // The last add has already reached the cache file, with its full text.
  ASSERT_EQ(FormatTemplateFile::FindInFile(m_cache, ct2.id, cached), FormatTemplateFile::Lookup::Found);
  EXPECT_EQ(cached.text, kPage + QStringLiteral("title(增强)"));
}

TEST_F(Formats, UpdatingWritesOnlyWhatChangedAndCutsTheName) {
  FormatCatalog catalog(*m_db, m_cache);
  const auto added = catalog.Add(1, QStringLiteral("旧名"), kPage);
  ASSERT_TRUE(added.Ok());
  // The same name and text as stored gives Unchanged, so nothing is written.
  EXPECT_EQ(catalog.Update(added.id, QStringLiteral("旧名"), kPage).outcome, FormatCatalog::Outcome::Unchanged);
  // 2 + 25 x 2 bytes: a 50-byte name keeps "AB" and 24 characters.
  const QString longName = QStringLiteral("AB") + QString(25, QChar(0x683C));
  ASSERT_EQ(catalog.Update(added.id, longName, kPage).outcome, FormatCatalog::Outcome::Done);
  std::vector<FormatRecord> listed;
  ASSERT_TRUE(catalog.List(1, listed));
  EXPECT_EQ(listed[0].name, QStringLiteral("AB") + QString(24, QChar(0x683C)));
  // An id that was never added reports NotFound rather than succeeding.
  EXPECT_EQ(catalog.Update(added.id + 100, QStringLiteral("x"), kPage).outcome, FormatCatalog::Outcome::NotFound);
}

TEST_F(Formats, ATextWithUnbalancedParenthesesIsNotStored) {
  FormatCatalog catalog(*m_db, m_cache);
  // The edit item is never closed, so the whole text is refused.
  const auto refused = catalog.Add(1, QStringLiteral("坏"), QStringLiteral("pagesize(400,300)\nedit(itemsize(0,0,1,1)"));
  EXPECT_EQ(refused.outcome, FormatCatalog::Outcome::Unbalanced);
  EXPECT_EQ(refused.line, 2);
  EXPECT_EQ(refused.column, 5);
  std::vector<FormatRecord> listed;
  ASSERT_TRUE(catalog.List(1, listed));
  // A refused add leaves no row behind.
  EXPECT_TRUE(listed.empty());
}

TEST_F(Formats, AFormatAStoredReportUsesIsNotDeleted) {
  FormatCatalog catalog(*m_db, m_cache);
  const auto used = catalog.Add(1, QStringLiteral("在用"), kPage);
  const auto unused = catalog.Add(1, QStringLiteral("不用"), kPage);
  // A report row whose F_FMT_ID names the format is what makes the format in use.
  ASSERT_TRUE(m_db->ExecuteSQL(QStringLiteral("INSERT INTO T_REPORT (F_RPT_ID,F_STU_ID,F_FMT_ID,F_RPT_FLAG) VALUES (1,5,?,0)"),
                               {used.id}));
  EXPECT_EQ(catalog.Remove(used.id).outcome, FormatCatalog::Outcome::InUse);
  ASSERT_TRUE(catalog.Remove(unused.id).Ok());
  FormatRecord cached;
  // The deleted format has gone from the rewritten cache file, while the one still in use remains
  // there.
  EXPECT_EQ(FormatTemplateFile::FindInFile(m_cache, unused.id, cached), FormatTemplateFile::Lookup::NotFound);
  EXPECT_EQ(FormatTemplateFile::FindInFile(m_cache, used.id, cached), FormatTemplateFile::Lookup::Found);
}

}  // namespace
}  // namespace tolmar::reporter
