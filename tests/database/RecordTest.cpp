// Study and report records: layout by column id, truncation, byte forms.
#include <gtest/gtest.h>

#include "database/TextCut.h"
#include "dicom/ByteReader.h"
#include "dicom/ByteWriter.h"
#include "database/ReportRecord.h"
#include "database/StudyRecord.h"

namespace tolmar::db {
namespace {

// maxLength is a text field's capacity. Each text field occupies maxLength + 1 bytes, the last one
// for the terminator.
struct StudyFieldCase {
  const char* name;
  int columnId;
  size_t offset;
  size_t maxLength;  // 0 for integers
};

class StudyRecordLayout : public ::testing::TestWithParam<StudyFieldCase> {};

// A value written by id lands at the field's offset in the 1412-byte block and a text
// longer than the field keeps exactly its maximum length, terminated.
TEST_P(StudyRecordLayout, ColumnIdWritesItsOffsetAndCutsToItsLength) {
  const auto& c = GetParam();
  STUDY_RECORD record;
  // Integer fields store the number as a 4-byte value at the offset, and GetColumn formats it back
  // as the same text.
  if (c.maxLength == 0) {
    ASSERT_TRUE(record.SetColumn(c.columnId, "-123456"));
    const auto bytes = record.ToBytes();
    EXPECT_EQ(ReadI32At(bytes, c.offset), -123456);
    EXPECT_EQ(record.GetColumn(c.columnId), "-123456");
    return;
  }
  // The text is 9 bytes over capacity, so it must be cut. 'x' is one byte, so the cut lands
  // exactly at maxLength.
  const std::string longText(c.maxLength + 9, 'x');
  ASSERT_TRUE(record.SetColumn(c.columnId, longText));
  const auto bytes = record.ToBytes();
  ASSERT_EQ(bytes.size(), STUDY_RECORD::kSize);
  EXPECT_EQ(bytes[c.offset], 'x');
  EXPECT_EQ(bytes[c.offset + c.maxLength - 1], 'x');
  // Example: PatientName at 73 with 32 bytes fills 73..104, has its terminator at 105, and leaves
  // 106 zero. 106 is where ExaminationNumber begins.
  EXPECT_EQ(bytes[c.offset + c.maxLength], 0) << "terminator";
  EXPECT_EQ(record.GetColumn(c.columnId), std::string(c.maxLength, 'x'));
  // Nothing spilled into the byte after the field.
  if (c.offset + c.maxLength + 1 < bytes.size()) {
    EXPECT_EQ(bytes[c.offset + c.maxLength + 1], 0);
  }
}

// Consecutive cases show the packing: PatientNumber 8 + 64 + 1 = 73 is PatientName's offset, and
// 73 + 32 + 1 = 106 is ExaminationNumber's.
INSTANTIATE_TEST_SUITE_P(
    Fields, StudyRecordLayout,
    ::testing::Values(StudyFieldCase{"PatientKey", 1, 0, 0}, StudyFieldCase{"Two", 2, 4, 0},
                      StudyFieldCase{"PatientNumber", 3, 8, 64}, StudyFieldCase{"PatientName", 4, 73, 32},
                      StudyFieldCase{"ExaminationNumber", 5, 106, 32}, StudyFieldCase{"Sex", 6, 139, 1},
                      StudyFieldCase{"Seven", 7, 141, 50}, StudyFieldCase{"Nine", 9, 243, 50},
                      StudyFieldCase{"Ten", 10, 1104, 50}, StudyFieldCase{"Eleven", 11, 1155, 50},
                      StudyFieldCase{"Twelve", 12, 1206, 20}, StudyFieldCase{"Sixteen", 16, 1290, 20},
                      StudyFieldCase{"StudyKey", 20, 296, 0}, StudyFieldCase{"StudyUid", 21, 300, 64},
                      StudyFieldCase{"RequestKey", 22, 365, 20}, StudyFieldCase{"Age", 23, 386, 4},
                      StudyFieldCase{"StudyDate", 24, 391, 10}, StudyFieldCase{"Place", 25, 402, 20},
                      StudyFieldCase{"TwentySix", 26, 423, 100}, StudyFieldCase{"TwentySeven", 27, 524, 20},
                      StudyFieldCase{"TwentyEight", 28, 545, 40}, StudyFieldCase{"ThirtyFour", 34, 691, 20},
                      StudyFieldCase{"ThirtyFive", 35, 712, 20}, StudyFieldCase{"ThirtySeven", 37, 754, 20},
                      StudyFieldCase{"ThirtyEight", 38, 775, 50}, StudyFieldCase{"FortyTwo", 42, 979, 50},
                      StudyFieldCase{"FortyThree", 43, 1060, 32}, StudyFieldCase{"FortyFour", 44, 1093, 10},
                      StudyFieldCase{"Modality", 56, 1030, 10}, StudyFieldCase{"ReportUid", 93, 1344, 64},
                      StudyFieldCase{"Count131", 131, 1044, 0}, StudyFieldCase{"Count133", 133, 1052, 0},
                      StudyFieldCase{"OneFifty", 150, 1311, 32}, StudyFieldCase{"Eight", 8, 192, 50},
                      StudyFieldCase{"Thirteen", 13, 1227, 20}, StudyFieldCase{"Fourteen", 14, 1248, 20},
                      StudyFieldCase{"Fifteen", 15, 1269, 20}, StudyFieldCase{"TwentyNine", 29, 586, 20},
                      StudyFieldCase{"Thirty", 30, 607, 20}, StudyFieldCase{"ThirtyOne", 31, 628, 20},
                      StudyFieldCase{"ThirtyTwo", 32, 649, 20}, StudyFieldCase{"ThirtyThree", 33, 670, 20},
                      StudyFieldCase{"ThirtySix", 36, 733, 20}, StudyFieldCase{"ThirtyNine", 39, 826, 50},
                      StudyFieldCase{"Forty", 40, 877, 50}, StudyFieldCase{"FortyOne", 41, 928, 50},
                      StudyFieldCase{"Count132", 132, 1048, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Column 134 is stored as a 4-byte value at 1056. GetColumn gives "0" for anything outside 0..100:
// "100" reads back as itself, while "101" and "-1" read "0".
TEST(StudyRecord, ColumnWithValueOutsidePercentRangeReadsZero) {
  STUDY_RECORD record;
  record.SetColumn(134, "57");
  EXPECT_EQ(ReadI32At(record.ToBytes(), 1056), 57);
  record.SetColumn(134, "100");
  EXPECT_EQ(record.GetColumn(134), "100");
  record.SetColumn(134, "101");
  EXPECT_EQ(record.GetColumn(134), "0");
  record.SetColumn(134, "-1");
  EXPECT_EQ(record.GetColumn(134), "0");
}

// Id 57 is not mapped. Reading gives an empty string, writing returns false, and the block stays
// equal to a default record.
TEST(StudyRecord, UnknownColumnReadsEmptyAndCannotBeWritten) {
  STUDY_RECORD record;
  EXPECT_EQ(record.GetColumn(57), "");
  EXPECT_FALSE(record.SetColumn(57, "x"));
  EXPECT_EQ(record.ToBytes(), STUDY_RECORD().ToBytes());
}

// A block one byte short is refused and the record keeps "KEEP". A block of exactly kSize replaces
// it, and 'Z' followed by zeros reads "Z".
TEST(StudyRecord, FromBytesRefusesAnyOtherSize) {
  STUDY_RECORD record;
  record.SetColumn(4, "KEEP");
  std::vector<uint8_t> shortBlock(STUDY_RECORD::kSize - 1, 'A');
  EXPECT_FALSE(record.FromBytes(shortBlock));
  EXPECT_EQ(record.GetColumn(4), "KEEP");
  std::vector<uint8_t> block(STUDY_RECORD::kSize, 0);
  block[73] = 'Z';
  EXPECT_TRUE(record.FromBytes(block));
  EXPECT_EQ(record.GetColumn(4), "Z");
}

// With no terminators anywhere, a field reads its capacity plus its terminator byte and stops
// there. Sex gives 2 bytes and the name 33, never running into the next field.
TEST(StudyRecord, FieldWithoutTerminatorReadsOnlyItsOwnBytes) {
  std::vector<uint8_t> block(STUDY_RECORD::kSize, 'Q');
  STUDY_RECORD record;
  ASSERT_TRUE(record.FromBytes(block));
  EXPECT_EQ(record.GetColumn(6), "QQ");  // 1 + terminator byte, both 'Q'
  EXPECT_EQ(record.GetColumn(4).size(), 33u);
}

struct CutCase {
  const char* name;
  std::string text;
  size_t maxBytes;
  std::string expected;
};

class TextCutting : public ::testing::TestWithParam<CutCase> {};

// CutText keeps at most maxBytes bytes and backs off to a character boundary, for UTF-8 as well as
// GB18030.
TEST_P(TextCutting, NeverEndsInsideACharacter) {
  EXPECT_EQ(CutText(GetParam().text, GetParam().maxBytes), GetParam().expected);
}

// In GB18030, 81 30 81 30 is a single four-byte sequence. Three bytes cannot hold it whole, so
// nothing is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextCutting,
    ::testing::Values(CutCase{"AsciiCutAtLimit", std::string(40, 'a'), 32, std::string(32, 'a')},
                      CutCase{"ShortTextUnchanged", "abc", 32, "abc"},
                      // 张 is three bytes in UTF-8: five of them do not fit in 14 bytes.
                      CutCase{"Utf8BacksOffToWholeCharacter", "张张张张张", 14, "张张张张"},
                      // 张 in GB18030 is D5 C5.
                      CutCase{"Gb18030BacksOffToWholePair", "a\xD5\xC5\xD5\xC5", 4, "a\xD5\xC5"},
                      CutCase{"Gb18030FourByteForm", "\x81\x30\x81\x30x", 3, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The fixed part is kFixedSize bytes. The integers at 0 and 12 are checked, and the UID text
// starts at 16.
TEST(ReportRecord, FixedPartIs528BytesWithFieldsInOrder) {
  REPORT_RECORD record;
  record.F_RPT_ID = 7;
  record.F_STU_ID = 8;
  record.F_FMT_ID = 9;
  record.F_RPT_FLAG = 0x10;
  record.SetColumn(93, "1.2.3");
  record.SetColumn(104, "last spare");
  record.SetColumn(107, "3.25");
  const auto bytes = record.FixedPartBytes();
  ASSERT_EQ(bytes.size(), REPORT_RECORD::kFixedSize);
  EXPECT_EQ(ReadI32At(bytes, 0), 7);
  EXPECT_EQ(ReadI32At(bytes, 12), 0x10);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[16])), "1.2.3");
  // Spares 1..7 follow the auditor at 124 + 21 = 145, 51 bytes each.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[145 + 6 * 51])), "last spare");
  REPORT_RECORD back;
  ASSERT_TRUE(back.ReadFixedPart(bytes));
  // Column 107 written as "3.25" reads back "3.25" after the round trip through the fixed part.
  EXPECT_EQ(back.GetColumn(107), "3.25");
  EXPECT_EQ(back.GetColumn(104), "last spare");
}

struct ReportColumnCase {
  const char* name;
  int columnId;
  std::string written;
  std::string read;
};

class ReportColumns : public ::testing::TestWithParam<ReportColumnCase> {};

TEST_P(ReportColumns, ReadsBackWhatWasWrittenWithinItsField) {
  REPORT_RECORD record;
  ASSERT_TRUE(record.SetColumn(GetParam().columnId, GetParam().written));
  EXPECT_EQ(record.GetColumn(GetParam().columnId), GetParam().read);
}

// Report columns: text that is not a number reads "0", and text fields cut to their width
// ("2001.03.09 12:00" becomes the first 10 bytes). A double reads with two decimals ("2.5" gives
// "2.50"), and the memo keeps all 3000 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportColumns,
    ::testing::Values(ReportColumnCase{"Key", 90, "12", "12"},
                      ReportColumnCase{"NonNumberIsZero", 91, "abc", "0"},
                      ReportColumnCase{"UidCutTo64", 93, std::string(70, '1'), std::string(64, '1')},
                      ReportColumnCase{"DateCutTo10", 94, "2001.03.09 12:00", "2001.03.09"},
                      ReportColumnCase{"WriterCutTo20", 96, std::string(25, 'w'), std::string(20, 'w')},
                      ReportColumnCase{"SpareCutTo50", 98, std::string(60, 's'), std::string(50, 's')},
                      ReportColumnCase{"DoubleTwoDecimals", 105, "2.5", "2.50"},
                      ReportColumnCase{"MemoKeepsLength", 108, std::string(3000, 'm'), std::string(3000, 'm')},
                      ReportColumnCase{"ImageList", 113, ";~;a;~;b", ";~;a;~;b"}),
    [](const auto& info) { return std::string(info.param.name); });

// Column 20 is written into both records. Reads come from the study copy, so setting
// report.F_STU_ID to 5 does not change "4711". Column 93 goes to the report's F_RPT_UID, unwritten
// 96 reads empty, and unknown 57 is refused.
TEST(RecordPair, SharedColumnsWriteBothAndReadTheStudyCopy) {
  STUDY_RECORD study;
  REPORT_RECORD report;
  ASSERT_TRUE(WriteRecordColumn(study, report, 20, "4711"));
  EXPECT_EQ(study.GetColumn(20), "4711");
  EXPECT_EQ(report.GetColumn(20), "4711");
  report.F_STU_ID = 5;
  EXPECT_EQ(ReadRecordColumn(study, report, 20), "4711");
  ASSERT_TRUE(WriteRecordColumn(study, report, 93, "1.2.840.1"));
  EXPECT_EQ(report.F_RPT_UID, "1.2.840.1");
  EXPECT_EQ(ReadRecordColumn(study, report, 96), "");
  EXPECT_EQ(ReadRecordColumn(study, report, 57), "");
  EXPECT_FALSE(WriteRecordColumn(study, report, 57, "x"));
}

// 40 characters written through the pair read back as the 32-byte name field.
TEST(RecordPair, FortyCharacterNameKeepsThirtyTwo) {
  STUDY_RECORD study;
  REPORT_RECORD report;
  WriteRecordColumn(study, report, 4, std::string(40, 'N'));
  EXPECT_EQ(ReadRecordColumn(study, report, 4), std::string(32, 'N'));
}

// The byte form is the fixed part followed by six counted texts: the five memo spares, then the
// image list. Each is a 4-byte count and its bytes: 528 + 5 × (4 + 5) + 4 + 8 = 585, and the first
// count, at 528, is 5.
TEST(ReportRecord, ByteFormCarriesSixCountedTextsInOrder) {
  REPORT_RECORD record;
  record.F_RPT_ID = 3;
  for (int i = 0; i < 5; ++i) record.F_MEMO_SPARE[static_cast<size_t>(i)] = "memo" + std::to_string(i + 1);
  record.F_RPT_IMG_LIST = ";~;image";
  const auto bytes = record.ToBytes();
  EXPECT_EQ(bytes.size(), 528u + 5 * (4 + 5) + 4 + 8);
  EXPECT_EQ(ReadI32At(bytes, 528), 5);
  REPORT_RECORD back;
  size_t consumed = 0;
  ASSERT_TRUE(back.FromBytes(bytes, &consumed));
  // consumed covers the whole form, so a reader can find where a following record starts.
  EXPECT_EQ(consumed, bytes.size());
  EXPECT_EQ(back.F_MEMO_SPARE[4], "memo5");
  EXPECT_EQ(back.F_RPT_IMG_LIST, ";~;image");
  EXPECT_EQ(back.F_RPT_ID, 3);
}

TEST(ReportRecord, HostileCountsAreRefusedWithoutReadingPastTheEnd) {
  REPORT_RECORD record;
  auto bytes = record.ToBytes();
  // First count claims more than remains.
  WriteI32At(bytes, 528, 1000);
  // The failed FromBytes must leave the record as it was, with F_RPT_ID still 99.
  REPORT_RECORD back;
  back.F_RPT_ID = 99;
  EXPECT_FALSE(back.FromBytes(bytes));
  EXPECT_EQ(back.F_RPT_ID, 99);
  // A count above 65535 is refused even when the bytes are there.
  ByteWriter writer(record.FixedPartBytes());
  writer.U32(70000);
  writer.Bytes(std::string(70000, 'x'));
  for (int i = 0; i < 5; ++i) writer.U32(0);
  EXPECT_FALSE(back.FromBytes(writer.Data()));
  // Short fixed part.
  EXPECT_FALSE(back.FromBytes(std::span<const uint8_t>(bytes.data(), 100)));
}

// ToBytes cuts a memo of 70000 bytes to kMaxCountedText, so FromBytes accepts the byte form it
// wrote.
TEST(ReportRecord, OverlongMemoIsCutInTheByteForm) {
  REPORT_RECORD record;
  record.F_MEMO_SPARE[0] = std::string(70000, 'm');
  const auto bytes = record.ToBytes();
  REPORT_RECORD back;
  ASSERT_TRUE(back.FromBytes(bytes));
  EXPECT_EQ(back.F_MEMO_SPARE[0].size(), REPORT_RECORD::kMaxCountedText);
}

}  // namespace
}  // namespace tolmar::db
