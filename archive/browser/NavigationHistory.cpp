#include "archive/browser/NavigationHistory.h"

namespace tolmar::archive {

void NavigationHistory::Push(uint64_t serial) {
  if (m_index + 1 >= kCapacity) {
    // Full: the oldest entry drops out and every other moves down by one, so
    // the new entry lands in the last place and never past it.
    for (int i = 1; i < kCapacity; ++i)
      m_entries[static_cast<std::size_t>(i - 1)] = m_entries[static_cast<std::size_t>(i)];
    m_index = kCapacity - 2;
  }
  ++m_index;
  m_entries[static_cast<std::size_t>(m_index)] = serial;
  m_count = m_index + 1;
}

void NavigationHistory::Clear() {
  m_entries.fill(0);
  m_index = -1;
  m_count = 0;
}

uint64_t NavigationHistory::Back() {
  if (!CanGoBack()) return 0;
  --m_index;
  return m_entries[static_cast<std::size_t>(m_index)];
}

uint64_t NavigationHistory::Forward() {
  if (!CanGoForward()) return 0;
  ++m_index;
  return m_entries[static_cast<std::size_t>(m_index)];
}

}  // namespace tolmar::archive
