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
// with `count` numbers that add up to `sum`. The cross-processor stage of CI
// reads this table, one case a line, for the dialogues it runs.
struct FixedFraction {
  const char* name;
  long long sum;
  int count;
  const char* text;
};

inline constexpr FixedFraction FixedTableFractions[] = {
    {"FiveHalves", 5, 2, "  2.50"},
    {"OneThird", 1, 3, "  0.33"},
    {"MinusOneThird", -1, 3, " -0.33"},
    {"TwoThirds", 2, 3, "  0.67"},
    {"Zero", 0, 5, "  0.00"},
    {"OneEighth", 1, 8, "  0.13"},
    {"MinusOneEighth", -1, 8, " -0.13"},
    {"OneFortieth", 1, 40, "  0.03"},
    // 0.07499999999999999722...: its 17 digits round to ...7500, then half up.
    {"ThreeFortieths", 3, 40, "  0.08"},
    // 0.17499999999999998889...: its 17 digits keep the 4.
    {"SevenFortieths", 7, 40, "  0.17"},
    {"NinetySevenEighths", 97, 8, " 12.13"},
    {"EightHundredOneEighths", 801, 8, "100.13"},
    {"MaxInt", 2147483647, 1, "2147483647.00"},
    {"MinInt", -2147483648, 1, "-2147483648.00"},
    {"SmallNegative", -1, 1000, " -0.00"},
    {"RoundsUpToTen", 9999, 1000, " 10.00"},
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
