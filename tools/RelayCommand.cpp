// tolmar relay CODE DEVICE PEER COMMAND-TEXT LEVEL [--wait SECONDS]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <cstdlib>

#include "ToolCommand.h"
#include "suite/RelayhouseConnection.h"

namespace tolmar::tool {
namespace {

// Accepts only a whole decimal text inside [low, high]: "12" passes, while "" and "12a" fail
// because end must reach the terminator. A value outside the range fails even when it parses.
bool ParseNumber(const std::string& text, long low, long high, long& value) {
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && value >= low && value <= high;
}

// Submits one command through the same D-Bus interface the programs use. Without
// --wait the request identifier is printed; with it the answer, once the command
// has finished within the time given.
int RunRelay(const std::vector<std::string>& args) {
  Arguments arguments(args);
  std::string waitText;
  bool missing = false;
  const bool wait = arguments.TakeOption("--wait", waitText, missing);
  if (missing) return UsageError("relay", "--wait needs a number of seconds");
  long waitSeconds = 0;
  if (wait && !ParseNumber(waitText, 0, 86400, waitSeconds)) {
    return UsageError("relay", "--wait needs a number of seconds from 0 to 86400");
  }
  if (!arguments.UnknownOption().empty())
    return UsageError("relay", "unknown option " + arguments.UnknownOption());
  const auto& rest = arguments.Rest();
  // The five operands are taken in order as CODE, DEVICE, PEER, COMMAND-TEXT and LEVEL, which is
  // also the argument order of AddCommand below.
  if (rest.size() != 5) return UsageError("relay", "need CODE DEVICE PEER COMMAND-TEXT LEVEL");
  long code = 0;
  // The range is that of a 32-bit int, so the static_cast<int> passed to AddCommand keeps the
  // value.
  if (!ParseNumber(rest[0], -2147483647L - 1, 2147483647L, code))
    return UsageError("relay", "CODE must be a number");

  int argc = 1;
  char name[] = "tolmar";
  char* argv[] = {name, nullptr};
  // Built only once the arguments are accepted, so usage errors return without it. The local argc
  // and argv outlive it, because Qt keeps them for the application's lifetime.
  QCoreApplication app(argc, argv);
  auto server = suite::CreateRelayhouseConnection();
  if (!server) {
    PrintError(
        "relay",
        "the Relayhouse server (TolmarPacs.Relayhouse) cannot be reached on the session bus");
    return kExitFailure;
  }
  const QString peer = QString::fromStdString(rest[2]);
  QString out;
  // On success AddCommand returns kFinished and leaves the request identifier in out. On any other
  // result, out holds the explanation printed below.
  const int added =
      server->AddCommand(static_cast<int>(code), QString::fromStdString(rest[1]), peer,
                         QString::fromStdString(rest[3]), QString::fromStdString(rest[4]), out);
  if (added != suite::RelayhouseConnection::kFinished) {
    PrintError("relay", "error " + std::to_string(added) + ": " + out.toStdString());
    return kExitFailure;
  }
  // Copied because out is overwritten by each QueryCommand answer in the loop.
  const QString request = out;
  if (!wait) {
    std::printf("%s\n", request.toUtf8().constData());
    return kExitOk;
  }
  QElapsedTimer waited;
  waited.start();
  // Polls every 50 ms. Any status other than kFinished or kInProgress ends with failure. With
  // --wait 0 the first in-progress answer already fails, since elapsed is never below 0 ms.
  for (;;) {
    const int result = server->QueryCommand(peer, request, out);
    if (result == suite::RelayhouseConnection::kFinished) {
      std::printf("%s\n", out.toUtf8().constData());
      return kExitOk;
    }
    if (result != suite::RelayhouseConnection::kInProgress) {
      PrintError("request " + request.toStdString(),
                 "error " + std::to_string(result) + ": " + out.toStdString());
      return kExitFailure;
    }
    // The limit is in milliseconds: --wait 30 gives 30000, and the largest, 86400, gives 86400000,
    // which fits in long.
    if (waited.elapsed() >= waitSeconds * 1000) {
      PrintError("request " + request.toStdString(),
                 "no answer within " + std::to_string(waitSeconds) +
                     " seconds; the command is still queued or running");
      return kExitFailure;
    }
    QThread::msleep(50);
  }
}

const CommandRegistration kRegistration(
    {"relay", "relay CODE DEVICE PEER COMMAND-TEXT LEVEL [--wait SECONDS]",
     "submit one command to the Relayhouse server; prints the request identifier, or with --wait "
     "the answer "
     "(exit 1 with the explanation when the command fails or gives no answer in time)",
     RunRelay});

}  // namespace
}  // namespace tolmar::tool
