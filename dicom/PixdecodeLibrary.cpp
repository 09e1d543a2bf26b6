#include "PixdecodeLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "PixcodecLibrary.h"

namespace tolmar {
namespace {

struct Binding {
  void* handle = nullptr;
  PixdecodeFunctions functions;
  bool available = false;
  std::string why;
};

std::once_flag g_loadOnce;
std::atomic<const Binding*> g_current{nullptr};
// Bindings stay alive until the process ends: a caller may still hold their functions.
std::mutex g_keepMutex;
std::vector<std::unique_ptr<Binding>>& KeptBindings() {
  static std::vector<std::unique_ptr<Binding>> kept;
  return kept;
}

const Binding* Load(const std::string& path) {
  auto binding = std::make_unique<Binding>();
  binding->handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!binding->handle) {
    const char* reason = dlerror();
    binding->why = "the decoder plug-in " + path + " cannot be loaded" +
                   (reason ? std::string(" (") + reason + ")" : std::string());
  } else {
    auto version = reinterpret_cast<PixdecodeFunctions::GetVersion>(
        dlsym(binding->handle, "PixdecodeGetVersion"));
    auto decode = reinterpret_cast<PixdecodeFunctions::DecodeFrame>(
        dlsym(binding->handle, "PixdecodeDecodeFrame"));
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
  const Binding* result = binding.get();
  std::lock_guard lock(g_keepMutex);
  KeptBindings().push_back(std::move(binding));
  return result;
}

}  // namespace

const PixdecodeFunctions* PixdecodeLibrary(std::string* why) {
  std::call_once(g_loadOnce, [] {
    const char* overridePath = std::getenv("TOLMAR_PIXDECODE_LIBRARY");
    g_current.store(Load(overridePath && *overridePath ? std::string(overridePath)
                                                       : ProgramFolder() + kPixdecodeLibraryName));
  });
  const Binding* binding = g_current.load();
  if (binding && binding->available) return &binding->functions;
  if (why) *why = binding ? binding->why : std::string("the decoder plug-in is not loaded");
  return nullptr;
}

void RebindPixdecodeLibraryForTesting(const std::string& path) {
  std::call_once(g_loadOnce, [] {});
  g_current.store(Load(path));
}

}  // namespace tolmar
