// The program entry: start-up, then either the answer to the command line or
// the dialogue within reach of the failure report; the exit status is 0 after
// a normal end, 1 after a report, 2 after a wrong argument.
#include <cstddef>
#include <optional>
#include <span>

#include "console/code_page.h"
#include "console/console_output.h"
#include "console/failure_report.h"
#include "dialogue/averaging.h"
#include "dialogue/command_line.h"
#include "platform/platform.h"

int main(int argc, char* argv[]) {
  prumer::platform::PrepareProcess();
  const std::span<const char* const> arguments(argv, static_cast<std::size_t>(argc));
  if (const std::optional<int> status = prumer::AnswerCommandLine(
          arguments.empty() ? arguments : arguments.subspan(1), prumer::platform::SystemPlatform()))
    return *status;
  prumer::platform::SetFloatingPointEnvironment();
  prumer::RecordAnsiCodePage();
  return prumer::RunReportingFailures(prumer::RunUntilNormalEnd, prumer::StandardOutput,
                                      prumer::platform::SystemPlatform());
}
