// The program entry: start-up, the dialogue, and the end of the run.
#include <new>

#include "console/code_page.h"
#include "console/console_output.h"
#include "console/failure.h"
#include "console/failure_report.h"
#include "console/io_check.h"
#include "dialogue/averaging.h"
#include "platform/platform.h"

namespace {

void StartUp() {
  prumer::platform::PrepareProcess();
  prumer::platform::SetFloatingPointEnvironment();
  prumer::RecordAnsiCodePage();
}

// What is still buffered goes out last; a failure to write it is reported
// like any other, so lost output never ends a run as a success.
void EndNormally() {
  prumer::CloseOutput(prumer::StandardOutput);
  prumer::CheckIo();
}

// Called from a handler. The system's last-chance handling sees the failure
// first; when it takes the failure over (a debugger), the failure goes on
// unhandled and no report is made.
int ReportUnlessTakenOver(const prumer::Exception& failure) {
  if (!prumer::platform::OfferToLastChanceFilter(failure.Location())) throw;
  return prumer::ReportFailure(failure, prumer::StandardOutput);
}

}  // namespace

int main() {
  // Every failure from start-up to the last write ends in the report.
  try {
    StartUp();
    prumer::RunDialogue();
    EndNormally();
    return 0;
  } catch (const prumer::Exception& failure) {
    return ReportUnlessTakenOver(failure);
  } catch (const std::bad_alloc&) {
    return ReportUnlessTakenOver(prumer::EOutOfMemory(nullptr));
  }
}
