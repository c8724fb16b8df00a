#include "dialogue/command_line.h"

#include <cstdint>
#include <string>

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
    "Exit status: 0 after a normal run, 1 after a failure reported on standard\r\n"
    "error, 2 after a wrong argument.\r\n"
    "\r\n"
    "The manual: man prumer (README.md beside the Windows program).\r\n";

bool WriteAll(platform::Platform& system, platform::StandardStream stream,
              std::string_view text) {
  const platform::Handle handle = system.GetStdHandle(stream);
  if (handle == platform::InvalidHandleValue) return false;
  while (!text.empty()) {
    std::uint32_t written = 0;
    if (!system.WriteFile(handle, reinterpret_cast<const std::uint8_t*>(text.data()),
                          static_cast<std::uint32_t>(text.size()), written) ||
        written == 0)
      return false;
    text.remove_prefix(written);
  }
  return true;
}

int Answer(platform::Platform& system, platform::StandardStream stream, std::string_view text,
           int status) {
  return WriteAll(system, stream, text) ? status : 1;
}

}  // namespace

std::optional<int> AnswerCommandLine(std::span<const char* const> arguments,
                                     platform::Platform& system) {
  if (arguments.empty()) return std::nullopt;
  const std::string_view first = arguments[0];
  if (arguments.size() == 1 && first == "--help")
    return Answer(system, platform::StandardStream::Output, HelpText, 0);
  if (arguments.size() == 1 && first == "--version")
    return Answer(system, platform::StandardStream::Output,
                  "prumer " + std::string(Version) + "\r\n", 0);
  // The first argument is refused unless it is one of the two answered
  // alone; then the one after it is.
  const bool firstIsKnown = first == "--help" || first == "--version";
  const std::string_view refused = firstIsKnown ? arguments[1] : first;
  return Answer(system, platform::StandardStream::Error,
                "prumer: unexpected argument '" + std::string(refused) +
                    "'; see prumer --help\r\n",
                UsageErrorStatus);
}

}  // namespace prumer
