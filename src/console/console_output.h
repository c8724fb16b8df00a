// The output side of the console text channel: standard output written as
// bytes through one 128-byte buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "number/extended_real.h"
#include "platform/platform.h"

namespace prumer {

inline constexpr std::uint32_t OutputBufferSize = 128;
// Room past the block for the last piece put at the fill: a piece that runs
// over is written with the block and its overrun kept as the next block's start.
inline constexpr std::uint32_t OutputPieceCapacity = 16;

// The channel's state. Its fields belong to console_output.cpp alone.
struct ConsoleOutput {
  platform::Platform* platform;
  bool open = false;
  // Settled once when opened (false before): a console gets each statement's
  // output at once.
  bool characterDevice = false;
  platform::Handle handle = platform::InvalidHandleValue;
  // Once a write has failed, nothing more is written: the bytes after a lost
  // block would leave a gap in the stream that no reader can see.
  bool writeFailed = false;
  // Below OutputBufferSize between operations: a full block is written at once.
  std::uint32_t fill = 0;
  std::uint8_t buffer[OutputBufferSize + OutputPieceCapacity] = {};
};

// The program's standard output.
extern ConsoleOutput StandardOutput;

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

// Appends bytes, writing the buffer out each time it becomes full.
void PutBytes(ConsoleOutput& output, const std::uint8_t* data, std::size_t size);

// Hands the buffered bytes to the system and empties the buffer; returns the
// code of a failed write, else 0. After a failed write the bytes are dropped
// and 0 is returned: that failure has already been reported to the caller.
std::int32_t WriteBuffer(ConsoleOutput& output);

// Writes out what is still buffered at the end of the run and leaves the
// code of a failed write pending.
void CloseOutput(ConsoleOutput& output);

}  // namespace prumer
