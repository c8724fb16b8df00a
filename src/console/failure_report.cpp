#include "console/failure_report.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <optional>
#include <utility>

#include "console/console_output.h"
#include "console/io_check.h"
#include "console/standard_stream.h"

namespace prumer {

namespace {

// Where the location lies in no module, it is taken to lie in the
// executable, one page past its start.
constexpr std::uintptr_t FallbackPageSize = 4096;

// Appends to the report as far as its capacity allows.
void Append(ReportText& report, std::u16string_view text) {
  report.length += text.substr(0, ReportCapacity - report.length)
                       .copy(report.units + report.length, ReportCapacity - report.length);
}

void AppendHex(ReportText& report, std::uintptr_t value) {
  constexpr char16_t Digits[] = u"0123456789ABCDEF";
  char16_t hex[2 * sizeof value];
  std::size_t count = 0;
  do {
    hex[count++] = Digits[value & 15];
    value >>= 4;
  } while (value != 0);
  for (std::size_t pad = count; pad < 8; ++pad) Append(report, u"0");
  std::reverse(hex, hex + count);
  Append(report, {hex, count});
}

// Writes all that ConsoleOutput holds, then checks; the report must follow
// the dialogue's text.
void WriteOutRemainingOutput(ConsoleOutput& output) {
  if (const std::int32_t code = WriteBuffer(output); code != 0) IoErrorCode = code;
  CheckIo();
}

void WriteReport(const Exception& failure, platform::Platform& system) {
  // Static: a report is made once in a run, and when memory has run out the
  // stack may not grow to hold it.
  static FailurePlace place;
  static ReportText report;
  static char bytes[ReportCapacity * platform::MaxBytesPerUnit];
  place = LocateFailure(failure.Location());
  report = ComposeReport(failure, place.moduleName.View(), place.offset);
  const std::size_t size = platform::WideCharToMultiByte(platform::OemCodePage, report.View(), bytes);
  // A report that cannot be written is lost; the exit status still tells.
  WriteToStandardStream(system, platform::StandardStream::Error, {bytes, size});
  WriteToStandardStream(system, platform::StandardStream::Error, "\r\n");
}

// Where RunReportingFailures reports, for a failure reported where it arises.
ConsoleOutput* guardedOutput = &StandardOutput;
platform::Platform* guardedSystem = &platform::SystemPlatform();

// Operator new finds no memory: nothing that the program could do without it
// is worth a failure that needs memory to be thrown.
void ReportMemoryRunOut() { RaiseOutOfMemory(nullptr); }

}  // namespace

FailurePlace LocateFailure(const void* location) {
  if (const std::optional<platform::Module> module = platform::ModuleOf(location))
    return {module->name, reinterpret_cast<std::uintptr_t>(location) - module->start};
  const auto address = reinterpret_cast<std::uintptr_t>(location);
  return {platform::ExecutableName(), address == 0 ? 0 : address - FallbackPageSize};
}

ReportText ComposeReport(const Exception& failure, std::u16string_view moduleName,
                         std::uintptr_t offset) {
  std::u16string_view message = failure.Message();
  message = message.substr(0, message.find(u'\0'));

  ReportText report;
  Append(report, u"Exception ");
  Append(report, failure.ClassName());
  Append(report, u" in module ");
  Append(report, moduleName);
  Append(report, u" at ");
  AppendHex(report, offset);
  Append(report, u".\r\n");
  Append(report, message);
  if (!message.empty() && message.back() != u'.') Append(report, u".");
  Append(report, u"\r\n");
  return report;
}

// NOLINTNEXTLINE(misc-no-recursion): once at most; the failed write it reports empties the buffer
int ReportFailure(const Exception& failure, ConsoleOutput& output, platform::Platform& system) {
  try {
    WriteOutRemainingOutput(output);
  } catch (const EInOutError& writeFailure) {
    // Reported in place of the failure itself; the buffer is empty after a
    // failed write, so this second report writes nothing before it.
    return ReportFailure(writeFailure, output, system);
  }
  WriteReport(failure, system);
  return 1;
}

void RaiseOutOfMemory(const void* location) {
  // Declined, the failure goes on unhandled, as a thrown one would.
  if (!platform::OfferToLastChanceFilter(location)) std::abort();
  std::exit(ReportFailure(EOutOfMemory(location), *guardedOutput, *guardedSystem));
}

int RunReportingFailures(void (*run)(), ConsoleOutput& output, platform::Platform& system) {
  // The guard is the caller's again once the run has ended, however it ends.
  struct Guard {
    ConsoleOutput* output;
    platform::Platform* system;
    std::new_handler newHandler;
    ~Guard() {
      guardedOutput = output;
      guardedSystem = system;
      std::set_new_handler(newHandler);
    }
  } const previous{std::exchange(guardedOutput, &output), std::exchange(guardedSystem, &system),
                   std::set_new_handler(ReportMemoryRunOut)};
  try {
    run();
    return 0;
  } catch (const Exception& failure) {
    if (!platform::OfferToLastChanceFilter(failure.Location())) throw;
    return ReportFailure(failure, output, system);
  }
}

}  // namespace prumer
