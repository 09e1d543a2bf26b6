/*
 * Loads a zlib shared library at run time and hands out its entry points. Load opens the file and
 * looks up the symbols. Bindings keeps one LibraryBindings object made on first use. ZlibLibrary
 * takes the path from TOLMAR_ZLIB_LIBRARY or the default name, and answers null unless the binding
 * is usable.
 */
#include "ZlibLibrary.h"

#include <dlfcn.h>

#include "LibraryBindings.h"

namespace tolmar {
namespace {

struct Binding {
  void* handle = nullptr;
  ZlibFunctions functions;
  bool available = false;
};

std::unique_ptr<Binding> Load(const std::string& fileName) {
  auto binding = std::make_unique<Binding>();
  binding->handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (binding->handle) {
    auto& f = binding->functions;
    f.compress2 = reinterpret_cast<ZlibFunctions::Compress2>(dlsym(binding->handle, "compress2"));
    f.uncompress =
        reinterpret_cast<ZlibFunctions::Uncompress>(dlsym(binding->handle, "uncompress"));
    f.uncompress2 =
        reinterpret_cast<ZlibFunctions::Uncompress2>(dlsym(binding->handle, "uncompress2"));
    // uncompress2 is not required here, so callers must check it for null themselves.
    binding->available = f.compress2 && f.uncompress;
  }
  return binding;
}

LibraryBindings<Binding>& Bindings() {
  // Allocated and never deleted, so it is not destroyed at program exit.
  static auto* bindings = new LibraryBindings<Binding>(&Load);
  return *bindings;
}

}  // namespace

const ZlibFunctions* ZlibLibrary() {
  const Binding* binding = Bindings().Current(
      [] { return PathFromEnvironment("TOLMAR_ZLIB_LIBRARY", kZlibLibraryName); });
  return binding && binding->available ? &binding->functions : nullptr;
}

void RebindZlibLibraryForTesting(const std::string& fileName) { Bindings().Rebind(fileName); }

}  // namespace tolmar
