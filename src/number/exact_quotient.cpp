#include "number/exact_quotient.h"

#include <bit>
#include <cassert>
#include <cmath>

namespace prumer {

double ExactQuotient(std::int64_t sum, std::int32_t count) {
  assert(count > 0);
  if (sum == 0) return 0.0;
  const bool negative = sum < 0;
  // Every magnitude, 2^63 included, fits unsigned.
  const std::uint64_t dividend = negative ? 0u - static_cast<std::uint64_t>(sum)
                                          : static_cast<std::uint64_t>(sum);
  const auto divisor = static_cast<std::uint64_t>(count);

  // Long division to a 64-bit significand plus a sticky bit for the rest.
  std::uint64_t significand = dividend / divisor;
  std::uint64_t remainder = dividend % divisor;
  int exponent = 0;
  if (significand == 0) {
    // Find the first quotient bit below the binary point.
    while (remainder < divisor) {
      remainder <<= 1;
      --exponent;
    }
    significand = 1;
    remainder -= divisor;
  }
  while (std::bit_width(significand) < 64) {
    remainder <<= 1;
    significand <<= 1;
    --exponent;
    if (remainder >= divisor) {
      remainder -= divisor;
      significand |= 1;
    }
  }

  // Round the 64 bits to 53, to nearest, ties to even.
  constexpr std::uint64_t Half = std::uint64_t{1} << 10;
  const std::uint64_t dropped = significand & (2 * Half - 1);
  std::uint64_t rounded = significand >> 11;
  exponent += 11;
  const bool sticky = remainder != 0;
  if (dropped > Half || (dropped == Half && (sticky || (rounded & 1) != 0))) ++rounded;
  const double magnitude = std::ldexp(static_cast<double>(rounded), exponent);
  return negative ? -magnitude : magnitude;
}

}  // namespace prumer
