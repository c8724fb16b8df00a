// The input side of the console text channel: standard input read as bytes in
// blocks of at most 128, and the number and line operations on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/io_check.h"
#include "number/signed_decimal.h"
#include "platform/platform.h"

namespace prumer {

inline constexpr std::uint32_t InputBlockSize = 128;
inline constexpr std::size_t WordCapacity = 32;
// The longest word cut by the end of a block that is carried to the front of
// the buffer for the next block to follow: a sign and ten digits.
inline constexpr std::uint32_t CutWordLimit = 11;
inline constexpr std::uint8_t EndOfInputMark = 26;

struct ConsoleInput {
  platform::Platform* platform;
  bool open = false;
  platform::Handle handle = platform::InvalidHandleValue;
  // Bytes [position, count) of the buffer are not yet taken.
  std::uint32_t position = 0;
  std::uint32_t count = 0;
  // A block after a carried cut word, and room past it for the number
  // reader's look ahead at the block's last word; the bytes there are never
  // delivered.
  std::uint8_t buffer[CutWordLimit + InputBlockSize + SignedDecimalReach] = {};
};

// The program's standard input.
extern ConsoleInput StandardInput;

// What ReadByte reports when the input has ended.
inline constexpr int EndOfInput = -1;

// Refills an exhausted buffer; returns the next byte or EndOfInput.
int RefillInput(ConsoleInput& input);

// The next byte, taken, or EndOfInput (a byte 26 is never taken).
inline int ReadByte(ConsoleInput& input) {
  if (input.position == input.count) return RefillInput(input);
  const std::uint8_t byte = input.buffer[input.position];
  if (byte == EndOfInputMark) return EndOfInput;
  ++input.position;
  return byte;
}

// Puts back the byte ReadByte has just taken.
inline void PutBackByte(ConsoleInput& input) { --input.position; }

// True when the input has ended for good: every later read reports its end.
inline bool AtPermanentEnd(const ConsoleInput& input) {
  return input.position < input.count && input.buffer[input.position] == EndOfInputMark;
}

// Skips bytes 0..32; true at end of input, false with a word byte next.
bool SkipBlanks(ConsoleInput& input);

struct ParseResult {
  std::int32_t value;
  // 0 when the whole text is accepted, else the 1-based position at which
  // conversion stopped (one past the end when the text ends too early).
  std::size_t errorPosition;
};

// Optional blanks, an optional sign, then decimal digits or a hexadecimal
// prefix ("$", "x", "X", "0x", "0X") and hexadecimal digits, within 32 bits.
ParseResult ParseInteger(std::u16string_view text);

// The common word, taken straight from the buffer when it stands at the read
// position: an optional sign and decimal digits that end inside the buffer at
// a blank byte or an end mark. Such a word is ASCII, which the code page gives
// back unchanged, and holds fewer than WordCapacity bytes, so ReadInteger's
// full way would collect the same bytes and parse them to the same value.
// Anything else (blanks first, a hex prefix, another byte, a word running on
// into the next block, a value out of range) is left untouched.
[[gnu::always_inline]] inline bool TakeDecimalWordInBuffer(ConsoleInput& input,
                                                          std::int32_t& value) {
  if (input.position >= input.count) [[unlikely]] return false;
  const std::uint8_t* const digitsEnd = TakeSignedDecimal(input.buffer + input.position, value);
  const std::uint8_t* const end = input.buffer + input.count;
  if (digitsEnd == nullptr || digitsEnd >= end || *digitsEnd > ' ') [[unlikely]] return false;
  input.position = static_cast<std::uint32_t>(digitsEnd - input.buffer);
  return true;
}

// ReadInteger's full way, once the common word has not been found: blanks
// skipped across blocks, then the word.
std::int32_t ReadIntegerThroughBlocks(ConsoleInput& input);

// Reads one number's word; 0 at end of input. A word that is not a number
// leaves code 106. Inline, so that the common word costs no call.
[[gnu::always_inline]] inline std::int32_t ReadInteger(ConsoleInput& input) {
  if (std::int32_t value; TakeDecimalWordInBuffer(input, value)) return value;
  return ReadIntegerThroughBlocks(input);
}

// SkipLine's way through the buffer and the blocks after it.
void SkipLineThroughBlocks(ConsoleInput& input);

// Discards the rest of the current line, its line feed included.
inline void SkipLine(ConsoleInput& input) {
  // The line feed that follows a number's word most of the time is taken
  // here, as the way through the blocks would take it, without a call.
  if (input.position < input.count && input.buffer[input.position] == '\n') [[likely]] {
    ++input.position;
    return;
  }
  SkipLineThroughBlocks(input);
}

}  // namespace prumer
