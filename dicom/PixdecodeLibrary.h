#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tolmar {

// The decoder plug-in for RLE Lossless, JPEG-LS and JPEG 2000 pixel data (components/
// Pixdecode), bound at run time by its export names the first time such a frame is decoded:
// it brings DCMTK's dcmdata and dcmjpls and OpenJPEG along, which no other file needs. It
// lives in the program folder as "libPixdecode.so" (TOLMAR_PIXDECODE_LIBRARY names another
// file); missing, or answering another interface version than 1, every such frame fails
// with a message that says so, and every other file still reads.
struct PixdecodeFunctions {
  // Mirrors PixdecodeFrame of components/Pixdecode/Pixdecode.h.
  struct Frame {
    int kind;  // 1 RLE, 2 JPEG-LS, 3 JPEG 2000
    int rows;
    int columns;
    int samples;
    int bitsAllocated;
    int bitsStored;
    int pixelRepresentation;
  };
  using GetVersion = int (*)();
  using DecodeFrame = int (*)(const Frame* frame, const uint8_t* data, size_t size,
                              uint8_t* output, size_t outputSize, char* message,
                              size_t messageSize);
  int version = 0;
  DecodeFrame decodeFrame = nullptr;
};

constexpr const char* kPixdecodeLibraryName = "libPixdecode.so";
constexpr int kPixdecodeInterfaceVersion = 1;

// Loads the plug-in once per process (thread-safe); null when it is unavailable, and then
// `why` (when given) says what is missing.
const PixdecodeFunctions* PixdecodeLibrary(std::string* why = nullptr);

// Tests only, with no other thread using the binding: binds the plug-in at this path (a path
// that does not exist simulates a workstation without it).
void RebindPixdecodeLibraryForTesting(const std::string& path);

}  // namespace tolmar
