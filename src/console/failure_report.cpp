#include "console/failure_report.h"

#include <algorithm>
#include <new>
#include <optional>

#include "console/console_output.h"
#include "console/io_check.h"

namespace prumer {

namespace {

// Where the location lies in no module, it is taken to lie in the
// executable, one page past its start.
constexpr std::uintptr_t FallbackPageSize = 4096;
constexpr std::size_t ModuleNameCapacity = 260;

std::u16string BaseName(std::u16string_view path) {
  const std::size_t slash = path.rfind(platform::PathSeparator);
  std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  return std::u16string(name.substr(0, ModuleNameCapacity));
}

void AppendHex(std::u16string& text, std::uintptr_t value) {
  constexpr char16_t Digits[] = u"0123456789ABCDEF";
  char16_t hex[2 * sizeof value];
  int count = 0;
  do {
    hex[count++] = Digits[value & 15];
    value >>= 4;
  } while (value != 0);
  for (int pad = 8 - count; pad > 0; --pad) text += u'0';
  while (count > 0) text += hex[--count];
}

// Writes all that ConsoleOutput holds, then checks; the report must follow
// the dialogue's text.
void WriteOutRemainingOutput(ConsoleOutput& output) {
  if (const std::int32_t code = WriteBuffer(output); code != 0) IoErrorCode = code;
  CheckIo();
}

void WriteToStandardError(platform::Platform& system, const std::string& bytes) {
  const platform::Handle handle = system.GetStdHandle(platform::StandardStream::Error);
  if (handle == platform::InvalidHandleValue) return;
  std::uint32_t written = 0;
  system.WriteFile(handle, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                   static_cast<std::uint32_t>(bytes.size()), written);
}

// The report of memory that has run out, composed while memory is at hand:
// when it is needed, composing it could take memory that is no longer there.
// Only the offset's digits are filled in then.
struct PreparedOutOfMemoryReport {
  bool ready = false;
  std::string bytes;
  std::size_t offsetDigitsAt = 0;
  // Offsets are counted from the program's own module, which holds every
  // place that raises the failure.
  std::uintptr_t moduleBase = 0;
};

PreparedOutOfMemoryReport preparedOutOfMemoryReport;

constexpr std::size_t OffsetDigits = 8;

}  // namespace

void PrepareOutOfMemoryReport() {
  PreparedOutOfMemoryReport& prepared = preparedOutOfMemoryReport;
  if (prepared.ready) return;
  const FailurePlace place = LocateFailure(&prepared);
  prepared.moduleBase = reinterpret_cast<std::uintptr_t>(&prepared) - place.offset;
  const EOutOfMemory failure(nullptr);
  prepared.bytes = platform::WideCharToMultiByte(
      platform::CP_OEMCP, ComposeReport(failure, place.moduleName, 0));
  // The report for the highest offset differs from it in the offset's digits
  // alone, whatever the module name and the code page.
  const std::string highest = platform::WideCharToMultiByte(
      platform::CP_OEMCP, ComposeReport(failure, place.moduleName, 0xFFFFFFFF));
  if (highest.size() != prepared.bytes.size()) return;
  prepared.offsetDigitsAt = static_cast<std::size_t>(
      std::mismatch(prepared.bytes.begin(), prepared.bytes.end(), highest.begin()).first -
      prepared.bytes.begin());
  prepared.ready = prepared.offsetDigitsAt + OffsetDigits <= prepared.bytes.size();
}

int ReportOutOfMemory(const void* location, ConsoleOutput& output) {
  PreparedOutOfMemoryReport& prepared = preparedOutOfMemoryReport;
  if (const std::int32_t code = WriteBuffer(output); code != 0 || !prepared.ready) {
    // A failed write of the remaining output is reported in its place, as
    // with any failure.
    if (code != 0) IoErrorCode = code;
    return ReportFailure(EOutOfMemory(location), output);
  }
  std::uintptr_t offset =
      location == nullptr ? 0 : reinterpret_cast<std::uintptr_t>(location) - prepared.moduleBase;
  for (std::size_t i = OffsetDigits; i-- > 0; offset >>= 4) {
    prepared.bytes[prepared.offsetDigitsAt + i] = "0123456789ABCDEF"[offset & 15];
  }
  WriteToStandardError(*output.platform, prepared.bytes);
  WriteToStandardError(*output.platform, "\r\n");
  return 1;
}

FailurePlace LocateFailure(const void* location) {
  if (const std::optional<platform::Module> module = platform::ModuleOf(location)) {
    return {BaseName(module->path), reinterpret_cast<std::uintptr_t>(location) - module->base};
  }
  const auto address = reinterpret_cast<std::uintptr_t>(location);
  return {BaseName(platform::ExecutablePath()), address == 0 ? 0 : address - FallbackPageSize};
}

std::u16string ComposeReport(const Exception& failure, std::u16string_view moduleName,
                             std::uintptr_t offset) {
  std::u16string_view message = failure.Message();
  message = message.substr(0, message.find(u'\0'));

  std::u16string report = u"Exception ";
  report += failure.ClassName();
  report += u" in module ";
  report += moduleName;
  report += u" at ";
  AppendHex(report, offset);
  report += u".\r\n";
  report += message;
  if (!message.empty() && message.back() != u'.') report += u'.';
  report += u"\r\n";
  if (report.size() > ReportCapacity) report.resize(ReportCapacity);
  return report;
}

int ReportFailure(const Exception& failure, ConsoleOutput& output) {
  // A failed write of the remaining output is reported in place of the
  // failure itself; the buffer is empty after it, so the retry succeeds.
  std::optional<EInOutError> writeFailure;
  for (;;) {
    try {
      WriteOutRemainingOutput(output);
      break;
    } catch (const EInOutError& error) {
      writeFailure.emplace(error);
    }
  }
  const Exception& reported = writeFailure ? *writeFailure : failure;
  const FailurePlace place = LocateFailure(reported.Location());
  WriteToStandardError(*output.platform,
                       platform::WideCharToMultiByte(
                           platform::CP_OEMCP,
                           ComposeReport(reported, place.moduleName, place.offset)));
  WriteToStandardError(*output.platform, "\r\n");
  return 1;
}

namespace {

// Called from a handler, so that a failure the system takes over goes on
// as it was raised.
template <typename Report>
int ReportUnlessTakenOver(const void* location, Report report) {
  if (!platform::OfferToLastChanceFilter(location)) throw;
  return report();
}

}  // namespace

int RunReportingFailures(void (*run)(), ConsoleOutput& output) {
  try {
    PrepareOutOfMemoryReport();
    run();
    return 0;
  } catch (const EOutOfMemory& failure) {
    return ReportUnlessTakenOver(failure.Location(), [&] {
      return ReportOutOfMemory(failure.Location(), output);
    });
  } catch (const Exception& failure) {
    return ReportUnlessTakenOver(failure.Location(),
                                 [&] { return ReportFailure(failure, output); });
  } catch (const std::bad_alloc&) {
    return ReportUnlessTakenOver(nullptr, [&] { return ReportOutOfMemory(nullptr, output); });
  }
}

}  // namespace prumer
