// The byte reader and writer every binary record of the suite goes through. Expected
// bytes and values are worked out by hand from the little-endian layout.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "dicom/ByteReader.h"
#include "dicom/ByteWriter.h"

namespace tolmar {
namespace {

// 01 02 03 04 | FF FF FF FF | 1.5 as an IEEE double (3FF8 0000 0000 0000), low byte first.
const std::vector<uint8_t> kSample = {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F};

// Walks kSample in order: U8 takes 01, U16 takes 02 03 and puts the first byte lowest (0x0302),
// Skip drops 04, I32 reads four FF bytes as -1, and F64 takes the last eight bytes as 1.5.
TEST(ByteReader, ReadsLittleEndianValues) {
  ByteReader r(kSample);
  uint8_t u8 = 0;
  uint16_t u16 = 0;
  ASSERT_TRUE(r.U8(u8));
  EXPECT_EQ(u8, 0x01);
  ASSERT_TRUE(r.U16(u16));
  EXPECT_EQ(u16, 0x0302);
  ASSERT_TRUE(r.Skip(1));
  int32_t i32 = 0;
  ASSERT_TRUE(r.I32(i32));
  EXPECT_EQ(i32, -1);
  double f64 = 0;
  ASSERT_TRUE(r.F64(f64));
  EXPECT_EQ(f64, 1.5);
  // 1 + 2 + 1 + 4 + 8 = 16 bytes, so every byte of kSample has been consumed and no read latched a
  // failure.
  EXPECT_EQ(r.Remaining(), 0u);
  EXPECT_FALSE(r.Failed());

  // A second reader over the same bytes starts at position 0, so U32 sees 01 02 03 04 and, lowest
  // byte first, yields 0x04030201.
  ByteReader again(kSample);
  uint32_t u32 = 0;
  ASSERT_TRUE(again.U32(u32));
  EXPECT_EQ(u32, 0x04030201u);
}

// Every kind of read, given exactly what it needs and one byte less. `cleared` tells
// whether the read left 0 (or an empty text or vector) behind.
struct ReadCase {
  // Shown through SCOPED_TRACE, so a failure names the kind of read.
  const char* name;
  // The exact byte count the read consumes; the test builds spans of this size and of one byte
  // less.
  size_t needs;
  // Runs one read on the given reader, returns its result and sets `cleared` from what the read
  // left in its output.
  std::function<bool(ByteReader&, bool& cleared)> read;
};

// Seeds the output with 9 so that `cleared` is true only if the read overwrote it with 0; the
// member pointer selects which typed read is called.
template <typename T>
bool ReadNumber(ByteReader& r, bool& cleared, bool (ByteReader::*read)(T&)) {
  T value = 9;
  const bool ok = (r.*read)(value);
  cleared = value == 0;
  return ok;
}

// Each `needs` equals the size the lambda asks for (Take 5, Skip 6, Bytes 7 and 3, FixedText 4),
// so the exact and one-short spans in the test fit these reads.
const ReadCase kReads[] = {
    {"U8", 1, [](ByteReader& r, bool& c) { return ReadNumber<uint8_t>(r, c, &ByteReader::U8); }},
    {"U16", 2, [](ByteReader& r, bool& c) { return ReadNumber<uint16_t>(r, c, &ByteReader::U16); }},
    {"U32", 4, [](ByteReader& r, bool& c) { return ReadNumber<uint32_t>(r, c, &ByteReader::U32); }},
    {"I32", 4, [](ByteReader& r, bool& c) { return ReadNumber<int32_t>(r, c, &ByteReader::I32); }},
    {"F64", 8, [](ByteReader& r, bool& c) { return ReadNumber<double>(r, c, &ByteReader::F64); }},
    {"Take", 5,
     [](ByteReader& r, bool& c) {
       // Take asks for 5 bytes, so an empty view can only mean the read failed.
       const auto view = r.Take(5);
       c = view.empty();
       return !view.empty();
     }},
    {"Skip", 6, [](ByteReader& r, bool& c) { c = true; return r.Skip(6); }},
    {"BytesVector", 7,
     [](ByteReader& r, bool& c) {
       // Starts with one element so that an empty vector afterwards proves the failed read cleared
       // it.
       std::vector<uint8_t> v{1};
       const bool ok = r.Bytes(7, v);
       c = v.empty();
       return ok;
     }},
    {"BytesString", 3,
     [](ByteReader& r, bool& c) {
       // The "x" seed works like the vector's single element: empty afterwards means cleared.
       std::string v = "x";
       const bool ok = r.Bytes(3, v);
       c = v.empty();
       return ok;
     }},
    {"FixedText", 4,
     [](ByteReader& r, bool& c) {
       std::string v = "x";
       const bool ok = r.FixedText(4, v);
       c = v.empty();
       return ok;
     }},
};

// Each case gets three readers: one over exactly `needs` bytes, one over `needs - 1`, and one over
// nothing; all three are checked for result, position and the failed flag.
TEST(ByteReader, AReadPastTheEndFailsConsumesNothingAndStaysFailed) {
  // The reader sees only the first bytes of a larger buffer: the bytes behind its end are
  // there but must never be read.
  std::vector<uint8_t> buffer(16, 0xAB);
  for (const auto& c : kReads) {
    SCOPED_TRACE(c.name);
    bool cleared = false;
    // first() limits the reader to the front of a 16-byte buffer of 0xAB, so bytes do exist behind
    // its end and a read that ran past the span would succeed where it must fail.
    ByteReader exact(std::span<const uint8_t>(buffer).first(c.needs));
    EXPECT_TRUE(c.read(exact, cleared));
    EXPECT_EQ(exact.Position(), c.needs);
    EXPECT_FALSE(exact.Failed());

    // For U8, `needs - 1` is 0, so this reader is as empty as the third one.
    ByteReader shortBy1(std::span<const uint8_t>(buffer).first(c.needs - 1));
    EXPECT_FALSE(c.read(shortBy1, cleared));
    EXPECT_TRUE(cleared);
    EXPECT_TRUE(shortBy1.Failed());
    // A failed read consumes nothing: position stays 0 and every byte of the short span is still
    // counted as remaining.
    EXPECT_EQ(shortBy1.Position(), 0u);
    EXPECT_EQ(shortBy1.Remaining(), c.needs - 1);
    // With `needs` of 1 the short reader is empty and U8 would fail anyway; only a span with at
    // least one byte left shows that the failure is latched.
    if (c.needs > 1) {
      // Latched: even a read that would fit fails now.
      uint8_t one = 7;
      EXPECT_FALSE(shortBy1.U8(one));
      // The latched reader still writes 0 over the seed of 7, as every failed read in the table
      // does.
      EXPECT_EQ(one, 0);
      EXPECT_EQ(shortBy1.Position(), 0u);
    }

    // A reader over an empty span must fail every kind of read and clear its output.
    ByteReader empty(std::span<const uint8_t>{});
    EXPECT_FALSE(c.read(empty, cleared));
    EXPECT_TRUE(cleared);
    EXPECT_TRUE(empty.Failed());
  }
}

// FixedText(4) over A B 0 C ends the text at the NUL, giving "AB", yet consumes all four bytes, so
// FixedText(3) starts at D and, meeting no NUL, returns the whole field "DEF".
TEST(ByteReader, FixedTextEndsAtTheFirstNulOrTheField) {
  const std::vector<uint8_t> bytes = {'A', 'B', 0, 'C', 'D', 'E', 'F'};
  ByteReader r(bytes);
  std::string text;
  ASSERT_TRUE(r.FixedText(4, text));
  EXPECT_EQ(text, "AB");
  ASSERT_TRUE(r.FixedText(3, text));
  EXPECT_EQ(text, "DEF");
}

// CountedText reads a four-byte little-endian length and then that many bytes; the length is
// checked against maxLength and against the bytes left before any text is taken.
TEST(ByteReader, CountedTextChecksItsLengthBeforeTakingIt) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    size_t maxLength;
    bool ok;
    std::string text;
    // Expected reader position after the read; 0 on every failing case.
    size_t position;  // after the read
  };
  // "fits" reads length 3 then "abc", ending at 4 + 3 = 7 with 'z' left; "over the limit" fails
  // although the bytes are there; "huge length" passes the limit of SIZE_MAX but 0xFFFFFFFF far
  // exceeds the one byte left; "no length" cannot even read its four-byte prefix.
  const Case cases[] = {
      {"fits", {3, 0, 0, 0, 'a', 'b', 'c', 'z'}, 10, true, "abc", 7},
      {"empty", {0, 0, 0, 0}, 0, true, "", 4},
      {"at the limit", {2, 0, 0, 0, 'a', 'b'}, 2, true, "ab", 6},
      {"over the limit", {3, 0, 0, 0, 'a', 'b', 'c'}, 2, false, "", 0},
      {"past the end", {4, 0, 0, 0, 'a', 'b', 'c'}, 10, false, "", 0},
      {"huge length", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, std::numeric_limits<size_t>::max(), false, "", 0},
      {"no length", {3, 0, 0}, 10, false, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ByteReader r(c.bytes);
    // The "old" seed shows that a failed read clears the text instead of leaving the previous
    // value.
    std::string text = "old";
    EXPECT_EQ(r.CountedText(text, c.maxLength), c.ok);
    EXPECT_EQ(text, c.text);
    // Failing cases expect position 0, so even the four length bytes already read are not counted
    // as consumed.
    EXPECT_EQ(r.Position(), c.position);
    EXPECT_EQ(r.Failed(), !c.ok);
  }
}

// ReadI32At returns the little-endian int32 at an offset, or 0 when four bytes are not all there:
// at offset 1 the bytes 78 56 34 12 give 0x12345678, at offset 3 the read would need index 6 of a
// six-byte vector.
TEST(ByteReader, ValueAtAnOffsetIsZeroUnlessFourBytesAreThere) {
  const std::vector<uint8_t> bytes = {0xAA, 0x78, 0x56, 0x34, 0x12, 0xFE};
  struct Case {
    size_t offset;
    int32_t expected;
  };
  // SIZE_MAX - 1 and SIZE_MAX make offset + 4 wrap to a small number, so a bounds check written as
  // offset + 4 <= size would pass here; the expected 0 requires the overflow to be caught.
  const Case cases[] = {{1, 0x12345678},
                        {2, static_cast<int32_t>(0xFE123456u)},
                        {3, 0},
                        {6, 0},
                        {7, 0},
                        {std::numeric_limits<size_t>::max() - 1, 0},  // offset + 4 wraps around
                        {std::numeric_limits<size_t>::max(), 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(ReadI32At(bytes, c.offset), c.expected) << c.offset;
  }
}

// Expected bytes in order: 01; 02 03; 04 05 06 07; FE FF FF FF for -2 in two's complement; the
// eight bytes of 1.5; two zero bytes; 'h' 'i'; 09, which is 24 bytes in all.
TEST(ByteWriter, WritesLittleEndianValues) {
  ByteWriter w;
  w.U8(0x01);
  w.U16(0x0302);
  w.U32(0x07060504u);
  w.I32(-2);
  w.F64(1.5);
  w.Zeros(2);
  w.Bytes(std::string_view("hi"));
  const std::vector<uint8_t> raw = {0x09};
  w.Bytes(raw);
  const std::vector<uint8_t> expected = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xFE, 0xFF, 0xFF,
                                         0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F, 0x00,
                                         0x00, 'h',  'i',  0x09};
  EXPECT_EQ(w.Data(), expected);
  EXPECT_EQ(w.Size(), expected.size());
  EXPECT_FALSE(w.Failed());
  // Reading the first five values back with ByteReader shows that the writer and reader use the
  // same layout.
  ByteReader r(w.Data());
  uint8_t a = 0;
  uint16_t b = 0;
  uint32_t c = 0;
  int32_t d = 0;
  double e = 0;
  EXPECT_TRUE(r.U8(a) && r.U16(b) && r.U32(c) && r.I32(d) && r.F64(e));
  EXPECT_EQ(d, -2);
  EXPECT_EQ(e, 1.5);
}

// FixedText("ABCDEF", 4) keeps only ABCD, FixedText("AB", 4) pads with two zero bytes, and
// CountedText writes 3 as a four-byte length before "xyz".
TEST(ByteWriter, FixedAndCountedTexts) {
  ByteWriter w;
  w.FixedText("ABCDEF", 4);
  w.FixedText("AB", 4);
  EXPECT_TRUE(w.CountedText("xyz", 3));
  const std::vector<uint8_t> expected = {'A', 'B', 'C', 'D', 'A', 'B', 0, 0, 3, 0, 0, 0, 'x', 'y', 'z'};
  EXPECT_EQ(w.Data(), expected);
  EXPECT_FALSE(w.Failed());
  // Longer than the limit: nothing written, the writer failed.
  EXPECT_FALSE(w.CountedText("wxyz", 3));
  EXPECT_EQ(w.Data(), expected);
  EXPECT_TRUE(w.Failed());
}

// PatchU32 may overwrite only bytes already written: in six bytes, offsets 0 and 2 fit (2 + 4 =
// 6), offset 3 would reach a seventh byte, and SIZE_MAX - 1 makes offset + 4 wrap around.
TEST(ByteWriter, PatchesOnlyBytesAlreadyWritten) {
  struct Case {
    size_t offset;
    bool ok;
  };
  const Case cases[] = {{0, true}, {2, true}, {3, false}, {6, false}, {7, false},
                        {std::numeric_limits<size_t>::max() - 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    ByteWriter w;
    w.Zeros(6);
    EXPECT_EQ(w.PatchU32(c.offset, 0x44332211u), c.ok);
    EXPECT_EQ(w.Failed(), !c.ok);
    // The size stays 6 in every case, so a patch never appends, not even when it fails.
    EXPECT_EQ(w.Size(), 6u);
    std::vector<uint8_t> expected(6, 0);
    if (c.ok) {
      // 0x44332211 written low byte first is 11 22 33 44, which is 0x11 * (i + 1) for i from 0 to
      // 3.
      for (size_t i = 0; i < 4; ++i) expected[c.offset + i] = static_cast<uint8_t>(0x11 * (i + 1));
    }
    EXPECT_EQ(w.Data(), expected);
  }
  // WriteI32At on a plain vector follows the same bounds rule: -1 at offset 2 fills bytes 2 to 5
  // with FF.
  std::vector<uint8_t> block(6, 0);
  EXPECT_TRUE(WriteI32At(block, 2, -1));
  EXPECT_EQ(block, (std::vector<uint8_t>{0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_FALSE(WriteI32At(block, 3, 5));
  EXPECT_FALSE(WriteI32At(block, std::numeric_limits<size_t>::max() - 1, 5));
  // The two refused writes leave the block exactly as the successful one left it.
  EXPECT_EQ(block, (std::vector<uint8_t>{0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// A writer built from existing bytes appends after them, so 0x0A09 becomes 09 0A behind 7 8, and
// Take hands back the whole buffer.
TEST(ByteWriter, GoesOnFromAGivenStart) {
  ByteWriter w(std::vector<uint8_t>{7, 8});
  w.U16(0x0A09);
  EXPECT_EQ(w.Take(), (std::vector<uint8_t>{7, 8, 9, 10}));
}

}  // namespace
}  // namespace tolmar
