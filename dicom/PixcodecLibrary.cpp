/*
 * Binds the JPEG codec library at run time and exposes its entry points as a PixcodecFunctions
 * table. PixcodecLibrary opens it once per process through LibraryBindings, from the path in
 * TOLMAR_PIXCODEC_LIBRARY or else from beside the running program. It answers null when the
 * library cannot be opened or reports a version other than 1 or 2. Tests can swap the library with
 * RebindPixcodecLibraryForTesting.
 */
#include "PixcodecLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

#include "LibraryBindings.h"

namespace tolmar {
namespace {

struct Binding {
  void* handle = nullptr;
  PixcodecFunctions functions;
  bool available = false;
};

template <typename T>
T Lookup(void* handle, const char* name) {
  return reinterpret_cast<T>(dlsym(handle, name));
}

void Bind(Binding& binding, const std::string& path) {
  binding.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!binding.handle) return;
  auto& f = binding.functions;
  auto getVersion = Lookup<PixcodecFunctions::GetVersion>(binding.handle, "DCMGetVersion");
  // A library without the version export counts as version 1. Any version other than 1 or 2 closes
  // the library and leaves the binding unavailable.
  f.version = getVersion ? getVersion() : 1;
  if (f.version != 1 && f.version != 2) {
    dlclose(binding.handle);
    binding.handle = nullptr;
    f = PixcodecFunctions{};
    return;
  }
  // The same export has a different signature in each version, so the raw symbol is cast to the
  // one type that matches.
  void* compress = dlsym(binding.handle, "DCMCompress");
  if (f.version == 1)
    f.compressV1 = reinterpret_cast<PixcodecFunctions::CompressV1>(compress);
  else
    f.compressV2 = reinterpret_cast<PixcodecFunctions::CompressV2>(compress);
  f.getCompressed =
      Lookup<PixcodecFunctions::GetCompressed>(binding.handle, "GetDCMCompressPixelData");
  f.decompress = Lookup<PixcodecFunctions::Decompress>(binding.handle, "DCMDecompress");
  binding.available = true;
}

std::unique_ptr<Binding> Load(const std::string& path) {
  auto binding = std::make_unique<Binding>();
  Bind(*binding, path);
  return binding;
}

LibraryBindings<Binding>& Bindings() {
  // Allocated once and never deleted, so the bindings are not destroyed at process exit.
  static auto* bindings = new LibraryBindings<Binding>(&Load);
  return *bindings;
}

}  // namespace

std::string ProgramFolder() {
  std::vector<char> buffer(4096);
  // Reads the link to the running executable, leaving one byte of the buffer unused. A failure
  // falls back to "./". Example: /opt/app/bin/viewer gives /opt/app/bin/, with the trailing slash
  // that the library name is appended to.
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return "./";
  std::string path(buffer.data(), static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

const PixcodecFunctions* PixcodecLibrary() {
  const Binding* binding = Bindings().Current([] {
    return PathFromEnvironment("TOLMAR_PIXCODEC_LIBRARY", ProgramFolder() + kPixcodecLibraryName);
  });
  return binding && binding->available ? &binding->functions : nullptr;
}

void RebindPixcodecLibraryForTesting(const std::string& path) { Bindings().Rebind(path); }

}  // namespace tolmar
