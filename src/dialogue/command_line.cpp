#include "dialogue/command_line.h"

#include <cstdint>
#include <string>

#include "console/io_check.h"
#include "console/standard_stream.h"

namespace prumer {

const std::string_view Version = PRUMER_VERSION;

namespace {

// Lines end with CR LF, as everything else the program writes.
constexpr std::string_view HelpText =
    "Usage: prumer [--help | --version]\r\n"
    "\r\n"
    "Asks how many whole numbers follow, reads them from standard input, one\r\n"
    "per line, lists them back and prints their mean with two decimals.\r\n"
    "\r\n"
    "A number is decimal (42, -7) or hexadecimal ($1F, x1F, 0x1F), within the\r\n"
    "signed 32-bit range. Numbers missing when the input ends count as 0.\r\n"
    "\r\n"
    "Options:\r\n"
    "  --help     print this help and exit\r\n"
    "  --version  print the version and exit\r\n"
    "\r\n"
    "Exit status: 0 after a normal run; 1 after a failure reported on standard\r\n"
    "error, such as this help or the version not being written; 2 after a wrong\r\n"
    "argument, even when its message could not be written.\r\n"
    "\r\n"
    "The manual: man prumer once installed, man ./prumer.1 beside the Linux\r\n"
    "program, README.md beside prumer.exe and prumer.js, doc/prumer.1 in the\r\n"
    "source tree. prumer-check, beside prumer in the Linux and Windows\r\n"
    "releases, checks a program written to do the same against prumer, byte\r\n"
    "for byte (man prumer-check, or its prumer-check.1).\r\n";

// Help or version on standard output; when it cannot be written, one line on
// standard error says so and why, as far as that stream can still be written.
int WriteAnswer(platform::Platform& system, std::string_view answer, std::string_view text) {
  const std::int32_t code = WriteToStandardStream(system, platform::StandardStream::Output, text);
  if (code == 0) return 0;
  const std::u16string message = IoErrorMessage(code);
  std::string reason(message.size() * platform::MaxBytesPerUnit, '\0');
  reason.resize(platform::WideCharToMultiByte(platform::OemCodePage, message, reason.data()));
  WriteToStandardStream(
      system, platform::StandardStream::Error,
      "prumer: the " + std::string(answer) + " could not be written: " + reason + "\r\n");
  return 1;
}

}  // namespace

std::optional<int> AnswerCommandLine(std::span<const char* const> arguments,
                                     platform::Platform& system) {
  if (arguments.empty()) return std::nullopt;
  const std::string_view first = arguments[0];
  if (arguments.size() == 1 && first == "--help") return WriteAnswer(system, "help", HelpText);
  if (arguments.size() == 1 && first == "--version")
    return WriteAnswer(system, "version", "prumer " + std::string(Version) + "\r\n");
  // The first argument is refused unless it is one of the two answered
  // alone; then the one after it is.
  const bool firstIsKnown = first == "--help" || first == "--version";
  const std::string_view refused = firstIsKnown ? arguments[1] : first;
  // The status tells of the refusal even when its line is lost.
  WriteToStandardStream(
      system, platform::StandardStream::Error,
      "prumer: unexpected argument '" + std::string(refused) + "'; see prumer --help\r\n");
  return UsageErrorStatus;
}

}  // namespace prumer
