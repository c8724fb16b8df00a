// The common number word read straight from its bytes: an optional sign and
// decimal digits, eight digits looked at in one step.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace prumer {

// TakeSignedDecimal looks at no byte at or past text + SignedDecimalReach,
// whatever the digits: callers keep that many bytes readable.
inline constexpr std::size_t SignedDecimalReach = 12;

namespace signed_decimal_detail {

struct DigitRun {
  // How many digits lead the eight bytes (0 to 8), and their value.
  std::uint32_t length;
  std::uint32_t value;
};

constexpr std::uint64_t EveryByte(std::uint8_t byte) { return 0x0101010101010101u * byte; }

[[gnu::always_inline]] inline DigitRun LeadingDigits(const std::uint8_t* bytes) {
  std::uint64_t window;
  std::memcpy(&window, bytes, sizeof window);
  // From here on byte k of the window is bytes[k], in its bits 8k to 8k + 7.
  if constexpr (std::endian::native == std::endian::big) window = __builtin_bswap64(window);

  // Less '0', a digit byte holds 0 to 9. Its top bit, and the top bit of it
  // plus 0x76, stay clear exactly then: any other byte sets one of them. A
  // borrow or carry only runs out of a byte that is no digit, into the bytes
  // after it, so the first byte that is no digit is found right.
  const std::uint64_t values = window - EveryByte('0');
  const std::uint64_t noDigit = (values | (values + EveryByte(0x76))) & EveryByte(0x80);
  const auto length = static_cast<std::uint32_t>(std::countr_zero(noDigit) / 8);
  if (length == 0) return {0, 0};

  // The digits moved to the top bytes, zeros before them, are combined into
  // pairs, fours and the eight by one multiplication each: byte k of
  // values * (10 * 256 + 1) holds 10 * d[k - 1] + d[k], and so on up.
  std::uint64_t digits = values << (64 - 8 * length);
  digits = ((digits & 0x0F0F0F0F0F0F0F0Fu) * (10 * 0x100 + 1)) >> 8;
  digits = ((digits & 0x00FF00FF00FF00FFu) * (100 * 0x10000 + 1)) >> 16;
  digits = ((digits & 0x0000FFFF0000FFFFu) * (10000 * 0x100000000u + 1)) >> 32;
  return {length, static_cast<std::uint32_t>(digits)};
}

}  // namespace signed_decimal_detail

// Reads an optional "+" or "-" and then 1 to 10 decimal digits at `text`.
// Returns the first byte after the digits and sets `value` when the signed
// value lies in the 32-bit range; otherwise (no digit, 11 digits or more, a
// value out of range) returns nullptr and leaves `value` alone. The bytes
// after the digits are not judged: the caller decides whether the word ends
// there. Leading zeros count as digits, as they do in a word.
[[gnu::always_inline]] inline const std::uint8_t* TakeSignedDecimal(const std::uint8_t* text, std::int32_t& value) {
  using namespace signed_decimal_detail;
  const bool negative = *text == '-';
  if (negative || *text == '+') ++text;
  const DigitRun first = LeadingDigits(text);
  if (first.length == 0) return nullptr;
  const std::uint8_t* digitsEnd = text + first.length;
  std::uint64_t magnitude = first.value;
  // A value in range has at most two digits more; they are few enough to be
  // taken one by one. More digits, leading zeros among them, are left out.
  if (first.length == 8) {
    for (int more = 0; more < 3; ++more, ++digitsEnd) {
      const unsigned digit = *digitsEnd - unsigned{'0'};
      if (digit > 9) break;
      if (more == 2) return nullptr;
      magnitude = magnitude * 10 + digit;
    }
  }
  if (magnitude > (negative ? 2147483648u : 2147483647u)) return nullptr;
  const auto pattern = static_cast<std::uint32_t>(magnitude);
  value = static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
  return digitsEnd;
}

}  // namespace prumer
