// The fixed-point form of a real: the digits are taken by scaling in the
// extended format, then rounded half up as decimal digits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "number/extended_real.h"

namespace prumer {

// A magnitude m scaled by exact steps of powers of ten into [1, 16) (m itself
// when below 10), so that m is about scaled * 10^exponent10.
struct DecimalScaling {
  int exponent10;
  ExtendedReal scaled;
};
// m is finite and not negative.
DecimalScaling ScaleByPowersOfTen(const ExtendedReal& magnitude);

// scaled * 10^17 rounded to an integer, for a scaled value of [0, 16) as
// ScaleByPowersOfTen gives: at most 1.6 * 10^18, so 18 digits, or 19 with a
// lead "1".
std::uint64_t SeventeenPlaceDigits(const ExtendedReal& scaled);

// The fixed-point form of a value of magnitude below 10^10: its digits
// rounded half up to `decimals` places (0 to 20), blank-padded on the left
// to `width` (0 to 32), never cut. Returns the length written to `text`.
inline constexpr std::size_t FixedTextCapacity = 64;
std::size_t FormatFixed(const ExtendedReal& value, int width, int decimals, char* text);

}  // namespace prumer
