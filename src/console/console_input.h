// The input side of the console text channel: standard input read as bytes in
// blocks of at most 128, and the number and line operations on it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace prumer {

namespace platform {
class Platform;
}

inline constexpr std::uint32_t InputBlockSize = 128;
inline constexpr std::size_t WordCapacity = 32;

// A byte stream read through a block buffer; its state is the channel's own.
struct ConsoleInput;

// The program's standard input.
extern ConsoleInput StandardInput;

// Puts the program's standard input over `system` as it is at start-up: not
// yet opened, nothing read. For running the dialogue more than once in one
// process over platforms of its own (dialogue/dialogue_run.h).
void ResetStandardInput(platform::Platform& system);

// Reads one number's word; 0 at end of input. A word that is not a number
// leaves code 106.
std::int32_t ReadInteger(ConsoleInput& input);

// ReadInteger, unless the input has ended for good before the number: then
// false, and every later read would give 0 too.
bool ReadIntegerUnlessEnded(ConsoleInput& input, std::int32_t& value);

// Discards the rest of the current line, its line feed included.
void SkipLine(ConsoleInput& input);

}  // namespace prumer
