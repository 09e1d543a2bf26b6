/*
 * Implements OutputWindows by passing each call unchanged to a suite::WindowMessenger that it
 * owns. MakeBusOutputWindows hands one out on the heap.
 */
#include "viewer/export/OutputWindows.h"

#include "suite/WindowMessenger.h"

namespace tolmar::viewer {
namespace {

class BusOutputWindows : public OutputWindows {
 public:
  bool Find(const QString& title) const override { return m_messenger.Find(title); }
  bool SendCommand(const QString& title, int command) const override {
    return m_messenger.SendCommand(title, command);
  }
  bool PlaceBehind(const QString& title, const QString& callerTitle) const override {
    return m_messenger.PlaceBehind(title, callerTitle);
  }

 private:
  suite::WindowMessenger m_messenger;
};

}  // namespace

std::unique_ptr<OutputWindows> MakeBusOutputWindows() {
  return std::make_unique<BusOutputWindows>();
}

}  // namespace tolmar::viewer
