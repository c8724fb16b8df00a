// The console channels' state and the steps below their public operations.
// Only the channels' own units and the tests' fakes look inside: they define
// PRUMER_CHANNEL_STATE before including this header. Everyone else holds a
// channel by reference and works through console_input.h and console_output.h.
#pragma once

#if !defined(PRUMER_CHANNEL_STATE)
#error "a channel's state belongs to the channel's own units"
#endif

#include <cstddef>
#include <cstdint>

#include "console/console_input.h"
#include "console/console_output.h"
#include "number/signed_decimal.h"
#include "platform/platform.h"

namespace prumer {

struct ConsoleInput {
  platform::Platform* platform;
  bool open = false;
  platform::Handle handle = platform::InvalidHandleValue;
  // Bytes [position, count) of the buffer are not yet taken.
  std::uint32_t position = 0;
  std::uint32_t count = 0;
  // A block, and room past it for the number reader's look ahead at the
  // block's last word; the bytes there are never delivered.
  std::uint8_t buffer[InputBlockSize + SignedDecimalReach] = {};
};

// Room past the output block for the last piece put at the fill: a piece that
// runs over is written with the block and its overrun kept as the next
// block's start.
inline constexpr std::uint32_t OutputPieceCapacity = 16;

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

// What ReadByte reports when the input has ended.
inline constexpr int EndOfInput = -1;

// The next byte, taken, or EndOfInput (a byte 26 is never taken).
int ReadByte(ConsoleInput& input);

// Skips bytes 0..32; true at end of input, false with a word byte next.
bool SkipBlanks(ConsoleInput& input);

// Appends bytes, writing the buffer out each time it becomes full.
void PutBytes(ConsoleOutput& output, const std::uint8_t* data, std::size_t size);

}  // namespace prumer
