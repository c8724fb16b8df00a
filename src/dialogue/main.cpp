// The program entry: start-up, then the dialogue within reach of the failure
// report; the exit status is 0 after a normal end, 1 after a report.
#include "console/code_page.h"
#include "console/console_output.h"
#include "console/failure_report.h"
#include "dialogue/averaging.h"
#include "platform/platform.h"

int main() {
  prumer::platform::PrepareProcess();
  prumer::platform::SetFloatingPointEnvironment();
  prumer::RecordAnsiCodePage();
  return prumer::RunReportingFailures(prumer::RunUntilNormalEnd, prumer::StandardOutput);
}
