// The input side of the console text channel: standard input read as bytes in
// blocks of at most 128, and the number and line operations on it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace prumer {

inline constexpr std::uint32_t InputBlockSize = 128;
inline constexpr std::size_t WordCapacity = 32;

// A byte stream read through a block buffer; its state is the channel's own.
struct ConsoleInput;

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

}  // namespace prumer
