#pragma once

#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace tolmar::reporter {

// The live player's counting semaphore: it bounds the buffers of a played
// file that wait for the output device. A slot is given back only by the
// buffer that took it, and never beyond the number there are.
class BufferSlots {
 public:
  explicit BufferSlots(int count) : m_capacity(count), m_free(count) {}

  // Waits for a free slot; false when `stop` was requested first.
  bool Take(std::stop_token stop);
  void Give();
  int Free() const;
  int Capacity() const { return m_capacity; }

 private:
  const int m_capacity;
  mutable std::mutex m_mutex;
  std::condition_variable_any m_changed;
  int m_free;
};

}  // namespace tolmar::reporter
