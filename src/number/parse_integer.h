// A number's word, converted to characters, as a signed 32-bit integer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace prumer {

struct ParseResult {
  std::int32_t value;
  // 0 when the whole text is accepted, else the 1-based position at which
  // conversion stopped (one past the end when the text ends too early).
  std::size_t errorPosition;
};

// Optional blanks, an optional sign, then decimal digits or a hexadecimal
// prefix ("$", "x", "X", "0x", "0X") and hexadecimal digits, within 32 bits.
ParseResult ParseInteger(std::u16string_view text);

}  // namespace prumer
