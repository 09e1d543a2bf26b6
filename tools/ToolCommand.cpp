/*
 * Turns a `tolmar` command line into a call of one registered command. Each command file's static
 * CommandRegistration appends to the shared table from RegisteredCommands, and Dispatch, the help
 * printers and UsageError all look commands up there by name. Dispatch answers the help words and
 * --version itself, then picks the command and, for a command made of actions, the action named by
 * the next argument, handing on the arguments after it. Built with TOLMAR_FULL_PROGRAM, names
 * missing from this table go whole to a second program by exec.
 */
#include "ToolCommand.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "ToolVersion.h"

namespace tolmar::tool {

// A function-local static is built on its first call, so registrations made by static objects in
// other files find the table ready whatever order those files are initialized in.
std::vector<ToolCommand>& RegisteredCommands() {
  static std::vector<ToolCommand> commands;
  return commands;
}

CommandRegistration::CommandRegistration(ToolCommand command) {
  RegisteredCommands().push_back(std::move(command));
}

void PrintError(const std::string& subject, const std::string& reason) {
  std::cerr << "tolmar: " << subject << ": " << reason << '\n';
}

namespace {

// Linear search by exact name; if a name were registered twice, the first registration would win.
const ToolCommand* FindCommand(const std::string& name) {
  for (const auto& c : RegisteredCommands()) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

// One entry per line of usage: the command's own, or one per action.
void PrintEntries(std::ostream& out, const ToolCommand& command) {
  if (command.actions.empty()) {
    out << "  " << command.usage << "\n      " << command.summary << '\n';
    return;
  }
  for (const auto& action : command.actions) {
    out << "  " << action.usage << "\n      " << action.summary << '\n';
  }
}

// Example with actions init, write and list: i=1 adds ", write", i=2 is the last so adds " or
// list", giving "init, write or list"; no actions gives an empty string.
std::string ActionNames(const ToolCommand& command) {
  std::string names;
  for (size_t i = 0; i < command.actions.size(); ++i) {
    if (i > 0) names += i + 1 == command.actions.size() ? " or " : ", ";
    names += command.actions[i].name;
  }
  return names;
}

bool IsHelpWord(const std::string& word) { return word == "--help" || word == "-h"; }

#ifdef TOLMAR_FULL_PROGRAM
// `tolmar` itself holds only the DICOM file commands that scripts run once per file
// (convert, dump, pixels, scan) and links nothing but the DICOM library, so that such a
// run does not load Qt, ODBC, D-Bus and the suite's libraries. Every other command, and
// the help that lists them all, is run by the program TOLMAR_FULL_PROGRAM of the same
// folder, which holds every command: the command line is handed over as it is.
int RunFullProgram(const std::vector<std::string>& args) {
  const std::string path = ToolProgramFolder() + TOLMAR_FULL_PROGRAM;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Buffered output would be lost when execv replaces the process image, so both the C++ and the C
  // streams are flushed first.
  std::cout.flush();
  std::fflush(stdout);
  // On success execv does not return, so everything below runs only when the program cannot be
  // started.
  execv(path.c_str(), argv.data());
  // errno is saved before writing to cerr, which could change it.
  const int code = errno;
  std::cerr << "tolmar: " << (args.empty() ? std::string("help") : args.front())
            << ": the program " << path << " that runs this command cannot be started: "
            << std::strerror(code) << '\n';
  return kExitFailure;
}
#endif

}  // namespace

int UsageError(const std::string& commandName, const std::string& message) {
  if (!message.empty()) std::cerr << "tolmar " << commandName << ": " << message << '\n';
  if (const ToolCommand* c = FindCommand(commandName)) {
    if (c->actions.empty()) {
      std::cerr << "usage: tolmar " << c->usage << '\n';
    } else {
      for (const auto& action : c->actions) std::cerr << "usage: tolmar " << action.usage << '\n';
    }
  }
  return kExitUsage;
}

std::string VersionText() { return std::string("tolmar (Tolmar PACS) ") + kTolmarVersion; }

std::string ToolProgramFolder() {
  std::error_code error;
  // /proc/self/exe names the running executable on Linux; when it cannot be read, the current
  // folder is assumed.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string("./") : exe.parent_path().string() + "/";
}

void PrintHelp(std::ostream& out) {
  std::vector<const ToolCommand*> commands;
  for (const auto& c : RegisteredCommands()) commands.push_back(&c);
  // Registration order follows static initialization across files, so the list is sorted by name
  // to print the same each time.
  std::sort(commands.begin(), commands.end(),
            [](const ToolCommand* a, const ToolCommand* b) { return a->name < b->name; });
  out << "usage: tolmar COMMAND [ARGS...]\n"
         "       tolmar help [COMMAND] | --help | --version\n\n"
         "exit codes: 0 success, 1 some input could not be processed, 2 wrong command line\n\n"
         "commands:\n";
  for (const ToolCommand* c : commands) PrintEntries(out, *c);
}

bool PrintCommandHelp(std::ostream& out, const std::string& commandName) {
  const ToolCommand* c = FindCommand(commandName);
  if (!c) return false;
  PrintEntries(out, *c);
  return true;
}

int Dispatch(const std::vector<std::string>& args) {
#ifdef TOLMAR_FULL_PROGRAM
  // An empty line, "help", "--help", "-h" and any name not registered here are all handed over;
  // only --version and the registered commands are handled locally.
  if (args.empty() || (args.front() != "--version" && !FindCommand(args.front()))) {
    return RunFullProgram(args);
  }
#endif
  if (args.empty()) {
    PrintHelp(std::cerr);
    return kExitUsage;
  }
  const std::string& name = args.front();
  if (IsHelpWord(name)) {
    PrintHelp(std::cout);
    return kExitOk;
  }
  if (name == "help") {
    if (args.size() == 1) {
      PrintHelp(std::cout);
      return kExitOk;
    }
    if (PrintCommandHelp(std::cout, args[1])) return kExitOk;
    std::cerr << "tolmar: unknown command '" << args[1] << "'\n";
    return kExitUsage;
  }
  if (name == "--version") {
    // The program folder is where CONFIG.INI and the catalogue tables are read from.
    std::cout << VersionText() << "\nprogram folder: " << ToolProgramFolder() << '\n';
    return kExitOk;
  }
  const ToolCommand* command = FindCommand(name);
  if (!command) {
    std::cerr << "tolmar: unknown command '" << name << "'\n";
    PrintHelp(std::cerr);
    return kExitUsage;
  }
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  // Help is shown only when the help word is the single argument; "tolmar scan --help x" goes to
  // the command's run instead.
  if (rest.size() == 1 && IsHelpWord(rest.front())) {
    PrintEntries(std::cout, *command);
    return kExitOk;
  }
  // For a command with actions, run is never called, even when set.
  if (command->actions.empty()) return command->run(rest);
  if (rest.empty()) return UsageError(name, "need a sub-command: " + ActionNames(*command));
  for (const auto& action : command->actions) {
    if (action.name != rest.front()) continue;
    const std::vector<std::string> actionArgs(rest.begin() + 1, rest.end());
    if (actionArgs.size() == 1 && IsHelpWord(actionArgs.front())) {
      std::cout << "  " << action.usage << "\n      " << action.summary << '\n';
      return kExitOk;
    }
    return action.run(actionArgs);
  }
  return UsageError(name, "unknown sub-command " + rest.front() + " (" + ActionNames(*command) + ")");
}

bool Arguments::TakeFlag(const std::string& name) {
  for (auto it = m_args.begin(); it != m_args.end(); ++it) {
    // Only the first occurrence is removed; a repeated "--name" stays in Rest, where UnknownOption
    // then reports it.
    if (*it == name) {
      m_args.erase(it);
      return true;
    }
  }
  return false;
}

bool Arguments::TakeOption(const std::string& name, std::string& value, bool& missingValue) {
  missingValue = false;
  for (size_t i = 0; i < m_args.size(); ++i) {
    if (m_args[i] == name) {
      // A trailing option without its value is still removed, so it is not later reported as
      // unknown; the caller learns of it through missingValue.
      if (i + 1 >= m_args.size()) {
        missingValue = true;
        m_args.erase(m_args.begin() + static_cast<std::ptrdiff_t>(i));
        return false;
      }
      value = m_args[i + 1];
      m_args.erase(m_args.begin() + static_cast<std::ptrdiff_t>(i),
                   m_args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      return true;
    }
    // Also accepts "--name=value": "--dsn=main" gives "main". At each position the separate form
    // is tried first, and the earliest matching argument wins.
    if (m_args[i].rfind(name + "=", 0) == 0) {
      value = m_args[i].substr(name.size() + 1);
      m_args.erase(m_args.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  }
  return false;
}

std::string Arguments::UnknownOption() const {
  for (const auto& a : m_args) {
    // Longer than two characters, so a bare "--" stays an operand; single-dash words such as "-v"
    // are never reported.
    if (a.size() > 2 && a.rfind("--", 0) == 0) return a;
  }
  return {};
}

}  // namespace tolmar::tool
