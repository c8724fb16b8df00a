#include "dialogue/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fake_platform.h"

namespace prumer {
namespace {

std::string Refusal(const std::string& argument) {
  return "prumer: unexpected argument '" + argument + "'; see prumer --help\r\n";
}

struct CommandLineCase {
  const char* name;
  std::vector<const char*> arguments;
  std::optional<int> status;
  // Standard output is checked only for what it starts with.
  std::string outputStart;
  std::string error;

  friend void PrintTo(const CommandLineCase& which, std::ostream* out) { *out << which.name; }
};

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, AnswersOrLetsTheDialogueRun) {
  testing::FakePlatform system;
  const CommandLineCase& which = GetParam();

  EXPECT_EQ(AnswerCommandLine(which.arguments, system), which.status);

  if (which.outputStart.empty()) {
    EXPECT_EQ(system.Output(), "");
  } else {
    EXPECT_TRUE(system.Output().starts_with(which.outputStart)) << system.Output();
  }
  std::string error;
  for (const std::string& block : system.errorWrites) error += block;
  EXPECT_EQ(error, which.error);
  EXPECT_EQ(system.readCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLine,
    ::testing::Values(
        CommandLineCase{"None", {}, std::nullopt, "", ""},
        CommandLineCase{"Help", {"--help"}, 0, "Usage: prumer [--help | --version]\r\n", ""},
        CommandLineCase{"Version", {"--version"}, 0, "prumer " PRUMER_EXPECTED_VERSION "\r\n", ""},
        CommandLineCase{"ShortOption", {"-h"}, UsageErrorStatus, "", Refusal("-h")},
        CommandLineCase{"WrongCase", {"--HELP"}, UsageErrorStatus, "", Refusal("--HELP")},
        CommandLineCase{"Prefix", {"--vers"}, UsageErrorStatus, "", Refusal("--vers")},
        CommandLineCase{"LongerWord", {"--versions"}, UsageErrorStatus, "", Refusal("--versions")},
        CommandLineCase{"Empty", {""}, UsageErrorStatus, "", Refusal("")},
        CommandLineCase{"Number", {"3"}, UsageErrorStatus, "", Refusal("3")},
        CommandLineCase{"SecondAfterHelp", {"--help", "--version"}, UsageErrorStatus, "",
                        Refusal("--version")},
        CommandLineCase{"SecondAfterVersion", {"--version", "x"}, UsageErrorStatus, "",
                        Refusal("x")},
        CommandLineCase{"FirstOfTwoUnknown", {"x", "--help"}, UsageErrorStatus, "",
                        Refusal("x")}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });

TEST(CommandLineHelp, EveryLineEndsWithCrLfAndFitsEightyColumns) {
  testing::FakePlatform system;
  ASSERT_EQ(AnswerCommandLine(std::vector<const char*>{"--help"}, system), 0);
  const std::string help = system.Output();
  ASSERT_TRUE(help.ends_with("\r\n"));
  for (const char* mentioned : {"--version", "Exit status", "man prumer"})
    EXPECT_NE(help.find(mentioned), std::string::npos) << mentioned;
  std::size_t lineStart = 0;
  for (std::size_t end = help.find("\r\n"); end != std::string::npos;
       end = help.find("\r\n", lineStart)) {
    const std::string line = help.substr(lineStart, end - lineStart);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    EXPECT_LE(line.size(), 79u) << line;
    lineStart = end + 2;
  }
  EXPECT_EQ(lineStart, help.size());
}

TEST(CommandLineWrites, ShortWritesAreContinued) {
  testing::FakePlatform system;
  system.reportedWriteLimit = 3;
  EXPECT_EQ(AnswerCommandLine(std::vector<const char*>{"--version"}, system), 0);
  const std::string version = "prumer " PRUMER_EXPECTED_VERSION "\r\n";
  std::vector<std::string> offered;
  for (std::size_t start = 0; start < version.size(); start += 3)
    offered.push_back(version.substr(start));
  EXPECT_EQ(system.outputWrites, offered);
}

TEST(CommandLineWrites, AnAnswerNotWrittenEndsWithStatusOne) {
  testing::FakePlatform failingWrite;
  failingWrite.writeErrors = {112};
  EXPECT_EQ(AnswerCommandLine(std::vector<const char*>{"--help"}, failingWrite), 1);

  testing::FakePlatform noOutput;
  noOutput.outputHandleValid = false;
  EXPECT_EQ(AnswerCommandLine(std::vector<const char*>{"--version"}, noOutput), 1);
}

}  // namespace
}  // namespace prumer
