// prumer-check: a student's program held against prumer, case by case.
#include <cstdint>
#include <exception>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "check/options.h"
#include "check/tasks.h"
#include "console/standard_stream.h"
#include "dialogue/command_line.h"
#include "platform/platform.h"

namespace {

using prumer::platform::StandardStream;

void Write(StandardStream stream, std::string_view text) {
  // A report that cannot be written is lost; the exit status still tells.
  prumer::WriteToStandardStream(prumer::platform::SystemPlatform(), stream, text);
}

// All of standard input, as bytes, whatever the system.
std::string ReadStandardInput() {
  prumer::platform::Platform& system = prumer::platform::SystemPlatform();
  const prumer::platform::Handle handle = system.GetStdHandle(StandardStream::Input);
  std::string bytes;
  if (handle == prumer::platform::InvalidHandleValue) return bytes;
  std::uint8_t block[65536];
  std::uint32_t count = 0;
  while (system.ReadFile(handle, block, sizeof block, count) && count > 0) {
    bytes.append(reinterpret_cast<const char*>(block), count);
  }
  return bytes;
}

int Run(const std::vector<std::string>& arguments) {
  using namespace prumer::check;
  const Writer report = [](std::string_view text) { Write(StandardStream::Output, text); };
  const Writer problem = [](std::string_view text) { Write(StandardStream::Error, text); };
  try {
    const Options options = ParseOptions(arguments);
    switch (options.task) {
      case Task::Help: report(HelpText); return 0;
      case Task::Version: report("prumer-check " + std::string(prumer::Version) + "\n"); return 0;
      case Task::Validate: return ValidateOutput(options, ReadStandardInput(), problem);
      default: break;
    }
    const std::vector<Case> cases = SelectCases(options);
    switch (options.task) {
      case Task::List: return ListCases(cases, report);
      case Task::Export: return ExportCases(options, cases, report, problem);
      default: return CheckCommand(options, cases, report, problem);
    }
  } catch (const UsageError& error) {
    problem("prumer-check: " + error.text + "; see prumer-check --help\n");
  } catch (const std::exception& error) {
    problem("prumer-check: " + std::string(error.what()) + "\n");
  }
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  prumer::platform::PrepareProcess();
  const std::span<char*> given(argv, static_cast<std::size_t>(argc));
  return Run(std::vector<std::string>(given.begin() + (given.empty() ? 0 : 1), given.end()));
}
