// The command line of the built program: --help and --version answered,
// anything else refused, and in neither case does the dialogue start.
#include <fcntl.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/run_program.h"
#include "e2e/target_platform.h"

namespace e2e {
namespace {

// Runs the program with `arguments` and an input that never ends: a started
// dialogue would wait for it and fail the run by the time limit.
Outcome RunWithArguments(const std::vector<std::string>& arguments, Stream output, Stream error) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) FailSystemCall("pipe2");
  const UniqueFd reader(ends[0]), writer(ends[1]);
  std::vector<std::string> command = ProgramCommand();
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunToEnd(
      "", {.input = Stream::Descriptor(reader.Get()), .output = output, .error = error}, command);
}

// Where an output stream of the run goes: to the test, to a device that takes
// no byte, or nowhere. Only a captured stream is checked.
enum class Sink { Captured, Full, Closed };

struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  // Standard output: the whole of it, or (for the help) how it starts.
  std::string output;
  bool outputIsPrefix;
  std::string error;
  Sink outputSink = Sink::Captured;
  Sink errorSink = Sink::Captured;

  friend void PrintTo(const CommandLineCase& which, std::ostream* out) { *out << which.name; }
};

Stream StreamTo(Sink sink, const UniqueFd& full) {
  switch (sink) {
    case Sink::Captured: return Stream::Pipe();
    case Sink::Full: return Stream::Descriptor(full.Get());
    case Sink::Closed: return Stream::Closed();
  }
  return Stream::Pipe();
}

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, AnswersWithoutStartingTheDialogue) {
  const CommandLineCase& which = GetParam();
  if ((which.outputSink == Sink::Closed || which.errorSink == Sink::Closed) &&
      !Target().closedStreamsReplaced.empty())
    GTEST_SKIP() << Target().closedStreamsReplaced;
  const UniqueFd full = OpenOrThrow("/dev/full", O_WRONLY);
  const Outcome outcome = RunWithArguments(which.arguments, StreamTo(which.outputSink, full),
                                           StreamTo(which.errorSink, full));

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

// /dev/full fails every write with ENOSPC, the system code 112.
const std::string HelpNotWritten = "prumer: the help could not be written: I/O error 112\r\n";
const std::string VersionNotWritten =
    "prumer: the version could not be written: I/O error 112\r\n";

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLine,
    ::testing::Values(
        CommandLineCase{"Help", {"--help"}, 0, "Usage: prumer [--help | --version]\r\n", true, ""},
        CommandLineCase{"Version", {"--version"}, 0, "prumer " PRUMER_EXPECTED_VERSION "\r\n",
                        false, ""},
        CommandLineCase{"UnknownArgument", {"--hlep"}, 2, "", false, Refusal},
        CommandLineCase{"ArgumentAfterHelp", {"--help", "--hlep"}, 2, "", false, Refusal},
        CommandLineCase{"HelpToFullDevice", {"--help"}, 1, "", false, HelpNotWritten, Sink::Full},
        CommandLineCase{"VersionToFullDevice", {"--version"}, 1, "", false, VersionNotWritten,
                        Sink::Full},
        CommandLineCase{"VersionWithOutputClosed", {"--version"}, 1, "", false,
                        "prumer: the version could not be written: " +
                            Target().closedOutputMessage + "\r\n",
                        Sink::Closed},
        CommandLineCase{"VersionAndErrorToFullDevice", {"--version"}, 1, "", false, "", Sink::Full,
                        Sink::Full},
        CommandLineCase{"RefusalWithErrorClosed", {"--hlep"}, 2, "", false, "", Sink::Captured,
                        Sink::Closed},
        CommandLineCase{"RefusalToFullDevice", {"--help", "--hlep"}, 2, "", false, "",
                        Sink::Captured, Sink::Full}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
