#pragma once

#include <cstdint>

namespace tolmar::reporter {

// A PCM sound format, as the wave file's "fmt " chunk holds it.
struct PcmFormat {
  static constexpr uint16_t kPcmTag = 1;

  uint16_t formatTag = kPcmTag;
  uint16_t channels = 1;
  uint32_t samplesPerSecond = 8000;
  uint32_t bytesPerSecond = 16000;
  uint16_t blockAlign = 2;
  uint16_t bitsPerSample = 16;

  bool operator==(const PcmFormat&) const = default;
};

// Dictation is recorded and heard live as 8 kHz 16-bit mono PCM.
inline constexpr PcmFormat kDictationFormat{};

namespace DictationBuffers {
// The recorder keeps 25 buffers of 1000 blocks (2000 bytes, 125 ms) queued.
inline constexpr int kRecordBlocks = 1000;
inline constexpr int kRecordBytes = 2000;
inline constexpr int kQueuedRecordBuffers = 25;
// At most 3 buffers of a played file wait for the output device.
inline constexpr int kLiveSlots = 3;
}  // namespace DictationBuffers

// A played file is read in blocks of bits per sample x block alignment x
// channels x 100 bytes (3200 for the dictation format).
inline int PlaybackBlockBytes(const PcmFormat& format) {
  return format.bitsPerSample * format.blockAlign * format.channels * 100;
}

}  // namespace tolmar::reporter
