#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "reporter/dictation/PcmFormat.h"

namespace tolmar::reporter {

class WorkerThread;

// The messages the dictation threads exchange, by the numbers they are posted
// with. The payload travels with the message and belongs to the receiver.
namespace DictationMessage {
inline constexpr int kRecorderStart = 1524;
inline constexpr int kRecorderStop = 1525;
inline constexpr int kRecorderSetLivePlayer = 1526;
inline constexpr int kRecorderQuit = 1527;
inline constexpr int kRecorderSetFileWriter = 1528;

inline constexpr int kLiveOpen = 1624;   // the format to open with
inline constexpr int kLiveClose = 1625;  // reset and close
inline constexpr int kLivePlay = 1626;   // one buffer, holding a slot or not
inline constexpr int kLiveQuit = 1627;
inline constexpr int kLiveCloseWhenPlayed = 1628;  // close once the queued buffers are heard

inline constexpr int kWriterCreate = 1724;  // the file name and format
inline constexpr int kWriterAppend = 1725;
inline constexpr int kWriterFinish = 1726;
inline constexpr int kWriterQuit = 1727;

inline constexpr int kPlayerPlay = 1325;  // the file name
inline constexpr int kPlayerStop = 1326;  // the playing it ends (serial), by the user or at the end
inline constexpr int kPlayerSetLivePlayer = 1327;
inline constexpr int kPlayerQuit = 1328;
}  // namespace DictationMessage

struct ThreadMessage {
  ThreadMessage(int messageNumber = 0) : number(messageNumber) {}  // NOLINT: posted as {number}

  int number = 0;
  QByteArray buffer;
  QString path;
  PcmFormat format;
  WorkerThread* target = nullptr;  // 1526, 1528, 1327: the thread to feed
  bool holdsSlot = false;          // 1626: the buffer took one of the live player's slots
  uint64_t serial = 0;             // 1325, 1326: which playing
  bool byUser = false;             // 1326: stopped by the user rather than at the end
};

}  // namespace tolmar::reporter
