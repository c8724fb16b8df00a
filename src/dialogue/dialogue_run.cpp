#include "dialogue/dialogue_run.h"

#include <cfenv>

#include "console/code_page.h"
#include "console/console_input.h"
#include "console/console_output.h"
#include "console/failure_report.h"
#include "console/io_check.h"
#include "dialogue/averaging.h"

namespace prumer {

namespace {

void ResetChannels(platform::Platform& system) {
  ResetStandardInput(system);
  ResetStandardOutput(system);
  IoErrorCode = 0;
}

}  // namespace

int RunWholeDialogue(platform::Platform& system) {
  // The caller's channels and floating-point environment come back however
  // the run ends.
  struct Restore {
    std::fenv_t environment{};
    Restore() { std::fegetenv(&environment); }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;
    ~Restore() {
      std::fesetenv(&environment);
      ResetChannels(platform::SystemPlatform());
    }
  } const restore;
  ResetChannels(system);
  platform::SetFloatingPointEnvironment();
  RecordAnsiCodePage();
  return RunReportingFailures(RunUntilNormalEnd, StandardOutput, system);
}

}  // namespace prumer
