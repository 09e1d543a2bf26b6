#pragma once

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace tolmar::tool {

// Exit codes of every sub-command.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // some input could not be processed
constexpr int kExitUsage = 2;    // the command line is wrong

using CommandRun = int (*)(const std::vector<std::string>& args);

// One action of a sub-command that has several ("db init", "report write"): the
// dispatcher picks it by the first argument and hands it the arguments after it.
struct ToolAction {
  std::string name;     // "init"
  std::string usage;    // "db init [--dsn NAME]"
  std::string summary;  // one line for the help text
  CommandRun run = nullptr;
};

// One sub-command of `tolmar`. Each command lives in its own file and registers
// itself with a static `CommandRegistration`; the registered commands are the one
// table that both the dispatcher and the help text read, so neither can list a
// command the other does not know.
struct ToolCommand {
  ToolCommand(std::string name, std::string usage, std::string summary, CommandRun run)
      : name(std::move(name)), usage(std::move(usage)), summary(std::move(summary)), run(run) {}
  // A command made of actions; its usage is theirs, one line each.
  ToolCommand(std::string name, std::string summary, std::vector<ToolAction> actions)
      : name(std::move(name)), summary(std::move(summary)), actions(std::move(actions)) {}

  std::string name;
  std::string usage;    // "dump FILE..."
  std::string summary;  // one line for the help text
  CommandRun run = nullptr;
  std::vector<ToolAction> actions;  // when not empty, `run` is unused
};

std::vector<ToolCommand>& RegisteredCommands();

struct CommandRegistration {
  explicit CommandRegistration(ToolCommand command);
};

// Prints "tolmar: <subject>: <reason>" on standard error.
void PrintError(const std::string& subject, const std::string& reason);
// Prints the usage line of a command on standard error and answers kExitUsage.
int UsageError(const std::string& commandName, const std::string& message = {});
// The help text of every command, or of the one named (false when there is none).
void PrintHelp(std::ostream& out);
bool PrintCommandHelp(std::ostream& out, const std::string& commandName);
// Runs the command line after "tolmar": picks the command and, for a command made of
// actions, the action; answers the exit code.
int Dispatch(const std::vector<std::string>& args);
// "tolmar (Tolmar PACS) VERSION".
std::string VersionText();
// The folder of the running executable, with a trailing '/'.
std::string ToolProgramFolder();

// Small argument reader: options are "--name value" or "--flag"; the rest are operands.
class Arguments {
 public:
  explicit Arguments(const std::vector<std::string>& args) : m_args(args) {}
  // Removes "--name" and answers whether it was present.
  bool TakeFlag(const std::string& name);
  // Removes "--name VALUE"; false when absent; `missingValue` set when the value is missing.
  bool TakeOption(const std::string& name, std::string& value, bool& missingValue);
  // What is left after the options: operands, or unknown options (starting with "--").
  const std::vector<std::string>& Rest() const { return m_args; }
  // The first remaining argument that looks like an option, or empty.
  std::string UnknownOption() const;

 private:
  std::vector<std::string> m_args;
};

// Adapts an action written against the argument reader to the dispatcher.
template <int (*Action)(Arguments&)>
int RunWithArguments(const std::vector<std::string>& args) {
  Arguments arguments(args);
  return Action(arguments);
}

}  // namespace tolmar::tool
