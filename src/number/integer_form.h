// The decimal form of a 32-bit integer put straight into bytes: the listing
// writes every number read.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace prumer {

// "-2147483648".
inline constexpr std::size_t LongestIntegerForm = 11;

// |value|, as (value ^ m) - m with m all ones for a negative value: compilers
// tend to branch on the sign of the plainer form, and the sign of random
// numbers is unforeseeable.
[[gnu::always_inline]] inline std::uint32_t Magnitude(std::int32_t value) {
  const std::uint32_t signMask = 0u - static_cast<std::uint32_t>(value < 0);
  return (static_cast<std::uint32_t>(value) ^ signMask) - signMask;
}

namespace integer_form_detail {

// The digits of 0 to 99 as 16-bit words, the first digit in the low byte:
// digits are produced two at a time.
inline constexpr auto DigitPairs = [] {
  std::array<std::uint16_t, 100> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(i)] =
        static_cast<std::uint16_t>(('0' + i / 10) | ('0' + i % 10) << 8);
  }
  return pairs;
}();

// '0' in each of eight bytes.
constexpr std::uint64_t EightZeroDigits = 0x3030303030303030u;

// Stores the low `Size` bytes of `bytes` at `at`, the lowest byte first, on
// every processor.
template <std::size_t Size>
[[gnu::always_inline]] inline void StoreBytes(std::uint8_t* at, std::uint64_t bytes) {
  if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
  std::memcpy(at, &bytes, Size);
}

// The eight digits of `value` (below 10^8), leading zeros included, as the
// bytes of a 64-bit word, the first digit lowest. The halves of four digits,
// then their pairs, then the pairs' digits are split in every lane at once,
// by multiplications by reciprocals that are exact over each lane's range.
[[gnu::always_inline]] inline std::uint64_t EightDigits(std::uint32_t value) {
  const std::uint64_t fours = value / 10'000 | std::uint64_t{value % 10'000} << 32;
  const std::uint64_t firstPairs = ((fours * 10486) >> 20) & 0x0000007F0000007Fu;
  // Each lane: (f << 16) - p * (100 << 16) + p, the rest of f after the pair p
  // above p itself.
  const std::uint64_t pairs = (fours << 16) - firstPairs * ((100 << 16) - 1);
  const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Fu;
  // Likewise the ones above the tens.
  return ((pairs << 8) - tens * ((10 << 8) - 1)) | EightZeroDigits;
}

}  // namespace integer_form_detail

// True when the magnitude's form has nine or ten digits.
[[gnu::always_inline]] inline bool HasNineOrTenDigits(std::uint32_t magnitude) {
  return magnitude >= 100'000'000;
}

// Puts the form of a value of nine or ten digits at `at`, where
// LongestIntegerForm bytes are free, and returns its length. Nothing branches
// on the sign or the count of digits: the head (sign and first one or two
// digits) is stored as four bytes, and the last eight digits over its spare
// bytes.
[[gnu::always_inline]] inline std::uint32_t PutNineOrTenDigitForm(std::uint8_t* at,
                                                                   std::int32_t value) {
  using namespace integer_form_detail;
  const std::uint32_t magnitude = Magnitude(value);
  const std::uint32_t first = magnitude / 100'000'000;
  const std::uint32_t nineDigits = first < 10 ? 1 : 0;
  const std::uint64_t firstDigits = std::uint64_t{DigitPairs[first]} >> (8 * nineDigits);
  const std::uint32_t sign = value < 0 ? 1 : 0;
  const std::uint32_t length = sign + 10 - nineDigits;
  StoreBytes<4>(at, firstDigits << (8 * sign) | ('-' * sign));
  StoreBytes<8>(at + length - 8, EightDigits(magnitude % 100'000'000));
  return length;
}

// Puts the form of any value at `at`, where LongestIntegerForm bytes are free,
// and returns its length.
std::uint32_t PutIntegerForm(std::uint8_t* at, std::int32_t value);

}  // namespace prumer
