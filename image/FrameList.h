#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "FrameMemory.h"

namespace tolmar {

// The stored frames of one image. A background reader may append frames while
// the user-interface thread reads the ones already there: the slots for every
// expected frame are made before the reader starts, so an append never moves
// a frame, and the count grows only once a frame is complete. Everything else
// (clearing, replacing the whole list) happens while no reader runs.
class FrameList {
 public:
  int Count() const { return m_count.load(std::memory_order_acquire); }
  bool Empty() const { return Count() == 0; }
  FrameBuffer& operator[](size_t index) { return m_slots[index]; }
  const FrameBuffer& operator[](size_t index) const { return m_slots[index]; }

  void Clear() {
    m_slots.clear();
    m_count.store(0, std::memory_order_release);
  }
  // Slots for `total` frames in all; frames already there stay.
  void PrepareSlots(size_t total) {
    if (total > m_slots.size()) m_slots.resize(total);
  }
  // Whether an append lands in a prepared slot (a reader may append only then).
  bool HasFreeSlot() const { return static_cast<size_t>(Count()) < m_slots.size(); }
  void Append(FrameBuffer frame) {
    const int count = Count();
    if (static_cast<size_t>(count) < m_slots.size()) {
      m_slots[static_cast<size_t>(count)] = std::move(frame);
    } else {
      m_slots.push_back(std::move(frame));
    }
    m_count.store(count + 1, std::memory_order_release);
  }
  void Assign(std::vector<FrameBuffer> frames) {
    m_slots = std::move(frames);
    m_count.store(static_cast<int>(m_slots.size()), std::memory_order_release);
  }
  // The frames present, for the single-threaded changes.
  std::vector<FrameBuffer> TakeAll() {
    std::vector<FrameBuffer> frames = std::move(m_slots);
    frames.resize(static_cast<size_t>(Count()));
    Clear();
    return frames;
  }

 private:
  std::vector<FrameBuffer> m_slots;
  std::atomic<int> m_count{0};
};

}  // namespace tolmar
