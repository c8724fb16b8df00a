/*
 * Runs AnswerCommandLine against a fake platform and checks the status it returns, what it writes
 * to standard output and standard error, and that it leaves standard input unread. A table of
 * argument lists drives the main test, and a row can also make the writes of either stream fail.
 * Separate tests cover the layout of the help text, write counts that come back short, and streams
 * that are not open. Each test builds its own fake, so scripted errors and recorded writes do not
 * carry over from one to the next.
 */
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

// The whole line expected on standard error. The argument stands between the quotes unchanged, so
// an empty one leaves '' in the message.
std::string Refusal(const std::string& argument) {
  return "prumer: unexpected argument '" + argument + "'; see prumer --help\r\n";
}

// The reason is the text for the code: "File access denied" for ErrorAccessDenied, but "I/O error
// 112" for a full disk, which has no wording of its own here.
std::string NotWritten(const std::string& answer, const std::string& reason) {
  return "prumer: the " + answer + " could not be written: " + reason + "\r\n";
}

struct CommandLineCase {
  const char* name;
  std::vector<const char*> arguments;
  // No value means the command line was not answered and the dialogue is to run.
  std::optional<int> status;
  // Standard output is checked only for what it starts with.
  std::string outputStart;
  // Compared in full, so an empty string demands that nothing reaches standard error.
  std::string error;
  // The codes the first write of standard output and every write of standard
  // error fail with (0: they succeed).
  std::int32_t outputWriteError = 0;
  std::int32_t errorWriteError = 0;

  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
  // raw bytes.
  friend void PrintTo(const CommandLineCase& which, std::ostream* out) { *out << which.name; }
};

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, AnswersOrLetsTheDialogueRun) {
  test_support::FakePlatform system;
  const CommandLineCase& which = GetParam();
  system.writeErrors = {which.outputWriteError};
  system.errorWriteError = which.errorWriteError;

  EXPECT_EQ(AnswerCommandLine(which.arguments, system), which.status);

  // Every string starts with the empty one, so a case that expects no output needs a check of its
  // own.
  if (which.outputStart.empty()) {
    EXPECT_EQ(system.Output(), "");
  } else {
    EXPECT_TRUE(system.Output().starts_with(which.outputStart)) << system.Output();
  }
  // The blocks are joined first, so a case does not fix how many writes a message takes.
  std::string error;
  for (const std::string& block : system.errorWrites) error += block;
  EXPECT_EQ(error, which.error);
  EXPECT_EQ(system.readCalls, 0);
}

// A second argument is refused even when it is a known option: "--help --version" refuses
// "--version" and writes no help. When both could be refused, the first unknown one is named. An
// answer that cannot be written ends with status 1, while a refusal keeps UsageErrorStatus even if
// its message is lost.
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
                        platform::ErrorDiskFull},
        CommandLineCase{"VersionNotWritten", {"--version"}, 1, "",
                        NotWritten("version", "File access denied"), platform::ErrorAccessDenied},
        CommandLineCase{"NeitherVersionNorItsFailureWritten", {"--version"}, 1, "", "",
                        platform::ErrorDiskFull, platform::ErrorInvalidHandle},
        CommandLineCase{"RefusalNotWritten", {"-h"}, UsageErrorStatus, "", "", 0,
                        platform::ErrorInvalidHandle},
        CommandLineCase{"RefusalAfterHelpNotWritten", {"--help", "-h"}, UsageErrorStatus, "", "",
                        0, platform::ErrorDiskFull}),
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
    // Lines are cut at CR LF pairs, so a CR or LF found inside one stands alone.
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    EXPECT_LE(line.size(), 79u) << line;
    lineStart = end + 2;
  }
  // Equality shows that the walk reached the end and left no tail unmeasured.
  EXPECT_EQ(lineStart, help.size());
}

// The platform continues a short write; a write that succeeds counts as
// whole, whatever count it reports, as the channel counts one.
TEST(CommandLineWrites, ASucceededWriteCountsAsWhole) {
  for (const std::uint32_t reported : {0u, 3u}) {
    test_support::FakePlatform system;
    system.reportedWriteLimit = reported;
    EXPECT_EQ(AnswerCommandLine(std::vector<const char*>{"--version"}, system), 0);
    // A single element: a retry after the short count would add a second one.
    EXPECT_EQ(system.outputWrites,
              std::vector<std::string>{"prumer " PRUMER_EXPECTED_VERSION "\r\n"});
  }
}

// Failing writes are in the table above; these outputs are not open, as the
// channel tells: no handle, or a handle of no known type.
TEST(CommandLineWrites, AnAnswerToAStreamNotOpenEndsWithStatusOne) {
  test_support::FakePlatform noHandle;
  noHandle.outputHandleValid = false;
  test_support::FakePlatform unknownType;
  unknownType.outputType = platform::FileType::Unknown;
  for (test_support::FakePlatform* system : {&noHandle, &unknownType}) {
    EXPECT_EQ(AnswerCommandLine(std::vector<const char*>{"--version"}, *system), 1);
    EXPECT_EQ(system->outputWriteCalls, 0);
    // Standard error is still open in both fakes, so the failure can be told there although no
    // write of the answer was tried.
    EXPECT_EQ(system->errorWrites,
              std::vector<std::string>{NotWritten("version", "I/O error 105")});
  }
}

TEST(CommandLineWrites, ARefusalToAStandardErrorNotOpenIsLostButStillRefused) {
  test_support::FakePlatform system;
  system.errorType = platform::FileType::Unknown;
  // The status stays that of a refusal, not the 1 of an answer that could not be written.
  EXPECT_EQ(AnswerCommandLine(std::vector<const char*>{"-h"}, system), UsageErrorStatus);
  EXPECT_TRUE(system.writeLog.empty());
}

}  // namespace
}  // namespace prumer
