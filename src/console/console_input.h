// The input side of the console text channel: standard input read as bytes in
// blocks of at most 128, and the number and line operations on it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "number/signed_decimal.h"
#include "platform/platform.h"

namespace prumer {

inline constexpr std::uint32_t InputBlockSize = 128;
inline constexpr std::size_t WordCapacity = 32;

// The channel's state. Its fields belong to console_input.cpp alone.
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

// The program's standard input.
extern ConsoleInput StandardInput;

// Reads one number's word; 0 at end of input. A word that is not a number
// leaves code 106.
std::int32_t ReadInteger(ConsoleInput& input);

// ReadInteger, unless the input has ended for good before the number: then
// false, and every later read would give 0 too.
bool ReadIntegerUnlessEnded(ConsoleInput& input, std::int32_t& value);

// Discards the rest of the current line, its line feed included.
void SkipLine(ConsoleInput& input);

// What ReadByte reports when the input has ended.
inline constexpr int EndOfInput = -1;

// The next byte, taken, or EndOfInput (a byte 26 is never taken).
int ReadByte(ConsoleInput& input);

// Skips bytes 0..32; true at end of input, false with a word byte next.
bool SkipBlanks(ConsoleInput& input);

}  // namespace prumer
