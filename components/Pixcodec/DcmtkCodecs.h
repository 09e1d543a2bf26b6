#pragma once

// The exports of the companion library "libPixcodecDcmtk.so": DCMTK's IJG-derived
// codecs, kept out of libPixcodec.so because DCMTK's imaging libraries (and with
// them libxml2 and ICU) cost several milliseconds to load, and only 12-bit DCT JPEG
// and unusual lossless streams need them. libPixcodec.so opens the companion on first
// need (see DcmtkJpeg.h); every other frame never loads it.
#include <cstddef>
#include <cstdint>

#define PIXCODEC_DCMTK_EXPORT extern "C" __attribute__((visibility("default")))

// As pixcodec::DecodeWithDcmtk; 1 on success, 0 on failure.
PIXCODEC_DCMTK_EXPORT int PixcodecDcmtkDecode(const uint8_t* data, size_t size, int precision,
                                              int width, int height, int components,
                                              int bytesPerSample, uint8_t* output,
                                              size_t outputSize);
// As pixcodec::EncodeDcmtkJpeg12; on success (1) `*compressed` holds `*length` bytes
// to be released with PixcodecDcmtkFree.
PIXCODEC_DCMTK_EXPORT int PixcodecDcmtkEncode12(const uint8_t* input, int width, int height,
                                                int quality, uint8_t** compressed,
                                                size_t* length);
PIXCODEC_DCMTK_EXPORT void PixcodecDcmtkFree(uint8_t* compressed);
