#pragma once

// Pixdecode: the decoders of the standard's other compressed transfer syntaxes (RLE
// Lossless, JPEG-LS, JPEG 2000), kept in a plug-in library of their own because they bring
// DCMTK's dcmdata and dcmjpls and OpenJPEG along. The DICOM library opens
// "libPixdecode.so" from the program folder by these export names the first time a file
// with one of those syntaxes is decoded (dicom/PixdecodeLibrary.h); every other file never
// loads it.
#include <cstddef>
#include <cstdint>

#define PIXDECODE_EXPORT extern "C" __attribute__((visibility("default")))

// The interface version; the DICOM library accepts 1.
constexpr int kPixdecodeVersion = 1;

enum PixdecodeKind : int { kPixdecodeRle = 1, kPixdecodeJpegLs = 2, kPixdecodeJpeg2000 = 3 };

// What the data set says one frame is.
struct PixdecodeFrame {
  int kind;                 // PixdecodeKind
  int rows;                 // (0028,0010)
  int columns;              // (0028,0011)
  int samples;              // (0028,0002): 1 or 3
  int bitsAllocated;        // (0028,0100): 8, 16 or 32
  int bitsStored;           // (0028,0101)
  int pixelRepresentation;  // (0028,0103): 1 signed
};

PIXDECODE_EXPORT int PixdecodeGetVersion();

// Decodes one frame's compressed bytes into `output`, which must hold exactly rows x columns
// x samples x bitsAllocated / 8 bytes: samples interleaved (colour by pixel), each sample in
// bitsAllocated / 8 bytes little endian, signed samples in two's complement. Returns 1 on
// success; 0 on failure with the reason, NUL-terminated, in `message` (at most
// `messageSize` bytes). A stream whose image does not match the frame description fails.
PIXDECODE_EXPORT int PixdecodeDecodeFrame(const PixdecodeFrame* frame, const uint8_t* data,
                                          size_t size, uint8_t* output, size_t outputSize,
                                          char* message, size_t messageSize);
