#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "suite/RelayhouseWait.h"

namespace tolmar::archive {

// The archive manager's record of one Relayhouse command, from which the
// arguments of AddCommand are taken. Its byte form (little-endian, texts
// GB18030, zero-terminated and zero-filled) is what the archive manager logs
// and what a peer of the old record would read.
struct RelayhouseCommandRecord {
  // Field sizes of the byte form.
  static constexpr std::size_t kLabelSize = 32;
  static constexpr std::size_t kPeerSize = 32;
  static constexpr std::size_t kDeviceSize = 32;
  static constexpr std::size_t kLevelSize = 34;
  static constexpr std::size_t kCommandTextOffset = 294;

  int32_t code = 0;
  QString requestLabel;  // "%ld%ld": clock tick modulo 4096 and a running number
  QString peer;
  QString device;
  QString level;
  QString commandText;

  // A record with a fresh request label.
  static RelayhouseCommandRecord Make(int32_t code, const QString& device, const QString& peer,
                                      const QString& level, const QString& commandText);
  std::vector<uint8_t> Encode() const;
  suite::RelayhouseCommand ToCommand() const;
};

}  // namespace tolmar::archive
