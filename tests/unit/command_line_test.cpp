#include "dialogue/command_line.h"

#include <gtest/gtest.h>

#include <cstdint>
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

std::string NotWritten(const std::string& answer, const std::string& reason) {
  return "prumer: the " + answer + " could not be written: " + reason + "\r\n";
}

struct CommandLineCase {
  const char* name;
  std::vector<const char*> arguments;
  std::optional<int> status;
  // Standard output is checked only for what it starts with.
  std::string outputStart;
  std::string error;
  // The codes the first write of standard output and every write of standard
  // error fail with (0: they succeed).
  std::int32_t outputWriteError = 0;
  std::int32_t errorWriteError = 0;

  friend void PrintTo(const CommandLineCase& which, std::ostream* out) { *out << which.name; }
};

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, AnswersOrLetsTheDialogueRun) {
  test_support::FakePlatform system;
  const CommandLineCase& which = GetParam();
  system.writeErrors = {which.outputWriteError};
  system.errorWriteError = which.errorWriteError;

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
                        Refusal("x")},
        CommandLineCase{"HelpNotWritten", {"--help"}, 1, "", NotWritten("help", "I/O error 112"),
                        112},
        CommandLineCase{"VersionNotWritten", {"--version"}, 1, "",
                        NotWritten("version", "File access denied"), 5},
        CommandLineCase{"NeitherVersionNorItsFailureWritten", {"--version"}, 1, "", "", 112, 6},
        CommandLineCase{"RefusalNotWritten", {"-h"}, UsageErrorStatus, "", "", 0, 6},
        CommandLineCase{"RefusalAfterHelpNotWritten", {"--help", "-h"}, UsageErrorStatus, "", "",
                        0, 112}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });

TEST(CommandLineHelp, EveryLineEndsWithCrLfAndFitsEightyColumns) {
  test_support::FakePlatform system;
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
  test_support::FakePlatform system;
  system.reportedWriteLimit = 3;
  EXPECT_EQ(AnswerCommandLine(std::vector<const char*>{"--version"}, system), 0);
  const std::string version = "prumer " PRUMER_EXPECTED_VERSION "\r\n";
  std::vector<std::string> offered;
  for (std::size_t start = 0; start < version.size(); start += 3)
    offered.push_back(version.substr(start));
  EXPECT_EQ(system.outputWrites, offered);
}

// Failing writes are in the table above; these outputs fail without one.
TEST(CommandLineWrites, AnAnswerNotWrittenEndsWithStatusOne) {
  test_support::FakePlatform noOutput;
  noOutput.outputHandleValid = false;
  EXPECT_EQ(AnswerCommandLine(std::vector<const char*>{"--version"}, noOutput), 1);
  EXPECT_EQ(noOutput.errorWrites,
            std::vector<std::string>{NotWritten("version", "I/O error 105")});

  test_support::FakePlatform takesNothing;
  takesNothing.reportedWriteLimit = 0;
  EXPECT_EQ(AnswerCommandLine(std::vector<const char*>{"--help"}, takesNothing), 1);
  EXPECT_EQ(takesNothing.outputWriteCalls, 1);
  EXPECT_EQ(takesNothing.errorWrites, std::vector<std::string>{NotWritten("help", "Disk full")});
}

}  // namespace
}  // namespace prumer
