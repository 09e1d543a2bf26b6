#pragma once

#include <QString>
#include <memory>

namespace tolmar::viewer {

// The windows of sibling programs that output goes to (the report writer, the
// film program), found by their titles and sent command numbers; the suite's
// window messaging on the session bus, or a stand-in in tests.
class OutputWindows {
 public:
  virtual ~OutputWindows() = default;
  virtual bool Find(const QString& title) const = 0;
  // Delivers the command and waits until the window has taken it.
  virtual bool SendCommand(const QString& title, int command) const = 0;
  // Restores the window when minimised and puts it directly behind callerTitle's.
  virtual bool PlaceBehind(const QString& title, const QString& callerTitle) const = 0;
};

std::unique_ptr<OutputWindows> MakeBusOutputWindows();

}  // namespace tolmar::viewer
