// A standard stream as the console opens it, and the one writer of a whole
// text to a standard stream: the help, the version, a refusal, the report.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/platform.h"

namespace prumer {

struct OpenedStream {
  platform::Handle handle;
  // A console, which gets each statement's output at once.
  bool characterDevice;
};

// The stream's handle and kind; nothing when the process has no such stream:
// no handle, or one of no known type (a null handle gives that).
std::optional<OpenedStream> OpenStandardStream(platform::Platform& system,
                                               platform::StandardStream stream);

// Writes `bytes` to the stream with one write, as the channel writes a block:
// 0 on success, CodeOutputNotOpen when the stream is not open, else the
// system's code of the failed write.
std::int32_t WriteToStandardStream(platform::Platform& system, platform::StandardStream stream,
                                   std::string_view bytes);

}  // namespace prumer
