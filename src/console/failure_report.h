// The top-level handling of a failure that nothing else handles: buffered
// output written out, a two-line report on standard error, exit status 1.
#pragma once

#include <cstdint>
#include <string>

#include "console/failure.h"
#include "platform/platform.h"

namespace prumer {

inline constexpr std::size_t ReportCapacity = 1024;

// "Exception <class> in module <module> at <offset>.\r\n<message><suffix>\r\n",
// cut to ReportCapacity characters.
std::u16string ComposeReport(const Exception& failure, std::u16string_view moduleName,
                             std::uintptr_t offset);

// The module name and offset a failure location is reported with.
struct FailurePlace {
  std::u16string moduleName;
  std::uintptr_t offset;
};
FailurePlace LocateFailure(const void* location);

struct ConsoleOutput;

// Runs `run` within reach of the failure report: 0 when it returns, else the
// escaping failure is reported (unless the system's last-chance handling
// takes it over: it then goes on unhandled) and the result is 1.
int RunReportingFailures(void (*run)(), ConsoleOutput& output);

// Writes out what `output` holds, then reports the failure (or the failure of
// that write instead) on the standard error of output's platform. Returns the
// exit status, 1.
int ReportFailure(const Exception& failure, ConsoleOutput& output);

// Composes the report of running out of memory while memory is at hand;
// RunReportingFailures does so before it runs anything.
void PrepareOutOfMemoryReport();

// ReportFailure for an EOutOfMemory raised at `location` (null when the place
// is not known), with the prepared report: it takes no memory.
int ReportOutOfMemory(const void* location, ConsoleOutput& output);

}  // namespace prumer
