// The command line of the built program: --help and --version answered,
// anything else refused, and in neither case does the dialogue start.
#include <fcntl.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/run_program.h"

namespace e2e {
namespace {

// Runs the program with `arguments` and an input that never ends: a started
// dialogue would wait for it and fail the run by the time limit.
Outcome RunWithArguments(const std::vector<std::string>& arguments, Stream output = Stream::Pipe()) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) FailSystemCall("pipe2");
  const UniqueFd reader(ends[0]), writer(ends[1]);
  std::vector<std::string> command = ProgramCommand();
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunToEnd("", {.input = Stream::Descriptor(reader.Get()), .output = output}, command);
}

struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  // Standard output: the whole of it, or (for the help) how it starts.
  std::string output;
  bool outputIsPrefix;
  std::string error;

  friend void PrintTo(const CommandLineCase& which, std::ostream* out) { *out << which.name; }
};

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, AnswersWithoutStartingTheDialogue) {
  const CommandLineCase& which = GetParam();
  const Outcome outcome = RunWithArguments(which.arguments);

  EXPECT_EQ(outcome.ending, ExitedWith(which.status));
  if (which.outputIsPrefix) {
    EXPECT_TRUE(outcome.output.starts_with(which.output)) << outcome.output;
    EXPECT_TRUE(outcome.output.ends_with("\r\n")) << outcome.output;
    EXPECT_EQ(outcome.output.find("Zadej"), std::string::npos) << outcome.output;
  } else {
    EXPECT_EQ(outcome.output, which.output);
  }
  EXPECT_EQ(outcome.error, which.error);
}

const std::string Refusal = "prumer: unexpected argument '--hlep'; see prumer --help\r\n";

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLine,
    ::testing::Values(
        CommandLineCase{"Help", {"--help"}, 0, "Usage: prumer [--help | --version]\r\n", true, ""},
        CommandLineCase{"Version", {"--version"}, 0, "prumer " PRUMER_EXPECTED_VERSION "\r\n",
                        false, ""},
        CommandLineCase{"UnknownArgument", {"--hlep"}, 2, "", false, Refusal},
        CommandLineCase{"ArgumentAfterHelp", {"--help", "--hlep"}, 2, "", false, Refusal}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });

TEST(CommandLineOutput, VersionThatCannotBeWrittenEndsWithStatusOne) {
  const UniqueFd full = OpenOrThrow("/dev/full", O_WRONLY);
  const Outcome outcome = RunWithArguments({"--version"}, Stream::Descriptor(full.Get()));
  EXPECT_EQ(outcome.ending, ExitedWith(1));
}

}  // namespace
}  // namespace e2e
