// Common phrases: lookup by the typed beginning of an abbreviation, and
// maintenance with texts cut to their fields on a character boundary.
#include <gtest/gtest.h>

#include "ReporterTestSupport.h"
#include "reporter/templates/FieldText.h"
#include "reporter/templates/PhraseBook.h"

namespace tolmar::reporter {
namespace {

// Code page bytes by hand: ASCII 1, a Chinese character 2, U+1F600 4.
struct CutCase {
  // Test label, also used as the name of each generated case, so it must be a valid gtest name
  // with letters, digits and underscores only.
  const char* name;
  QString text;
  // Byte limit of the field, counted in GB18030 as Gb18030Bytes counts it, not in characters or
  // UTF-16 units.
  int maxBytes;
  QString expected;
};

class FieldCuts : public ::testing::TestWithParam<CutCase> {};

// Each case is checked two ways: the cut text must equal the expected prefix, and it must fit the
// limit. A cut that split a character or cut too much would fail one of the two checks.
TEST_P(FieldCuts, KeepWholeCharactersWithinTheField) {
  const CutCase& c = GetParam();
  const QString cut = CutToFieldBytes(c.text, c.maxBytes);
  EXPECT_EQ(cut, c.expected);
  EXPECT_LE(Gb18030Bytes(cut), c.maxBytes);
}

// U+1F600 is outside the BMP, so QString holds it as a surrogate pair and GB18030 encodes it in 4
// bytes. fromUcs4 builds it from one code point.
const QString kFace = QString::fromUcs4(U"\U0001F600");

// Worked sums at 16 bytes: "A" plus 8 Chinese characters is 1+16=17, so the last is dropped (15).
// 8 Chinese characters alone are exactly 16. 13 ASCII plus the face is 13+4=17, so the whole face
// goes rather than half of it. 12+4=16 fits.
INSTANTIATE_TEST_SUITE_P(
    Texts, FieldCuts,
    ::testing::Values(CutCase{"ascii_fits", QStringLiteral("abcdefghijklmnop"), 16, QStringLiteral("abcdefghijklmnop")},
                      CutCase{"ascii_cut", QStringLiteral("abcdefghijklmnopq"), 16, QStringLiteral("abcdefghijklmnop")},
                      CutCase{"odd_lead_keeps_7_chinese", QStringLiteral("A两肺纹理清晰未见"), 16,
                              QStringLiteral("A两肺纹理清晰未")},
                      CutCase{"chinese_exact", QStringLiteral("两肺纹理清晰未见"), 16, QStringLiteral("两肺纹理清晰未见")},
                      CutCase{"four_byte_not_split", QStringLiteral("abcdefghijklm") + kFace, 16,
                              QStringLiteral("abcdefghijklm")},
                      CutCase{"four_byte_fits", QStringLiteral("abcdefghijkl") + kFace, 16,
                              QStringLiteral("abcdefghijkl") + kFace}),
    [](const auto& info) { return std::string(info.param.name); });

class Phrases : public ::testing::Test {
 protected:
  // Every test starts from the shared database with no rows in it, then adds five phrases through
  // the book itself. That fills both the table and m_book's in-memory list.
  void SetUp() override {
    auto& database = test::ReporterTestDatabase::Instance();
    m_db = database.Db();
    ASSERT_NE(m_db, nullptr) << database.Reason().toStdString();
    ASSERT_TRUE(database.Empty());
    for (const auto& [abbreviation, text] :
         {std::pair{"cab", "出租车"}, {"abc", "字母"}, {"ab", "肺纹理增多"}, {"Ab", "大写"}, {"b", "乙"}}) {
      ASSERT_TRUE(m_book.Add(*m_db, QString::fromUtf8(abbreviation), QString::fromUtf8(text)));
    }
  }

  // Returns only the abbreviations of the matches, in the order StartingWith gives them, so the
  // expectations can compare plain string lists.
  QStringList Found(const QString& typed) {
    QStringList texts;
    for (const Phrase& phrase : m_book.StartingWith(typed)) texts << phrase.abbreviation;
    return texts;
  }

  db::DbConnection* m_db = nullptr;
  PhraseBook m_book;
};

// The book is reloaded from the table and copied into m_book, so Found checks the order of the
// loaded copy rather than the order of insertion. "a" finds ab and abc but not Ab or cab, so
// matching is case-sensitive and by prefix only. An empty prefix matches all five.
TEST_F(Phrases, TypingListsThePhrasesWhoseAbbreviationBeginsWithItInOrder) {
  PhraseBook loaded;
  ASSERT_TRUE(loaded.Load(*m_db));
  ASSERT_EQ(loaded.Phrases().size(), 5U);
  m_book = loaded;
  EXPECT_EQ(Found(QStringLiteral("ab")), (QStringList{QStringLiteral("ab"), QStringLiteral("abc")}));
  EXPECT_EQ(Found(QStringLiteral("a")), (QStringList{QStringLiteral("ab"), QStringLiteral("abc")}));
  EXPECT_EQ(Found(QStringLiteral("A")), (QStringList{QStringLiteral("Ab")}));
  EXPECT_EQ(Found(QStringLiteral("abcd")), QStringList());
  EXPECT_EQ(Found(QString()).size(), 5);
}

TEST_F(Phrases, MaintenanceCutsBindsAndKeepsTheBookInStep) {
  int32_t id = 0;
  // Ten copies of U+80BA, which is 2 bytes in GB18030, after one ASCII letter.
  const QString longAbbreviation = QStringLiteral("x") + QString(10, QChar(0x80BA));
  const QString quoted = QStringLiteral("it's ") + QString(40, QChar(0x80BA));
  ASSERT_TRUE(m_book.Add(*m_db, longAbbreviation, quoted, &id));
  const Phrase* added = m_book.Find(id);
  ASSERT_NE(added, nullptr);
  // Kept 1 + 7×2 = 15 bytes. An eighth character would make 17, so the abbreviation field allows
  // 15 or 16 bytes.
  EXPECT_EQ(added->abbreviation, QStringLiteral("x") + QString(7, QChar(0x80BA)));
  // "it's " is 5 bytes plus 29×2 = 63. A thirtieth character would reach 65, so the text's limit
  // is 63 or 64 bytes.
  EXPECT_EQ(added->text, QStringLiteral("it's ") + QString(29, QChar(0x80BA)));
  QVariant stored;
  // Reading the row back by id shows that the cut text, apostrophe included, reached the table. A
  // quote spliced into the SQL would have broken the statement.
  ASSERT_TRUE(m_db->SelectValue(QStringLiteral("SELECT F_TERM_DETAIL FROM T_RPT_TERM_DICT WHERE F_TERM_ID=?"),
                                {id}, stored));
  EXPECT_EQ(stored.toString(), added->text);

  // Changing the abbreviation must also update the in-memory book: the new key is found and the
  // old "x" prefix no longer matches.
  ASSERT_TRUE(m_book.Change(*m_db, id, QStringLiteral("zz"), QStringLiteral("改过的")));
  EXPECT_EQ(Found(QStringLiteral("zz")), QStringList{QStringLiteral("zz")});
  EXPECT_TRUE(Found(QStringLiteral("x")).isEmpty());
  ASSERT_TRUE(m_book.Remove(*m_db, id));
  PhraseBook reloaded;
  ASSERT_TRUE(reloaded.Load(*m_db));
  // After Remove, only the five phrases from SetUp remain in the table, and the removed id cannot
  // be found.
  EXPECT_EQ(reloaded.Phrases().size(), 5U);
  EXPECT_EQ(reloaded.Find(id), nullptr);
}

}  // namespace
}  // namespace tolmar::reporter
