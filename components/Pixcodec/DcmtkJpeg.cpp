// Binds the DCMTK companion library on first need.
#include "DcmtkJpeg.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace pixcodec {
namespace {

using DecodeFunction = int (*)(const uint8_t*, size_t, int, int, int, int, int, uint8_t*, size_t);
using EncodeFunction = int (*)(const uint8_t*, int, int, int, uint8_t**, size_t*);
using FreeFunction = void (*)(uint8_t*);

// Either all three pointers are set or none: Bound assigns them only when every symbol was found.
struct Companion {
  DecodeFunction decode = nullptr;
  EncodeFunction encode12 = nullptr;
  FreeFunction release = nullptr;
};

// The folder this library was loaded from, with a trailing '/' (empty when unknown:
// dlopen then searches the usual library path).
std::string OwnFolder() {
  Dl_info info{};
  // dladdr on a function of this library gives the library's own path; "lib/libPixcodec.so" yields
  // "lib/".
  if (dladdr(reinterpret_cast<const void*>(&OwnFolder), &info) == 0 || !info.dli_fname) return {};
  const std::string path(info.dli_fname);
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

const Companion& Bound() {
  static std::once_flag once;
  static Companion companion;
  // Only the first caller tries to load the companion. A failed load is not retried, so later
  // calls see null pointers for the rest of the process.
  std::call_once(once, [] {
    // Kept open until the process ends: DCMTK registers process-wide state.
    void* handle = dlopen((OwnFolder() + kDcmtkCompanionName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return;
    Companion bound;
    bound.decode = reinterpret_cast<DecodeFunction>(dlsym(handle, "PixcodecDcmtkDecode"));
    bound.encode12 = reinterpret_cast<EncodeFunction>(dlsym(handle, "PixcodecDcmtkEncode12"));
    bound.release = reinterpret_cast<FreeFunction>(dlsym(handle, "PixcodecDcmtkFree"));
    if (bound.decode && bound.encode12 && bound.release) companion = bound;
  });
  return companion;
}

}  // namespace

bool DecodeWithDcmtk(const uint8_t* data, size_t size, int precision, int width, int height,
                     int components, int bytesPerSample, uint8_t* output, size_t outputSize) {
  const Companion& companion = Bound();
  // A missing companion short-circuits to false before any call.
  return companion.decode && companion.decode(data, size, precision, width, height, components,
                                              bytesPerSample, output, outputSize) == 1;
}

bool EncodeDcmtkJpeg12(const uint8_t* input, int width, int height, int quality,
                       std::vector<uint8_t>& output) {
  const Companion& companion = Bound();
  if (!companion.encode12) return false;
  uint8_t* compressed = nullptr;
  size_t length = 0;
  if (companion.encode12(input, width, height, quality, &compressed, &length) != 1) return false;
  output.assign(compressed, compressed + length);
  // Released through the companion's own free function, since the buffer was allocated inside it.
  companion.release(compressed);
  return true;
}

}  // namespace pixcodec
