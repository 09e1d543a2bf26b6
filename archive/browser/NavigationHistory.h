#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tolmar::archive {

// The last ten tree selections, by node serial number (a serial of a node
// that has gone since is simply not found again). Back and Forward move
// through them without recording.
class NavigationHistory {
 public:
  static constexpr int kCapacity = 10;

  // Records a selection: when full, the oldest entry drops out and the others
  // move down; entries after the current one are forgotten.
  void Push(uint64_t serial);
  void Clear();

  bool CanGoBack() const { return m_index > 0; }
  bool CanGoForward() const { return m_index >= 0 && m_index + 1 < m_count; }
  // The entry made current, or 0 when there is none to go to.
  uint64_t Back();
  uint64_t Forward();

  int Index() const { return m_index; }
  int Count() const { return m_count; }
  uint64_t Entry(int i) const {
    return i >= 0 && i < m_count ? m_entries[static_cast<std::size_t>(i)] : 0;
  }
  uint64_t Current() const { return Entry(m_index); }

  // Selections made while recording is off (Back, Forward, refresh) are not pushed.
  bool recording = true;

 private:
  std::array<uint64_t, kCapacity> m_entries{};
  int m_index = -1;
  int m_count = 0;
};

}  // namespace tolmar::archive
