/*
 * Encodes DIB bitmaps as baseline JPEG through libjpeg. BitmapToRgb turns 8-bit palette pixels or
 * 24-bit blue-green-red pixels into packed red-green-blue rows. EncodeRgbJpeg checks that the
 * sizes agree and calls Compress, which has libjpeg write into a memory buffer. A fatal libjpeg
 * error longjmps back into Compress, which copies the formatted message out so that it can be
 * returned as the reason.
 */
#include "viewer/export/JpegEncoder.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE declared first
#include <cstdlib>
#include <cstring>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "image/DibBitmap.h"

namespace tolmar::viewer {
namespace {

// libjpeg reports fatal errors by calling error_exit, which must not return.
struct ErrorManager {
  // This must stay the first member: ErrorExit casts libjpeg's error pointer back to ErrorManager.
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// The message is formatted before the jump, because after it only the copy in ErrorManager
// remains.
void ErrorExit(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  info->err->format_message(info, errors->message);
  std::longjmp(errors->jump, 1);
}
// Replaces libjpeg's default, which prints warnings to stderr.
void SilentMessage(j_common_ptr) {}

// Only plain values live in this frame: a longjmp out of libjpeg skips no
// destructor. The output buffer is libjpeg's, freed here in both cases.
bool Compress(const uint8_t* rgb, int width, int height, int quality, unsigned char** out,
              unsigned long* outSize, char* message) {
  jpeg_compress_struct info;
  ErrorManager errors;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = ErrorExit;
  errors.base.output_message = SilentMessage;
  errors.message[0] = '\0';
  // setjmp returns non-zero only when ErrorExit jumps back. The compressor is then destroyed and
  // the message copied, both of whose objects are still in this frame.
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&info);
    std::memcpy(message, errors.message, JMSG_LENGTH_MAX);
    return false;
  }
  jpeg_create_compress(&info);
  // libjpeg allocates the output buffer and reports its address and size through out and outSize.
  jpeg_mem_dest(&info, out, outSize);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // jpeg_set_defaults reads in_color_space, so the colour space must be set before this call.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  info.dct_method = JDCT_ISLOW;
  jpeg_start_compress(&info, TRUE);
  // The rows are packed with no padding, so row n starts at n × width × 3 bytes.
  const size_t stride = static_cast<size_t>(width) * 3;
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb + info.next_scanline * stride);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

std::vector<uint8_t> BitmapToRgb(const DibBitmap& bitmap, const QRect& area) {
  // The area is clipped to the bitmap first; anything outside yields an empty vector.
  const QRect part = area & QRect(0, 0, bitmap.Width(), bitmap.Height());
  if (part.isEmpty()) return {};
  const int width = part.width();
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * part.height() * 3);
  uint8_t* target = rgb.data();
  if (bitmap.BitsPerPixel() == 8) {
    // One lookup per pixel into a packed table of the palette.
    std::array<uint8_t, 256 * 3> table{};
    for (int i = 0; i < 256; ++i) {
      const auto& entry = bitmap.Palette()[static_cast<size_t>(i)];
      table[static_cast<size_t>(3 * i)] = entry.red;
      table[static_cast<size_t>(3 * i + 1)] = entry.green;
      table[static_cast<size_t>(3 * i + 2)] = entry.blue;
    }
    // QRect's bottom is inclusive (top + height − 1), hence the <=.
    for (int y = part.top(); y <= part.bottom(); ++y) {
      const uint8_t* source = bitmap.Row(y) + part.left();
      for (int x = 0; x < width; ++x, target += 3)
        std::memcpy(target, &table[static_cast<size_t>(source[x]) * 3], 3);
    }
    return rgb;
  }
  if (bitmap.BitsPerPixel() != 24) return {};
  for (int y = part.top(); y <= part.bottom(); ++y) {
    const uint8_t* source = bitmap.Row(y) + 3 * part.left();
    for (int x = 0; x < width; ++x, target += 3, source += 3) {
      // DIB 24-bit pixels are stored blue, green, red, so the bytes are reversed.
      target[0] = source[2];
      target[1] = source[1];
      target[2] = source[0];
    }
  }
  return rgb;
}

std::vector<uint8_t> EncodeRgbJpeg(const std::vector<uint8_t>& rgb, int width, int height,
                                   int quality, std::string* reason) {
  // The buffer must hold exactly width × height × 3 bytes; a 100×50 picture needs 15000. An empty
  // vector from BitmapToRgb therefore fails here.
  if (width < 1 || height < 1 || rgb.size() != static_cast<size_t>(width) * height * 3) {
    if (reason) *reason = "nothing to encode";
    return {};
  }
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  char message[JMSG_LENGTH_MAX] = {};
  const bool ok =
      Compress(rgb.data(), width, height, std::clamp(quality, 1, 100), &buffer, &size, message);
  std::vector<uint8_t> out;
  if (ok && buffer) out.assign(buffer, buffer + size);
  // The buffer comes from libjpeg's memory destination and is freed in both cases; free on null is
  // harmless.
  std::free(buffer);
  if (!ok && reason) *reason = std::string("JPEG encoder: ") + message;
  return out;
}

std::vector<uint8_t> EncodeJpeg(const DibBitmap& bitmap, const QRect& area, int quality,
                                std::string* reason) {
  // Other depths are rejected here, so the reason names the depth instead of ending as "nothing to
  // encode".
  if (bitmap.BitsPerPixel() != 8 && bitmap.BitsPerPixel() != 24) {
    if (reason)
      *reason = "bitmaps of " + std::to_string(bitmap.BitsPerPixel()) +
                " bits per pixel cannot be written as JPEG";
    return {};
  }
  // The area is clipped here as well, so the width and height passed on match the size of the RGB
  // vector.
  const QRect part = area & QRect(0, 0, bitmap.Width(), bitmap.Height());
  return EncodeRgbJpeg(BitmapToRgb(bitmap, part), part.width(), part.height(), quality, reason);
}

}  // namespace tolmar::viewer
