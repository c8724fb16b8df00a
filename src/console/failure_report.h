// The top-level handling of a failure that nothing else handles: buffered
// output written out, a two-line report on standard error, exit status 1.
// Making the report takes no memory, so that running out of it is reported
// like any other failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/failure.h"
#include "platform/platform.h"

namespace prumer {

inline constexpr std::size_t ReportCapacity = 1024;

// "Exception <class> in module <module> at <offset>.\r\n<message><suffix>\r\n",
// cut to ReportCapacity characters.
struct ReportText {
  char16_t units[ReportCapacity];
  std::size_t length = 0;

  std::u16string_view View() const { return {units, length}; }
};
ReportText ComposeReport(const Exception& failure, std::u16string_view moduleName,
                         std::uintptr_t offset);

// The module name and offset a failure location is reported with.
struct FailurePlace {
  platform::ModuleName moduleName;
  std::uintptr_t offset = 0;
};
FailurePlace LocateFailure(const void* location);

struct ConsoleOutput;

// Runs `run` within reach of the failure report: 0 when it returns, else the
// escaping failure is reported on the standard error of `system` (unless the
// system's last-chance handling takes it over: it then goes on unhandled) and
// the result is 1. Memory that runs out on the way is reported as EOutOfMemory.
int RunReportingFailures(void (*run)(), ConsoleOutput& output, platform::Platform& system);

// Writes out what `output` holds, then reports the failure (or the failure of
// that write instead) on the standard error of `system`. Returns the exit
// status, 1.
int ReportFailure(const Exception& failure, ConsoleOutput& output, platform::Platform& system);

}  // namespace prumer
