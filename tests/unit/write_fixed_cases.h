// The WriteFixed cases, width 6 and 2 decimals, shared by the tests of the
// text and of the arithmetic beneath it.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <limits>
#include <ostream>

namespace prumer {

struct FixedCase {
  const char* name;
  double value;  // widened unchanged, as the dialogue passes its mean
  const char* text;
};

inline void PrintTo(const FixedCase& c, std::ostream* os) { *os << c.name; }

// Each value is the double nearest to sum / count, the mean of a dialogue
// with `count` numbers that add up to `sum`. The rows are made at build time
// from tests/write_fixed_fractions.txt, which the cross-processor stage of CI
// reads too.
struct FixedFraction {
  const char* name;
  long long sum;
  int count;
  const char* text;
};

inline constexpr FixedFraction FixedTableFractions[] = {
#include "write_fixed_fractions.inc"
};

// The table's values: the division of two doubles that hold the sum and the
// count exactly is rounded once, to the nearest.
inline constexpr auto FixedTableCases = [] {
  std::array<FixedCase, std::size(FixedTableFractions)> cases{};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const FixedFraction& fraction = FixedTableFractions[i];
    cases[i] = {fraction.name,
                static_cast<double>(fraction.sum) / static_cast<double>(fraction.count),
                fraction.text};
  }
  return cases;
}();

// Means the dialogue produces, and carries through every digit.
inline constexpr FixedCase DialogueMeanCases[] = {
    {"TwentyEightThirds", 28.0 / 3, "  9.33"},
    {"FiveThirds", 5.0 / 3, "  1.67"},
    {"MinusFiveThirds", -5.0 / 3, " -1.67"},
    {"MinusSeven", -7.0, " -7.00"},
    {"ThreeQuarters", 0.75, "  0.75"},
    {"HalfOfMaxIntPlusOne", 1073741824.0, "1073741824.00"},
    {"NineDigitsHalfUp", 123456789.125, "123456789.13"},
    {"CarryIntoNewDigit", 99.999, "100.00"},
    {"CarryBelowSixteen", 15.999, " 16.00"},
    {"NegativeZeroKeepsItsSign", -0.0, " -0.00"},
    {"TenExactly", 10.0, " 10.00"},
    {"FiveAndFiveEighths", 56.625, " 56.63"},
};

// The ends of the doubles' range that a mean below 10^10 can reach.
inline constexpr FixedCase RangeEndCases[] = {
    {"SmallestSubnormal", std::numeric_limits<double>::denorm_min(), "  0.00"},
    {"MinusSmallestSubnormal", -std::numeric_limits<double>::denorm_min(), " -0.00"},
    {"SmallestNormal", std::numeric_limits<double>::min(), "  0.00"},
    // 9999999999.9999980926...: its digits carry into an eleventh.
    {"LargestBelowTenBillion", 9999999999.999998, "10000000000.00"},
};

}  // namespace prumer
