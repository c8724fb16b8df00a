// The command line: without arguments the dialogue runs; --help and --version
// are answered instead of it; anything else is refused before it starts.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "platform/platform.h"

namespace prumer {

// The version the build was configured with.
extern const std::string_view Version;

// The exit status for an argument the program does not take.
inline constexpr int UsageErrorStatus = 2;

// Answers the arguments that follow the program name: nothing when the
// dialogue is to run, else the exit status to end with, after the answer has
// been written (help and version to standard output, a refusal to standard
// error). Help or version that cannot be written in full ends with status 1,
// after a line on standard error that says why; a refusal ends with
// UsageErrorStatus whether or not it could be written.
std::optional<int> AnswerCommandLine(std::span<const char* const> arguments,
                                     platform::Platform& system);

}  // namespace prumer
