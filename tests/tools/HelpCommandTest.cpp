// `tolmar --help`, `tolmar help COMMAND`, `tolmar COMMAND ACTION --help` and `--version`:
// the help text and the dispatcher read one table, so every entry of the help must be a
// command (or action) the dispatcher runs, and the README's command table must name the
// same commands and actions as the help, no more and no fewer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "MissingOracle.h"
#include "ToolRunner.h"

namespace tolmar {
namespace {

using test::RunTolmar;

struct HelpEntry {
  std::string usage;    // "db init [--dsn NAME]"
  std::string summary;  // the one line below it
  std::string Command() const { return usage.substr(0, usage.find(' ')); }
  std::string SecondWord() const {
    std::istringstream words(usage);
    std::string first, second;
    words >> first >> second;
    return second;
  }
  std::string Text() const { return "  " + usage + "\n      " + summary + "\n"; }
};

// Entries are a usage line indented by two blanks, then a summary line indented by six;
// the full help lists them after "commands:".
std::vector<HelpEntry> ParseEntries(const std::string& text) {
  std::vector<HelpEntry> entries;
  const size_t listStart = text.find("\ncommands:\n");
  std::istringstream lines(listStart == std::string::npos ? text : text.substr(listStart + 11));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("      ", 0) == 0) {
      EXPECT_FALSE(entries.empty()) << "a summary without a usage line: " << line;
      if (entries.empty()) continue;
      EXPECT_TRUE(entries.back().summary.empty()) << "two summary lines for " << entries.back().usage;
      entries.back().summary = line.substr(6);
    } else if (line.rfind("  ", 0) == 0) {
      entries.push_back({line.substr(2), {}});
    }
  }
  return entries;
}

std::vector<HelpEntry> FullHelp() {
  const auto result = RunTolmar("--help");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  return ParseEntries(result.out);
}

std::map<std::string, std::vector<HelpEntry>> ByCommand(const std::vector<HelpEntry>& entries) {
  std::map<std::string, std::vector<HelpEntry>> commands;
  for (const auto& e : entries) commands[e.Command()].push_back(e);
  return commands;
}

TEST(HelpCommand, EveryEntryHasAUsageAndOneSummaryLine) {
  const auto entries = FullHelp();
  ASSERT_FALSE(entries.empty());
  for (const auto& e : entries) {
    EXPECT_FALSE(e.summary.empty()) << e.usage;
    EXPECT_EQ(e.usage.find('\n'), std::string::npos);
  }
}

// `tolmar help COMMAND` is the command's part of the full help, and every action listed
// there answers its own line through the dispatcher.
TEST(HelpCommand, EveryListedCommandAndActionIsDispatched) {
  for (const auto& [command, entries] : ByCommand(FullHelp())) {
    const auto own = RunTolmar("help " + command);
    EXPECT_EQ(own.exitCode, 0) << command << ": " << own.err;
    std::string expected;
    for (const auto& e : entries) expected += e.Text();
    EXPECT_EQ(own.out, expected) << command;
    if (entries.size() < 2) continue;
    for (const auto& e : entries) {
      const auto action = RunTolmar(command + " " + e.SecondWord() + " --help");
      EXPECT_EQ(action.exitCode, 0) << e.usage << ": " << action.err;
      EXPECT_EQ(action.out, e.Text()) << e.usage;
    }
  }
}

TEST(HelpCommand, HelpWordsAllGiveTheFullHelpOnStandardOutput) {
  const auto reference = RunTolmar("--help");
  ASSERT_EQ(reference.exitCode, 0);
  for (const std::string words : {"-h", "help"}) {
    const auto result = RunTolmar(words);
    EXPECT_EQ(result.exitCode, 0) << words;
    EXPECT_EQ(result.out, reference.out) << words;
  }
  EXPECT_NE(reference.out.find("usage: tolmar COMMAND"), std::string::npos);
}

struct WrongLine {
  const char* name;
  const char* arguments;
  const char* message;  // expected on standard error
};

class WrongCommandLine : public testing::TestWithParam<WrongLine> {};

TEST_P(WrongCommandLine, AnswersTwoWithTheReason) {
  const auto result = RunTolmar(GetParam().arguments);
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_TRUE(result.out.empty()) << result.out;
  EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrongCommandLine,
    testing::Values(WrongLine{"NoCommand", "", "usage: tolmar COMMAND"},
                    WrongLine{"UnknownCommand", "frobnicate", "unknown command 'frobnicate'"},
                    WrongLine{"HelpOfUnknownCommand", "help frobnicate", "unknown command 'frobnicate'"},
                    // An action-made command without its action names every action's usage.
                    WrongLine{"MissingAction", "db", "usage: tolmar db schema"},
                    WrongLine{"UnknownAction", "report frobnicate", "unknown sub-command frobnicate"},
                    // An action's name is a whole word, not a prefix.
                    WrongLine{"ActionPrefix", "db ini", "unknown sub-command ini"}),
    [](const auto& info) { return std::string(info.param.name); });

// The second line names the folder the tool reads CONFIG.INI and its tables from: the
// folder of the executable, also when it is started through a symbolic link.
TEST(VersionOption, PrintsTheProductADottedVersionAndTheProgramFolder) {
  const std::string exe = TOLMAR_EXE;
  const std::string folder = exe.substr(0, exe.rfind('/') + 1);
  test::ScratchFolder scratch;
  const std::string link = scratch.File("tolmar-link");
  ASSERT_EQ(symlink(exe.c_str(), link.c_str()), 0);
  for (const std::string& program : {exe, link}) {
    const auto result = test::RunCommand("'" + program + "' --version");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(std::regex_match(result.out, std::regex("tolmar \\(Tolmar PACS\\) [0-9]+\\.[0-9]+\\.[0-9]+\n"
                                                         "program folder: .*\n")))
        << result.out;
    EXPECT_NE(result.out.find("program folder: " + folder + "\n"), std::string::npos) << result.out;
  }
}

// The README's table of commands, `tolmar X ...` in the first column of each row, as
// (command, action) pairs: the action is the second word for commands the help lists
// with several actions.
TEST(HelpCommand, ReadmeDocumentsExactlyTheListedCommands) {
  const char* source = std::getenv("TOLMAR_SOURCE_DIR");
  if (!source) {
    TOLMAR_ORACLE_MISSING() << "TOLMAR_SOURCE_DIR is not set: the README cannot be found";
  }
  std::ifstream readme(std::string(source) + "/README.md");
  ASSERT_TRUE(readme) << source << "/README.md";
  const auto commands = ByCommand(FullHelp());
  auto key = [&](const std::string& usage) {
    const HelpEntry e{usage, {}};
    const auto found = commands.find(e.Command());
    const bool actions = found != commands.end() && found->second.size() > 1;
    return e.Command() + (actions ? " " + e.SecondWord() : std::string());
  };
  std::set<std::string> listed;
  for (const auto& [command, entries] : commands)
    for (const auto& e : entries) listed.insert(key(e.usage));
  std::set<std::string> documented;
  const std::regex row("^\\| `tolmar ([^`]+)`");
  std::string line;
  std::smatch match;
  while (std::getline(readme, line)) {
    if (std::regex_search(line, match, row)) documented.insert(key(match[1].str()));
  }
  for (const auto& k : listed) EXPECT_TRUE(documented.count(k)) << "not in the README: tolmar " << k;
  for (const auto& k : documented) EXPECT_TRUE(listed.count(k)) << "not in tolmar --help: tolmar " << k;
}

// The manual page names every command in a bold entry of its own.
TEST(HelpCommand, ManualPageNamesEveryCommand) {
  const char* source = std::getenv("TOLMAR_SOURCE_DIR");
  if (!source) {
    TOLMAR_ORACLE_MISSING() << "TOLMAR_SOURCE_DIR is not set: the manual page cannot be found";
  }
  std::ifstream page(std::string(source) + "/tools/tolmar.1");
  ASSERT_TRUE(page) << source << "/tools/tolmar.1";
  const std::string text{std::istreambuf_iterator<char>(page), std::istreambuf_iterator<char>()};
  for (const auto& [command, entries] : ByCommand(FullHelp())) {
    const std::regex entry("(^|\n)\\.B[IR]? \"?" + command + "[ \"\n]");
    EXPECT_TRUE(std::regex_search(text, entry)) << "tolmar.1 does not name " << command;
  }
}

}  // namespace
}  // namespace tolmar
