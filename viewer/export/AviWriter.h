#pragma once

#include <QRect>
#include <cstdint>
#include <string>
#include <vector>

#include "viewer/export/ExportOptions.h"

namespace tolmar {
class DibBitmap;
}

namespace tolmar::viewer {

class ExportFile;

// A RIFF AVI file with one video stream of key frames: uncompressed 24-bit
// bottom-up bitmaps ("00db") or Motion JPEG ("00dc", "MJPG"), with an "idx1"
// index, as common players and ffprobe read it. Frames are written as they
// come; the headers get their counts when the file is finished. Files stay
// below 2 GB (no OpenDML extension).
class AviWriter {
 public:
  static constexpr uint64_t kMaxFileSize = 0x7FFFFFFF;

  AviWriter(ExportFile& file, int width, int height, const AviOptions& options,
            int framePeriodMs = kAviFramePeriodMs);

  // Writes the headers; false when the size is unusable or the file refuses.
  bool Begin();
  // One frame: `area` of the bitmap (rows from the top), which must be the
  // clip's size.
  bool AddFrame(const DibBitmap& bitmap, const QRect& area);
  // The same from red-green-blue rows of the clip's size, top row first.
  bool AddRgbFrame(const std::vector<uint8_t>& rgb);
  // Index and final counts; false when anything failed on the way.
  bool Finish();

  int FrameCount() const { return static_cast<int>(m_index.size()); }
  const std::string& Error() const { return m_error; }

 private:
  bool Fail(std::string reason);
  bool WriteChunk(const char* id, const std::vector<uint8_t>& data);

  ExportFile& m_file;
  int m_width;
  int m_height;
  AviOptions m_options;
  int m_periodMs;
  uint32_t m_largestFrame = 0;
  struct IndexEntry {
    uint32_t offset;  // from the "movi" list type
    uint32_t size;
  };
  std::vector<IndexEntry> m_index;
  bool m_begun = false;
  bool m_failed = false;
  std::string m_error;
  std::vector<uint8_t> m_frame;  // reused between frames
};

}  // namespace tolmar::viewer
