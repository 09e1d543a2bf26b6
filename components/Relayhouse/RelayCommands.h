#pragma once

#include <QString>

#include "RelayQueue.h"
#include "RelayResult.h"
#include "RelaySettings.h"

namespace tolmar::db {
class DbConnection;
}

namespace tolmar::relay {

class IncomingStore;
class MoveStoreService;

// Command codes the programs send.
namespace CommandCode {
constexpr int kQueryDevice = 2;
constexpr int kDelete = 3;
constexpr int kLoad = 20;  // the viewer's load
constexpr int kClearDiscImages = 22;
constexpr int kCopy = 257;
constexpr int kCopyOther = 258;
constexpr int kRestoreDisc = 259;
}  // namespace CommandCode

// What a command runs with: this worker's own database connection, the local
// image folder and the store service for C-MOVE.
struct RelayContext {
  const RelaySettings& settings;
  db::DbConnection& db;
  IncomingStore& images;
  MoveStoreService& moveService;
};

struct CommandOutcome {
  int result = RelayResult::kFinished;
  QString answer;  // the answer text, or the explanation of a failure
};

// The checks AddCommand makes before it queues anything, so that a caller that
// does not wait still hears of a command that cannot run: a known code, devices
// that exist, objects named, a usable condition, nothing asked of a device that
// cannot do it.
bool CheckCommand(const QueuedCommand& command, db::DbConnection& db, RelayFailure& failure);

// Runs one command to its end.
CommandOutcome RunCommand(const QueuedCommand& command, RelayContext& context);

// The commands, one file each.
CommandOutcome QueryDevice(const QueuedCommand& command, RelayContext& context);
CommandOutcome LoadImages(const QueuedCommand& command, RelayContext& context);
CommandOutcome CopyObjects(const QueuedCommand& command, RelayContext& context);
CommandOutcome DeleteObjects(const QueuedCommand& command, RelayContext& context);
CommandOutcome ClearDiscImages(const QueuedCommand& command, RelayContext& context);

}  // namespace tolmar::relay
