#include "number/signed_decimal.h"

#include <bit>
#include <cassert>
#include <cstring>

namespace prumer {

namespace {

constexpr std::uint64_t EveryByte(std::uint8_t byte) { return 0x0101010101010101u * byte; }

// Eight bytes from `bytes` on: byte k of the result is bytes[k], in its bits
// 8k to 8k + 7, on every processor.
std::uint64_t Window(const std::uint8_t* bytes) {
  std::uint64_t window;
  std::memcpy(&window, bytes, sizeof window);
  if constexpr (std::endian::native == std::endian::big) window = __builtin_bswap64(window);
  return window;
}

// Of eight bytes less '0' each, the top bit of each byte that held no digit.
// A digit byte holds 0 to 9: its top bit, and the top bit of it plus 0x76,
// stay clear exactly then, and any other byte sets one of them. A borrow or
// carry only runs out of a byte that is no digit, into the bytes after it, so
// the first byte that is no digit is found right.
std::uint64_t NoDigitBytes(std::uint64_t values) {
  return (values | (values + EveryByte(0x76))) & EveryByte(0x80);
}

// The value of the eight digits that bytes 0 to 7 hold less '0' each, or of
// fewer digits moved to the top bytes with zeros before them. They are
// combined into pairs, fours and the eight by one multiplication each: byte k
// of digits * (10 * 256 + 1) holds 10 * d[k - 1] + d[k], and so on up; every
// byte holds 0 to 9 here, so the first step needs no mask.
std::uint32_t DigitsValue(std::uint64_t digits) {
  assert(NoDigitBytes(digits) == 0);
  digits = (digits * (10 * 0x100 + 1)) >> 8;
  digits = ((digits & 0x00FF00FF00FF00FFu) * (100 * 0x10000 + 1)) >> 16;
  digits = ((digits & 0x0000FFFF0000FFFFu) * (10000 * 0x100000000u + 1)) >> 32;
  return static_cast<std::uint32_t>(digits);
}

}  // namespace

const std::uint8_t* TakeSignedDecimal(const std::uint8_t* text, std::int32_t& value) {
  const bool negative = *text == '-';
  if (negative || *text == '+') ++text;
  const std::uint64_t first = Window(text) - EveryByte('0');
  std::uint64_t magnitude;
  std::uint32_t length;
  if (const std::uint64_t noDigit = NoDigitBytes(first); noDigit != 0) {
    length = static_cast<std::uint32_t>(std::countr_zero(noDigit) / 8);
    if (length == 0) [[unlikely]] return nullptr;
    magnitude = DigitsValue(first << (64 - 8 * length));
  } else {
    // Eight digits or more, as most of the 32-bit range has. The one or two
    // digits after the eighth are counted, and the value is put together
    // without a branch on their count, which is unforeseeable in random
    // numbers: from the last eight digits and the ones before them, moved to
    // the top of two bytes.
    const std::uint64_t next = Window(text + 8) - EveryByte('0');
    const auto more = static_cast<std::uint32_t>(std::countr_zero(NoDigitBytes(next)) / 8);
    if (more > 2) [[unlikely]] return nullptr;
    length = 8 + more;
    const std::uint64_t leading = (first << (16 - 8 * more)) & 0xFFFF;
    magnitude = ((leading & 0xFF) * 10 + (leading >> 8)) * 100'000'000 +
                DigitsValue(Window(text + more) - EveryByte('0'));
  }
  // Branch-free too: the sign of random numbers is as unforeseeable. The
  // value is (m ^ s) - s, s all ones for a negative sign.
  if (magnitude > 2147483647u + static_cast<std::uint64_t>(negative)) [[unlikely]] return nullptr;
  const std::uint32_t signMask = 0u - static_cast<std::uint32_t>(negative);
  value = static_cast<std::int32_t>((static_cast<std::uint32_t>(magnitude) ^ signMask) - signMask);
  return text + length;
}

}  // namespace prumer
