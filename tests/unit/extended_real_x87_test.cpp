// ExtendedReal against the x87: every WriteFixed case of the tables and at
// least a million random doubles, most of them chosen where rounding is
// delicate, must give the same scaled value and digits bit for bit; random
// operands must give the same products, quotients, integers and order. The
// random cases change from run to run; PRUMER_X87_SEED repeats a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <random>
#include <span>
#include <string>

#include "number/extended_real.h"
#include "number/fixed_format.h"
#include "dialogue/averaging.h"
#include "unit/write_fixed_cases.h"
#include "number/exact_quotient.h"
#include "x87_extended.h"

namespace prumer {
namespace {

#if PRUMER_HAS_X87_EXTENDED

constexpr int RandomDoubles = 1'000'000;
constexpr int RandomOperations = 1'000'000;

std::uint64_t RunSeed() {
  if (const char* given = std::getenv("PRUMER_X87_SEED")) return std::strtoull(given, nullptr, 10);
  std::random_device device;
  return std::uint64_t{device()} << 32 | device();
}

// Empty when both agree, else what each side gave.
std::string Disagreement(double value) {
  const ScaledDigits software = ScaleToDigits(ExtendedReal(value).Magnitude());
  const x87::Digits hardware = x87::ScaleToDigits(std::fabs(static_cast<long double>(value)));
  if (x87::Same(software, hardware)) return {};
  return "value " + std::to_string(value) + " (bits " +
         std::to_string(std::bit_cast<std::uint64_t>(value)) + "): software 10^" +
         std::to_string(software.exponent10) + " digits " + std::to_string(software.digits) +
         ", x87 10^" + std::to_string(hardware.exponent10) +
         " digits " + std::to_string(hardware.digits);
}

TEST(X87Differential, AgreesOnEveryWriteFixedCase) {
  const x87::ProgramEnvironment environment;
  using Table = std::span<const FixedCase>;
  for (const Table table :
       {Table(FixedTableCases), Table(DialogueMeanCases), Table(RangeEndCases)}) {
    for (const FixedCase& c : table) EXPECT_EQ(Disagreement(c.value), "") << c.name;
  }
}

// Moves a finite double by `steps` units in the last place.
double StepUlps(double value, int steps) {
  for (; steps > 0; --steps) value = std::nextafter(value, std::numeric_limits<double>::max());
  for (; steps < 0; ++steps) value = std::nextafter(value, -std::numeric_limits<double>::max());
  return value;
}

// A finite double of one of the kinds where rounding is delicate, or any.
double EdgeHeavyDouble(std::mt19937_64& random) {
  const auto below = [&](std::uint64_t bound) { return random() % bound; };
  const auto near = [&](double value) { return StepUlps(value, static_cast<int>(below(7)) - 3); };
  const double sign = (random() & 1) != 0 ? -1.0 : 1.0;
  switch (below(8)) {
    case 0: {  // any finite double, told by its bits: a signalling NaN would trap
      std::uint64_t bits;
      do bits = random(); while ((bits >> 52 & 0x7FF) == 0x7FF);
      return std::bit_cast<double>(bits);
    }
    case 1:  // subnormal
      return sign * std::bit_cast<double>(random() & ((std::uint64_t{1} << 52) - 1));
    case 2:  // an exact tie of the digit product: 10^17 * odd / 2^18
      return sign * std::ldexp(static_cast<double>(2 * below(8 << 18) + 1), -18);
    case 3:  // next to a tie of the second decimal
      return near(sign * static_cast<double>(2 * below(std::uint64_t{1} << 40) + 1) / 200);
    case 4:  // next to a power of ten
      return near(sign * std::pow(10.0, static_cast<double>(below(631)) - 322));
    case 5:  // a mean the dialogue can produce
      return ExactQuotient(static_cast<std::int64_t>(random() >> 2) * (sign < 0 ? -1 : 1),
                           static_cast<std::int32_t>(below(0x7FFF'FFFF) + 1));
    case 6:  // next to an integer of the dialogue's range
      return near(sign * static_cast<double>(below(std::uint64_t{1} << 31)));
    default:  // any double below 10^10
      return sign * std::ldexp(1.0 + std::ldexp(static_cast<double>(random() >> 12), -52),
                               static_cast<int>(below(94)) - 60);
  }
}

TEST(X87Differential, AgreesOnAMillionEdgeHeavyRandomDoubles) {
  const std::uint64_t seed = RunSeed();
  std::mt19937_64 random(seed);
  const x87::ProgramEnvironment environment;
  int disagreements = 0;
  for (int i = 0; i < RandomDoubles; ++i) {
    const double value = EdgeHeavyDouble(random);
    if (const std::string found = Disagreement(value); !found.empty()) {
      if (++disagreements <= 10) ADD_FAILURE() << found;
    }
  }
  std::cout << "x87 differential, seed " << seed << ": " << RandomDoubles << " random doubles, "
            << disagreements << " disagreements\n";
  EXPECT_EQ(disagreements, 0);
}

TEST(X87Differential, AgreesOnRandomOperands) {
  const std::uint64_t seed = RunSeed();
  std::mt19937_64 random(seed);
  const auto operand = [&](std::uint64_t& integer, int& shift, bool& negative) {
    integer = random();
    // Runs of ones and of zeros make carries; odd operands of 65 bits
    // together make ties.
    if ((integer & 3) == 0) integer |= (std::uint64_t{1} << (random() % 64)) - 1;
    if ((integer & 3) == 1) integer &= ~std::uint64_t{0} << (random() % 64);
    integer = integer >> (random() % 48) | 1;
    shift = static_cast<int>(random() % 161) - 80;
    negative = (random() & 1) != 0;
  };
  const x87::ProgramEnvironment environment;
  int disagreements = 0;
  for (int i = 0; i < RandomOperations; ++i) {
    std::uint64_t leftInteger, rightInteger;
    int leftShift, rightShift;
    bool leftNegative, rightNegative;
    operand(leftInteger, leftShift, leftNegative);
    operand(rightInteger, rightShift, rightNegative);
    const ExtendedReal left = x87::MakeExtended(leftInteger, leftShift, leftNegative);
    const ExtendedReal right = x87::MakeExtended(rightInteger, rightShift, rightNegative);
    const long double hardLeft = x87::MakeLongDouble(leftInteger, leftShift, leftNegative);
    const long double hardRight = x87::MakeLongDouble(rightInteger, rightShift, rightNegative);
    // Below 2^64: the integer's own bits with the shift cut to 0 and below.
    const int integerShift = std::min(leftShift, 0);
    const bool agree =
        x87::Same(left * right, hardLeft * hardRight) &&
        x87::Same(left / right, hardLeft / hardRight) &&
        (left < right) == (hardLeft < hardRight) && (left == right) == (hardLeft == hardRight) &&
        x87::MakeExtended(leftInteger, integerShift, false).RoundToInteger() ==
            static_cast<std::uint64_t>(
                std::nearbyint(x87::MakeLongDouble(leftInteger, integerShift, false)));
    if (!agree && ++disagreements <= 10) {
      ADD_FAILURE() << leftInteger << " * 2^" << leftShift << " and " << rightInteger << " * 2^"
                    << rightShift;
    }
  }
  std::cout << "x87 differential, seed " << seed << ": " << RandomOperations
            << " random operand pairs, " << disagreements << " disagreements\n";
  EXPECT_EQ(disagreements, 0);
}

#else

TEST(X87Differential, NeedsTheX87) {
  GTEST_SKIP() << "this processor has no x87 80-bit arithmetic to compare with; x86 builds run "
                  "the comparison";
}

#endif

}  // namespace
}  // namespace prumer
