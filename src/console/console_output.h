// The output side of the console text channel: standard output written as
// bytes through one 128-byte buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/extended_real.h"
#include "console/fixed_format.h"
#include "console/io_check.h"
#include "platform/platform.h"

namespace prumer {

inline constexpr std::uint32_t OutputBufferSize = 128;

struct ConsoleOutput {
  platform::Platform* platform;
  bool open = false;
  // Settled once when opened: a console gets each statement's output at once.
  bool characterDevice = false;
  platform::Handle handle = platform::InvalidHandleValue;
  // Once a write has failed, nothing more is written: the bytes after a lost
  // block would leave a gap in the stream that no reader can see.
  bool writeFailed = false;
  std::uint32_t fill = 0;
  std::uint8_t buffer[OutputBufferSize] = {};
};

// The program's standard output.
extern ConsoleOutput StandardOutput;

// Appends bytes, writing the buffer out each time it becomes full.
void PutBytes(ConsoleOutput& output, const std::uint8_t* data, std::size_t size);

// Hands the buffered bytes to the system and empties the buffer; returns the
// code of a failed write, else 0. After a failed write the bytes are dropped
// and 0 is returned: that failure has already been reported to the caller.
std::int32_t WriteBuffer(ConsoleOutput& output);

// Writes the buffer out on a character device; elsewhere the bytes wait.
void FlushOutput(ConsoleOutput& output);

void WriteText(ConsoleOutput& output, std::u16string_view text);
void WriteInteger(ConsoleOutput& output, std::int32_t value);
void WriteFixed(ConsoleOutput& output, const ExtendedReal& value, int width, int decimals);
void WriteLineEnd(ConsoleOutput& output);

// Writes out what is still buffered at the end of the run and leaves the
// code of a failed write pending.
void CloseOutput(ConsoleOutput& output);

}  // namespace prumer
