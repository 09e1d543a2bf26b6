#pragma once

#include <QRect>
#include <cstdint>
#include <string>
#include <vector>

namespace tolmar {
class DibBitmap;
}

namespace tolmar::viewer {

// The picture of a bitmap as red-green-blue rows, top row first: an 8-bit
// value goes through the bitmap's palette (so inverted and pseudo-colour
// pictures come out as shown), 24-bit pixels turn from blue-green-red order.
// `area` (rows from the top) is cut to the bitmap; an empty result gives
// an empty vector.
std::vector<uint8_t> BitmapToRgb(const DibBitmap& bitmap, const QRect& area);

// A baseline colour JPEG of `area` of the bitmap at `quality` (1..100).
// Empty with the reason when the bitmap cannot be encoded.
std::vector<uint8_t> EncodeJpeg(const DibBitmap& bitmap, const QRect& area, int quality,
                                std::string* reason = nullptr);
// The same from red-green-blue rows already made (clips encode many frames).
std::vector<uint8_t> EncodeRgbJpeg(const std::vector<uint8_t>& rgb, int width, int height,
                                   int quality, std::string* reason = nullptr);

}  // namespace tolmar::viewer
