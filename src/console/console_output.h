// The output side of the console text channel: standard output written as
// bytes through one 128-byte buffer.
#pragma once

#include <cstdint>
#include <string_view>

#include "number/extended_real.h"

namespace prumer {

namespace platform {
class Platform;
}

inline constexpr std::uint32_t OutputBufferSize = 128;

// A byte stream written through one buffer; its state is the channel's own.
struct ConsoleOutput;

// The program's standard output.
extern ConsoleOutput StandardOutput;

// Puts the program's standard output over `system` as it is at start-up: not
// yet opened, nothing buffered, no failed write (dialogue/dialogue_run.h).
void ResetStandardOutput(platform::Platform& system);

// The text in the ANSI code page.
void WriteText(ConsoleOutput& output, std::u16string_view text);
// The shortest decimal form of the value.
void WriteInteger(ConsoleOutput& output, std::int32_t value);
// The fixed-point form, `decimals` places, blank-padded on the left to `width`.
void WriteFixed(ConsoleOutput& output, const ExtendedReal& value, int width, int decimals);
// CR LF, then FlushOutput's step.
void WriteLineEnd(ConsoleOutput& output);
// Writes the buffer out on a character device; elsewhere the bytes wait.
void FlushOutput(ConsoleOutput& output);

// Hands the buffered bytes to the system and empties the buffer; returns the
// code of a failed write, else 0. After a failed write the bytes are dropped
// and 0 is returned: that failure has already been reported to the caller.
std::int32_t WriteBuffer(ConsoleOutput& output);

// Writes out what is still buffered at the end of the run and leaves the
// code of a failed write pending.
void CloseOutput(ConsoleOutput& output);

}  // namespace prumer
