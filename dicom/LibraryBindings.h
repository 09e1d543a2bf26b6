#pragma once

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tolmar {

// The bindings of a library opened at run time: the library is opened on first
// need, once per process, and tests may open another in its place. Every
// binding made stays alive until the process ends, since a caller may still
// hold functions taken from an earlier one.
template <class Binding>
class LibraryBindings {
 public:
  using Loader = std::unique_ptr<Binding> (*)(const std::string& path);
  explicit LibraryBindings(Loader load) : m_load(load) {}

  // The binding of the library at `path()`, opened on the first call.
  template <class PathFunction>
  const Binding* Current(PathFunction path) {
    std::call_once(m_once, [&] { m_current.store(Keep(m_load(path()))); });
    return m_current.load();
  }

  // Opens the library at `path` in place of the current one.
  void Rebind(const std::string& path) {
    std::call_once(m_once, [] {});
    m_current.store(Keep(m_load(path)));
  }

 private:
  const Binding* Keep(std::unique_ptr<Binding> binding) {
    const Binding* kept = binding.get();
    std::lock_guard lock(m_keepMutex);
    m_kept.push_back(std::move(binding));
    return kept;
  }

  Loader m_load;
  std::once_flag m_once;
  std::atomic<const Binding*> m_current{nullptr};
  std::mutex m_keepMutex;
  std::vector<std::unique_ptr<Binding>> m_kept;
};

// The path in the environment variable `variable` when it is set and not
// empty, else `fallback`.
inline std::string PathFromEnvironment(const char* variable, std::string fallback) {
  const char* value = std::getenv(variable);
  return value && *value ? std::string(value) : std::move(fallback);
}

}  // namespace tolmar
