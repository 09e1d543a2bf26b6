/*
 * Counts free slots under a mutex. Take blocks on the condition variable until the count is above
 * zero or a stop is requested, and each Give wakes one waiter.
 */
#include "reporter/dictation/BufferSlots.h"

namespace tolmar::reporter {

bool BufferSlots::Take(std::stop_token stop) {
  std::unique_lock lock(m_mutex);
  if (!m_changed.wait(lock, stop, [this] { return m_free > 0; })) return false;
  --m_free;
  return true;
}

void BufferSlots::Give() {
  {
    std::lock_guard lock(m_mutex);
    if (m_free < m_capacity) ++m_free;
  }
  m_changed.notify_one();
}

int BufferSlots::Free() const {
  std::lock_guard lock(m_mutex);
  return m_free;
}

}  // namespace tolmar::reporter
