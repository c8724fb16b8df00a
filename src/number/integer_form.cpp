#include "number/integer_form.h"

#include <array>
#include <bit>
#include <cassert>

namespace prumer {

namespace {

// |value|, as (value ^ m) - m with m all ones for a negative value: compilers
// tend to branch on the sign of the plainer form, and the sign of random
// numbers is unforeseeable.
std::uint32_t AbsoluteValue(std::int32_t value) {
  const std::uint32_t signMask = 0u - static_cast<std::uint32_t>(value < 0);
  return (static_cast<std::uint32_t>(value) ^ signMask) - signMask;
}

// The digits of 0 to 99 as 16-bit words, the first digit in the low byte:
// digits are produced two at a time.
constexpr auto DigitPairs = [] {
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
// every processor. The compiler's own copy, a single store: the C library's
// fortified memcpy would check it against the buffer's room, a call for
// every number listed, where LongestIntegerForm bounds it already.
template <std::size_t Size>
void StoreBytes(std::uint8_t* at, std::uint64_t bytes) {
  if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
  __builtin_memcpy(at, &bytes, Size);
}

// The eight digits of `value` (below 10^8), leading zeros included, as the
// bytes of a 64-bit word, the first digit lowest. The halves of four digits,
// then their pairs, then the pairs' digits are split in every lane at once,
// by multiplications by reciprocals that are exact over each lane's range.
std::uint64_t EightDigits(std::uint32_t value) {
  assert(value < 100'000'000);
  const std::uint64_t fours = value / 10'000 | std::uint64_t{value % 10'000} << 32;
  const std::uint64_t firstPairs = ((fours * 10486) >> 20) & 0x0000007F0000007Fu;
  // Each lane: (f << 16) - p * (100 << 16) + p, the rest of f after the pair p
  // above p itself.
  const std::uint64_t pairs = (fours << 16) - firstPairs * ((100 << 16) - 1);
  const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Fu;
  // Likewise the ones above the tens.
  return ((pairs << 8) - tens * ((10 << 8) - 1)) | EightZeroDigits;
}

// True when the magnitude's form has nine or ten digits.
bool HasNineOrTenDigits(std::uint32_t magnitude) { return magnitude >= 100'000'000; }

// Puts the form of a value of nine or ten digits at `at`, where
// LongestIntegerForm bytes are free, and returns its length. Nothing branches
// on the sign or the count of digits: the head (sign and first one or two
// digits) is stored as four bytes, and the last eight digits over its spare
// bytes.
std::uint32_t PutNineOrTenDigitForm(std::uint8_t* at, std::int32_t value) {
  const std::uint32_t magnitude = AbsoluteValue(value);
  assert(HasNineOrTenDigits(magnitude));
  const std::uint32_t first = magnitude / 100'000'000;
  const std::uint32_t nineDigits = first < 10 ? 1 : 0;
  const std::uint64_t firstDigits = std::uint64_t{DigitPairs[first]} >> (8 * nineDigits);
  const std::uint32_t sign = value < 0 ? 1 : 0;
  const std::uint32_t length = sign + 10 - nineDigits;
  StoreBytes<4>(at, firstDigits << (8 * sign) | static_cast<std::uint64_t>('-' * sign));
  StoreBytes<8>(at + length - 8, EightDigits(magnitude % 100'000'000));
  return length;
}

// DigitThresholds[k] is the least number of k + 1 digits (0 for one digit).
constexpr std::array<std::uint32_t, 10> DigitThresholds = {
    0, 10, 100, 1'000, 10'000, 100'000, 1'000'000, 10'000'000, 100'000'000, 1'000'000'000};

// How many decimal digits the shortest form of `magnitude` has. A number of b
// significant bits has floor(b * log10(2)) or one more digits; 1233 / 4096 is
// log10(2) to enough places for every b up to 32.
std::uint32_t DecimalLength(std::uint32_t magnitude) {
  const auto fewest = static_cast<std::uint32_t>((std::bit_width(magnitude) * 1233) >> 12);
  return fewest + (magnitude >= DigitThresholds[fewest] ? 1 : 0);
}

}  // namespace

std::uint32_t PutIntegerForm(std::uint8_t* at, std::int32_t value) {
  std::uint32_t magnitude = AbsoluteValue(value);
  if (HasNineOrTenDigits(magnitude)) return PutNineOrTenDigitForm(at, value);
  // Fewer digits: written pair by pair from the last.
  const std::uint32_t length = (value < 0 ? 1 : 0) + DecimalLength(magnitude);
  // No sign: the first digit takes its byte.
  at[0] = '-';
  std::uint8_t* end = at + length;
  while (magnitude >= 100) {
    end -= 2;
    StoreBytes<2>(end, DigitPairs[magnitude % 100]);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    StoreBytes<2>(end - 2, DigitPairs[magnitude]);
  } else {
    end[-1] = static_cast<std::uint8_t>('0' + magnitude);
  }
  return length;
}

void PutDigits(std::uint8_t* at, std::uint64_t value, std::size_t count) {
  assert(count <= 20);
  for (std::uint8_t* end = at + count; end != at; value /= 10) {
    *--end = static_cast<std::uint8_t>('0' + value % 10);
  }
}

}  // namespace prumer
