/*
 * Checks the arithmetic of a software real with a sign, a 64-bit significand and a binary
 * exponent, bit for bit rather than within a tolerance. Except for the death test, the tests walk
 * tables of cases and print the failing row's name or operands. Widening, products, quotients and
 * decimal scaling are judged by one shared comparison of the three parts, while integer rounding
 * and ordering are compared directly. The tests share no state, so they can run in any order.
 */
#include "number/extended_real.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <compare>
#include <cstdint>
#include <limits>

#include "number/fixed_format.h"
#include "scaled_digits.h"

namespace prumer {
namespace {

// The significand of a power of two: a nonzero value is kept with bit 63 set and stands for
// significand / 2^63 * 2^exponent, so 1.0 is TopBit with exponent 0.
constexpr std::uint64_t TopBit = std::uint64_t{1} << 63;

struct Bits {
  bool negative;
  std::uint64_t significand;
  int exponent;
};

::testing::AssertionResult HasBits(const ExtendedReal& value, const Bits& expected) {
  // A zero has no meaningful exponent, so the 0 in the expected bits of a zero is only a filler.
  // Its sign still counts, which keeps -0.0 apart from 0.0.
  const bool exponentMatters = expected.significand != 0;
  if (value.SignBit() == expected.negative && value.Significand() == expected.significand &&
      (!exponentMatters || value.BinaryExponent() == expected.exponent)) {
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << std::hex << "got sign " << value.SignBit() << " significand 0x"
          << value.Significand();
  if (!value.IsZero()) failure << std::dec << " exponent " << value.BinaryExponent();
  return failure;
}

struct WideningCase {
  const char* name;
  double value;
  Bits bits;
};

// Subnormals must come out normalized too. The largest is (2^52 - 1) * 2^-1074: its 52 ones move
// up to bit 63, leaving twelve zero bits below, and the exponent becomes -1074 + 51 = -1023.
TEST(ExtendedRealTest, WidensEveryKindOfDoubleExactly) {
  const WideningCase cases[] = {
      {"zero", 0.0, {false, 0, 0}},
      {"negative zero", -0.0, {true, 0, 0}},
      {"one", 1.0, {false, TopBit, 0}},
      {"minus three quarters", -0.75, {true, 0xC000'0000'0000'0000, -1}},
      {"smallest subnormal", std::numeric_limits<double>::denorm_min(), {false, TopBit, -1074}},
      {"largest subnormal", DBL_MIN - std::numeric_limits<double>::denorm_min(),
       {false, 0xFFFF'FFFF'FFFF'F000, -1023}},
      {"smallest normal", DBL_MIN, {false, TopBit, -1022}},
      {"largest", -DBL_MAX, {true, 0xFFFF'FFFF'FFFF'F800, 1023}},
  };
  for (const WideningCase& c : cases) {
    EXPECT_TRUE(HasBits(ExtendedReal(c.value), c.bits)) << c.name;
  }
}

// Operands are whole numbers of up to 64 bits, so they enter without rounding and any rounding
// seen belongs to the operation. The expected bits are for positive operands; the loops derive the
// negated ones.
struct OperationCase {
  const char* name;
  std::uint64_t left;
  std::uint64_t right;
  Bits bits;
};

// The tie rows have 65-bit products. (2^32 + 1)^2 = 2^64 + 2^33 + 1 drops a final 1, exactly half
// a unit, and the kept part is even, so it stays. With 2^32 + 3 as the right factor the kept part
// is odd and goes up by one.
TEST(ExtendedRealTest, ProductRoundsToNearestTiesToEven) {
  const OperationCase cases[] = {
      {"exact", 1'000'000'000, 100'000'000, {false, 0xB1A2'BC2E'C500'0000, 56}},
      {"tie, even kept", 0x1'0000'0001, 0x1'0000'0001, {false, 0x8000'0001'0000'0000, 64}},
      {"tie, odd rounded up", 0x1'0000'0001, 0x1'0000'0003, {false, 0x8000'0002'0000'0002, 64}},
      {"below half", 0x2'0000'0001, 0x1'0000'0001, {false, 0x8000'0000'C000'0000, 65}},
      {"above half", 0x2'0000'0003, 0x1'0000'0001, {false, 0x8000'0001'4000'0001, 65}},
      // 31 * 1190112520884487201 = 2^65 - 1: 65 ones round up into 2^65.
      {"carry into the next power of two", 31, 1'190'112'520'884'487'201, {false, TopBit, 65}},
  };
  for (const OperationCase& c : cases) {
    const ExtendedReal left = ExtendedReal::FromInteger(c.left);
    const ExtendedReal right = ExtendedReal::FromInteger(c.right);
    EXPECT_TRUE(HasBits(left * right, c.bits)) << c.name;
    EXPECT_TRUE(HasBits(right * left, c.bits)) << c.name;
    const Bits negated{!c.bits.negative, c.bits.significand, c.bits.exponent};
    // Multiplying by -1 is exact, so only the sign may change: rounding must depend on the
    // magnitude alone.
    EXPECT_TRUE(HasBits(ExtendedReal(-1.0) * left * right, negated)) << c.name;
  }
}

// Smaller and larger refer to the significands: 1 / 3 divides 1.0 by 1.5 * 2^1, giving 2/3 * 2^-1,
// which normalizes to exponent -2. There is no tie row because a quotient of two 64-bit
// significands never falls exactly halfway.
TEST(ExtendedRealTest, QuotientRoundsToNearest) {
  const OperationCase cases[] = {
      {"exact", 100'000'000'000'000'000, 1'000'000'000, {false, 0xBEBC'2000'0000'0000, 26}},
      {"smaller dividend, rounded up", 1, 3, {false, 0xAAAA'AAAA'AAAA'AAAB, -2}},
      {"smaller dividend, rounded down", 1, 7, {false, 0x9249'2492'4924'9249, -3}},
      {"larger dividend, rounded down", 7, 3, {false, 0x9555'5555'5555'5555, 1}},
      {"all ones by one", ~std::uint64_t{0}, 1, {false, ~std::uint64_t{0}, 63}},
  };
  for (const OperationCase& c : cases) {
    const ExtendedReal dividend = ExtendedReal::FromInteger(c.left);
    EXPECT_TRUE(HasBits(dividend / ExtendedReal::FromInteger(c.right), c.bits)) << c.name;
    const Bits negated{!c.bits.negative, c.bits.significand, c.bits.exponent};
    // The table's divisor is unsigned, so its sign is added through a double. That is exact for
    // these rows; a divisor above 2^53 could be rounded before the division.
    EXPECT_TRUE(HasBits(dividend / ExtendedReal(-static_cast<double>(c.right)), negated))
        << c.name;
  }
  EXPECT_TRUE(HasBits(ExtendedReal(0.0) / ExtendedReal(-5.0), {true, 0, 0}));
}

TEST(ExtendedRealTest, RoundsToTheNearestIntegerTiesToEven) {
  // Halving an odd integer above 2^62 gives a tie that a double has too few bits to hold.
  const ExtendedReal two = ExtendedReal::FromInteger(2);
  const struct {
    const char* name;
    ExtendedReal value;
    std::uint64_t rounded;
  } cases[] = {
      {"zero", 0.0, 0},
      {"a quarter", 0.25, 0},
      {"a half", 0.5, 0},
      {"three quarters", 0.75, 1},
      {"one and a half", 1.5, 2},
      {"two and a half", 2.5, 2},
      {"just above two and a half", 2.5000000000000004, 3},
      {"negative, by its magnitude", -3.5, 4},
      {"2^63", 9223372036854775808.0, TopBit},
      {"largest", ExtendedReal::FromInteger(~std::uint64_t{0}), ~std::uint64_t{0}},
      {"2^61 + 1/2", ExtendedReal::FromInteger((std::uint64_t{1} << 62) + 1) / two,
       std::uint64_t{1} << 61},
      {"2^61 + 3/2", ExtendedReal::FromInteger((std::uint64_t{1} << 62) + 3) / two,
       (std::uint64_t{1} << 61) + 2},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.RoundToInteger(), c.rounded) << c.name;
}

TEST(ExtendedRealTest, OrdersByValueWithBothZerosEqual) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  const struct {
    double left;
    double right;
    std::weak_ordering order;
  } cases[] = {
      {-0.0, 0.0, std::weak_ordering::equivalent},
      {0.0, tiny, std::weak_ordering::less},
      {-tiny, -0.0, std::weak_ordering::less},
      {-1.0, -0.5, std::weak_ordering::less},
      {-2.0, 1.0, std::weak_ordering::less},
      {10.0, 9.999, std::weak_ordering::greater},
      {1e300, 1e-300, std::weak_ordering::greater},
      {3.0, 3.0, std::weak_ordering::equivalent},
  };
  for (const auto& c : cases) {
    const ExtendedReal left = c.left, right = c.right;
    EXPECT_EQ(left <=> right, c.order) << c.left << " <=> " << c.right;
    // Comparing 0 with an ordering reverses it: less becomes greater, and equivalent stays.
    EXPECT_EQ(right <=> left, 0 <=> c.order) << c.right << " <=> " << c.left;
    EXPECT_EQ(left == right, c.order == 0) << c.left << " == " << c.right;
  }
}

#ifndef NDEBUG
// Without the checks both would come out as finite values, silently: the
// quotient by zero as a power of two, the product past the format's range as
// a number no 80-bit real holds.
TEST(ExtendedRealDeathTest, RefusesWhatTheFormatCannotGive) {
  EXPECT_DEATH(static_cast<void>(ExtendedReal(1.0) / ExtendedReal()), "divisor.IsZero");
  // DBL_MAX is just under 2^1024 and each squaring doubles the exponent. Four squarings stay just
  // under 2^16384, still within the 80-bit range; the fifth, near 2^32768, must trip the check.
  EXPECT_DEATH(
      {
        ExtendedReal power = DBL_MAX;
        for (int i = 0; i < 5; ++i) power = power * power;
      },
      "HighestExponent");
}
#endif

// The digits are the scaled value times 10^17, rounded to an integer. The scaled value may reach
// ten or more: 1e9 gives 10 with exponent 8, hence 19 digits instead of 18. Magnitudes below ten
// keep exponent 0, however small, so the smallest subnormal yields no digits at all.
TEST(ScaleToDigitsTest, ScalesByPowersOfTenAndRoundsTheDigitProduct) {
  const struct {
    const char* name;
    double magnitude;
    int exponent10;
    Bits scaled;
    std::uint64_t digits;
  } cases[] = {
      {"below ten, unscaled", 9.999, 0, {false, 0x9FFB'E76C'8B43'9800, 3}, 999'900'000'000'000'055},
      // 2^-18 * 10^17 = 381469726562.5: a tie, kept even.
      {"digit tie, even kept", 0x1p-18, 0, {false, TopBit, -18}, 381'469'726'562},
      {"digit tie, odd rounded up", 0x3p-18, 0, {false, 0xC000'0000'0000'0000, -17},
       1'144'409'179'688},
      {"ten and a lead digit", 1e9, 8, {false, 0xA000'0000'0000'0000, 3},
       1'000'000'000'000'000'000},
      {"inexact quotient", 123456789.125, 7, {false, 0xC587'E69C'81AB'664B, 3},
       1'234'567'891'250'000'000},
      {"largest int", 2147483647.0, 9, {false, 0x8970'5F40'23D3'E715, 1}, 214'748'364'700'000'000},
      {"largest double", DBL_MAX, 308, {false, 0xE61A'CF03'3D1A'3EAB, 0}, 179'769'313'486'231'571},
      {"smallest subnormal", std::numeric_limits<double>::denorm_min(), 0, {false, TopBit, -1074},
       0},
  };
  for (const auto& c : cases) {
    const ScaledDigits scaled = ScaleToDigits(c.magnitude);
    EXPECT_EQ(scaled.exponent10, c.exponent10) << c.name;
    // Checked apart from the digits, which take at most 61 bits here and could round away an error
    // in the last bit of the 64-bit significand.
    EXPECT_TRUE(HasBits(scaled.scaled, c.scaled)) << c.name;
    EXPECT_EQ(scaled.digits, c.digits) << c.name;
  }
}

}  // namespace
}  // namespace prumer
