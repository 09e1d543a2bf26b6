#pragma once

namespace tolmar::relay {

// Results of AddCommand and QueryCommand. 0 and 1 are fixed by the callers; every
// other value is an error whose explanation travels in the out-argument.
namespace RelayResult {
constexpr int kFinished = 0;        // AddCommand: queued; QueryCommand: finished, answer follows
constexpr int kInProgress = 1;      // QueryCommand: queued or running
constexpr int kUnknownRequest = 2;  // no such request for this peer text
constexpr int kBadArguments = 3;    // the command's texts cannot be used
constexpr int kUnknownCode = 4;     // a command code the server does not know
constexpr int kUnknownDevice = 5;   // the device or peer text names no device
constexpr int kDatabaseError = 6;   // the queue or the archive database cannot be used
constexpr int kRefused = 7;         // the device does not do this (deleting on a DICOM node)
constexpr int kFailed = 8;          // the command ran and failed
constexpr int kNetworkError = 9;    // a DICOM node refused, aborted, timed out or was not reached
}  // namespace RelayResult

}  // namespace tolmar::relay

#include <QString>

namespace tolmar::relay {

// Why a command or one of its steps failed: the result code QueryCommand answers
// and the explanation the user reads.
struct RelayFailure {
  int code = RelayResult::kFailed;
  QString text;

  bool Set(int failureCode, const QString& why) {
    code = failureCode;
    text = why;
    return false;
  }
};

}  // namespace tolmar::relay
