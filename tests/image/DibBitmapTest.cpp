// The bitmap type the suite exchanges: header layout, palette, bottom-up rows,
// and parsing packed bitmaps without reading past them.
#include <gtest/gtest.h>

#include <QImage>

#include "dicom/ByteReader.h"
#include "dicom/ByteWriter.h"
#include "image/DibBitmap.h"

namespace tolmar {
namespace {

// Reads a little-endian 32-bit value at the given byte offset. The top byte is widened to uint32_t
// before the shift by 24, so a byte of 128 or more does not shift into the sign bit of int.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

TEST(DibBitmap, PackedGreyBitmapHasTheHeaderPaletteAndPaddedRows) {
  // A 5-pixel 8-bit row is padded to the next multiple of 4 bytes, so the stride is 8.
  auto dib = DibBitmap::Create(5, 3, 8);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(dib->Stride(), 8);
  dib->Row(0)[0] = 42;  // top row is stored last
  const auto packed = dib->ToPackedDib();
  // 40 header bytes, 256 palette entries of 4 bytes, and 3 rows of 8 bytes.
  ASSERT_EQ(packed.size(), 40u + 1024u + 24u);
  EXPECT_EQ(U32(packed, 0), 40u);
  EXPECT_EQ(U32(packed, 4), 5u);
  EXPECT_EQ(U32(packed, 8), 3u);
  EXPECT_EQ(packed[12] | (packed[13] << 8), 1);
  EXPECT_EQ(packed[14] | (packed[15] << 8), 8);
  EXPECT_EQ(U32(packed, 16), 0u);
  EXPECT_EQ(U32(packed, 24), 100u);
  EXPECT_EQ(U32(packed, 28), 100u);
  EXPECT_EQ(U32(packed, 32), 256u);
  EXPECT_EQ(packed[40 + 4 * 200], 200) << "grey ramp palette";
  // Row 0 is the top row and is stored last: 2 rows of 8 bytes come before it, hence 40 + 1024 +
  // 16.
  EXPECT_EQ(packed[40 + 1024 + 16], 42);
}

TEST(DibBitmap, BmpFileAndPackedFormRoundTrip) {
  // Three 24-bit pixels take 9 bytes, padded to a stride of 12.
  auto dib = DibBitmap::Create(3, 2, 24);
  dib->Row(1)[0] = 9;
  dib->Row(0)[8] = 7;
  const auto file = dib->ToBmpFile();
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(U32(file, 2), file.size());
  // Pixels start at 54, the 14-byte file header plus the 40-byte info header, with no palette for
  // 24 bits.
  EXPECT_EQ(U32(file, 10), 54u);
  const auto packed = dib->ToPackedDib();
  auto back = DibBitmap::FromPackedDib(packed);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Width(), 3);
  EXPECT_EQ(back->Stride(), 12);
  EXPECT_EQ(back->Row(1)[0], 9);
  EXPECT_EQ(back->Row(0)[8], 7);
}

TEST(DibBitmap, ShortOrForeignPackedBitmapsAreRefused) {
  auto dib = DibBitmap::Create(4, 4, 8);
  const auto packed = dib->ToPackedDib();
  // The cuts fall inside the header, at its end, inside the palette, and one byte short of the
  // last row. Each must be refused with a reason.
  for (size_t cut : {size_t{10}, size_t{40}, size_t{500}, packed.size() - 1}) {
    std::string reason;
    EXPECT_EQ(DibBitmap::FromPackedDib(std::span(packed.data(), cut), &reason), nullptr) << cut;
    EXPECT_FALSE(reason.empty());
  }
  auto huge = packed;
  huge[4] = 0xFF;
  huge[5] = 0xFF;
  // Bytes 4 to 6 are the low three bytes of the width field.
  huge[6] = 0xFF;  // width far beyond the limit
  EXPECT_EQ(DibBitmap::FromPackedDib(huge), nullptr);
  auto compressed = packed;
  // Byte 16 is the compression field; any nonzero value is refused.
  compressed[16] = 1;
  EXPECT_EQ(DibBitmap::FromPackedDib(compressed), nullptr);
  EXPECT_EQ(DibBitmap::Create(0, 4, 8), nullptr);
  EXPECT_EQ(DibBitmap::Create(4, 4, 16), nullptr);
}

TEST(DibBitmap, ConvertsToATopDownQImage) {
  auto grey = DibBitmap::Create(2, 2, 8);
  grey->Row(0)[1] = 200;
  // Passing true gives a reversed grey ramp: index 200 becomes red 255 - 200 = 55.
  grey->SetGreyPalette(true);
  const QImage image = grey->ToQImage();
  EXPECT_EQ(image.format(), QImage::Format_Indexed8);
  EXPECT_EQ(image.pixelIndex(1, 0), 200);
  EXPECT_EQ(qRed(image.pixel(1, 0)), 55);
  auto colour = DibBitmap::Create(1, 2, 24);
  // 24-bit pixels are stored blue, green, red, so byte 0 is blue and byte 2 is red.
  colour->Row(1)[0] = 1;  // blue
  colour->Row(1)[2] = 3;  // red
  const QImage rgb = colour->ToQImage();
  EXPECT_EQ(rgb.pixel(0, 1), qRgb(3, 0, 1));
}

TEST(ByteWriter, PatchesOnlyWrittenBytesAndReaderStopsAtTheEnd) {
  ByteWriter w;
  w.U32(1);
  EXPECT_TRUE(w.PatchU32(0, 0xABCDEF01));
  // Patching at offset 2 would need bytes 2 to 5, but only 4 were written; the call fails and
  // marks the writer as failed.
  EXPECT_FALSE(w.PatchU32(2, 5));
  EXPECT_TRUE(w.Failed());
  const auto bytes = w.Take();
  ByteReader r(bytes);
  uint32_t v = 0;
  EXPECT_TRUE(r.U32(v));
  EXPECT_EQ(v, 0xABCDEF01u);
  uint16_t s = 7;
  // Nothing is left to read, so U16 fails and also sets its output to 0 rather than leaving the
  // old 7.
  EXPECT_FALSE(r.U16(s));
  EXPECT_EQ(s, 0);
  EXPECT_TRUE(r.Failed());
  EXPECT_TRUE(r.Take(1).empty());
}

}  // namespace
}  // namespace tolmar
