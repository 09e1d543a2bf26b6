/*
 * Binds the decoder plug-in at run time, once per process through LibraryBindings, and keeps a
 * message that says why it is unavailable. Load opens the library named by
 * TOLMAR_PIXDECODE_LIBRARY or found in the program folder. It requires both exports and the
 * interface version kPixdecodeInterfaceVersion; otherwise it closes the library and stores the
 * reason. PixdecodeLibrary answers the function table, or hands that reason to the caller.
 */
#include "PixdecodeLibrary.h"

#include <dlfcn.h>

#include "LibraryBindings.h"
#include "PixcodecLibrary.h"

namespace tolmar {
namespace {

struct Binding {
  void* handle = nullptr;
  PixdecodeFunctions functions;
  bool available = false;
  std::string why;
};

std::unique_ptr<Binding> Load(const std::string& path) {
  auto binding = std::make_unique<Binding>();
  binding->handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!binding->handle) {
    // When the loader reports a reason, dlerror's text is appended in parentheses after the file
    // name.
    const char* reason = dlerror();
    binding->why = "the decoder plug-in " + path + " cannot be loaded" +
                   (reason ? std::string(" (") + reason + ")" : std::string());
  } else {
    auto version = reinterpret_cast<PixdecodeFunctions::GetVersion>(
        dlsym(binding->handle, "PixdecodeGetVersion"));
    auto decode = reinterpret_cast<PixdecodeFunctions::DecodeFrame>(
        dlsym(binding->handle, "PixdecodeDecodeFrame"));
    // A missing version export counts as 0, which never equals the interface version, so such a
    // library is refused together with one that lacks the decode export.
    const int v = version ? version() : 0;
    if (!decode || v != kPixdecodeInterfaceVersion) {
      binding->why = "the decoder plug-in " + path + " is not of interface version " +
                     std::to_string(kPixdecodeInterfaceVersion);
      dlclose(binding->handle);
      binding->handle = nullptr;
    } else {
      binding->functions.version = v;
      binding->functions.decodeFrame = decode;
      binding->available = true;
    }
  }
  return binding;
}

LibraryBindings<Binding>& Bindings() {
  static auto* bindings = new LibraryBindings<Binding>(&Load);
  return *bindings;
}

}  // namespace

const PixdecodeFunctions* PixdecodeLibrary(std::string* why) {
  const Binding* binding = Bindings().Current([] {
    return PathFromEnvironment("TOLMAR_PIXDECODE_LIBRARY", ProgramFolder() + kPixdecodeLibraryName);
  });
  if (binding && binding->available) return &binding->functions;
  // When the plug-in is unavailable, the stored reason is passed on; a null binding gets a generic
  // message instead.
  if (why) *why = binding ? binding->why : std::string("the decoder plug-in is not loaded");
  return nullptr;
}

void RebindPixdecodeLibraryForTesting(const std::string& path) { Bindings().Rebind(path); }

}  // namespace tolmar
