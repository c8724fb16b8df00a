#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>

#include "dialogue/averaging.h"
#include "dialogue/number_store.h"
#include "number/exact_quotient.h"

namespace prumer {
namespace {

// An unsigned 128-bit number, enough for a 64-bit sum shifted by up to 64
// bits; built by hand since 32-bit targets have no 128-bit integer.
struct Wide {
  std::uint64_t high = 0;
  std::uint64_t low = 0;

  static Wide Product(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    const std::uint64_t low = a0 * b0, middle1 = a1 * b0, middle2 = a0 * b1;
    const std::uint64_t carry =
        ((low >> 32) + (middle1 & 0xFFFFFFFFu) + (middle2 & 0xFFFFFFFFu)) >> 32;
    return {a1 * b1 + (middle1 >> 32) + (middle2 >> 32) + carry, a * b};
  }

  Wide ShiftedLeft(int bits) const {
    if (bits == 0) return *this;
    if (bits >= 64) return {low << (bits - 64), 0};
    return {(high << bits) | (low >> (64 - bits)), low << bits};
  }

  friend bool operator<(const Wide& a, const Wide& b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
  }
};

// Exact comparison of sum/count with mantissa * 2^exponent (mantissa below
// 2^56): -1, 0 or 1.
int Compare(std::uint64_t sum, std::uint64_t count, std::uint64_t mantissa, int exponent) {
  Wide left{0, sum};
  Wide right = Wide::Product(mantissa, count);
  if (exponent < 0) {
    left = left.ShiftedLeft(-exponent);
  } else {
    right = right.ShiftedLeft(exponent);
  }
  return left < right ? -1 : right < left ? 1 : 0;
}

// Whether q is sum/count rounded to the nearest double, ties to even.
bool IsCorrectlyRounded(std::int64_t sum, std::int32_t count, double q) {
  if (sum == 0) return q == 0 && !std::signbit(q);
  if ((sum < 0) != std::signbit(q)) return false;
  const std::uint64_t magnitude =
      sum < 0 ? 0u - static_cast<std::uint64_t>(sum) : static_cast<std::uint64_t>(sum);
  int binaryExponent;
  const double fraction = std::frexp(std::fabs(q), &binaryExponent);
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const int exponent = binaryExponent - 53;
  // The midpoints to the neighbours; below a power of two the gap halves.
  const auto divisor = static_cast<std::uint64_t>(count);
  const int above = Compare(magnitude, divisor, 2 * mantissa + 1, exponent - 1);
  const int below = mantissa == (std::uint64_t{1} << 52)
                        ? Compare(magnitude, divisor, 4 * mantissa - 1, exponent - 2)
                        : Compare(magnitude, divisor, 2 * mantissa - 1, exponent - 1);
  if (above > 0 || below < 0) return false;
  if (above == 0 || below == 0) return mantissa % 2 == 0;
  return true;
}

constexpr std::int64_t TwoTo53 = std::int64_t{1} << 53;
constexpr std::int64_t TwoTo54 = std::int64_t{1} << 54;

struct QuotientCase {
  const char* name;
  std::int64_t sum;
  std::int32_t count;
  double expected;
};

void PrintTo(const QuotientCase& c, std::ostream* os) { *os << c.name; }

class ExactQuotientTest : public ::testing::TestWithParam<QuotientCase> {};

TEST_P(ExactQuotientTest, RoundsOnceToNearestEven) {
  const QuotientCase& c = GetParam();
  const double got = ExactQuotient(c.sum, c.count);
  EXPECT_EQ(got, c.expected);
  EXPECT_EQ(std::signbit(got), std::signbit(c.expected));
  EXPECT_TRUE(IsCorrectlyRounded(c.sum, c.count, got));
}

INSTANTIATE_TEST_SUITE_P(
    Quotients, ExactQuotientTest,
    ::testing::Values(
        QuotientCase{"ZeroSumIsPositiveZero", 0, 7, 0.0},
        QuotientCase{"OneThird", 1, 3, 1.0 / 3},
        QuotientCase{"MinusOneThird", -1, 3, -1.0 / 3},
        QuotientCase{"TwentyEightThirds", 28, 3, 28.0 / 3},
        QuotientCase{"Exact", -12, 4, -3.0},
        QuotientCase{"TinyQuotient", 1, 2147483647, 1.0 / 2147483647},
        QuotientCase{"LargestSum", 2147483647LL * 2147483647, 2147483647, 2147483647.0},
        QuotientCase{"SmallestSum", -2147483648LL * 2147483647, 2147483647, -2147483648.0},
        QuotientCase{"TieRoundsDownToEven", TwoTo54 + 2, 2, static_cast<double>(TwoTo53)},
        QuotientCase{"TieRoundsUpToEven", TwoTo54 + 6, 2, static_cast<double>(TwoTo53 + 4)},
        QuotientCase{"NegativeTie", -(TwoTo54 + 6), 2, -static_cast<double>(TwoTo53 + 4)},
        // 2^53 + 1 exactly; the sum itself is no double, and rounding it first
        // would give 2^53 + 2.
        QuotientCase{"TieOfInexactSum", 3 * (TwoTo54 + 2), 6, static_cast<double>(TwoTo53)},
        QuotientCase{"JustAboveTie", 3 * (TwoTo54 + 2) + 1, 6, static_cast<double>(TwoTo53 + 2)},
        // The 11 bits below the last kept one read 10000000000, and only the
        // remainder past them rounds up (to an odd last bit).
        QuotientCase{"RemainderBreaksTheTie", 415631631699472, 4209427, 0x1.78a81cf73194fp+26}),
    [](const ::testing::TestParamInfo<QuotientCase>& info) { return info.param.name; });

TEST(ExactQuotientTest, BeatsDividingTheRoundedSum) {
  // A sum that 4209427 numbers of the 32-bit range can reach, above 2^53.
  constexpr std::int64_t sum = 9034418711399675;
  constexpr std::int32_t count = 4209427;
  ASSERT_LE(sum, std::int64_t{count} * 2147483647);
  const double naive = static_cast<double>(sum) / static_cast<double>(count);
  ASSERT_FALSE(IsCorrectlyRounded(sum, count, naive));
  const double got = ExactQuotient(sum, count);
  EXPECT_TRUE(IsCorrectlyRounded(sum, count, got));
  EXPECT_NE(got, naive);
  EXPECT_EQ(ExactQuotient(-sum, count), -got);
}

TEST(ExactQuotientTest, IsCorrectlyRoundedOverTheSumsCountsCanReach) {
  std::mt19937_64 random(20240601);
  for (int i = 0; i < 20000; ++i) {
    const auto count = static_cast<std::int32_t>(1 + random() % 2147483647);
    const std::int64_t limit = std::int64_t{count} * 2147483648;
    const std::int64_t sum =
        static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(2 * limit)) - limit;
    ASSERT_TRUE(IsCorrectlyRounded(sum, count, ExactQuotient(sum, count)))
        << sum << " / " << count;
  }
}

class VectorMeanTest : public ::testing::Test {
 protected:
  NumberVector numbers;

  // Stores `times` numbers, each `value`, of the `count` the store is to hold.
  void Store(std::int32_t count, std::int32_t value, int times = 1) {
    for (int i = 0; i < times; ++i) numbers.Store(count, value);
  }
};

TEST_F(VectorMeanTest, NoCountGivesPositiveZero) {
  Store(1, 9);
  for (const std::int32_t count : {0, -5, INT32_MIN}) {
    const double mean = VectorMean(numbers, count);
    EXPECT_EQ(mean, 0.0);
    EXPECT_FALSE(std::signbit(mean));
  }
}

TEST_F(VectorMeanTest, ZeroSumGivesPositiveZero) {
  Store(2, -5);
  Store(2, 5);
  EXPECT_FALSE(std::signbit(VectorMean(numbers, 2)));
  EXPECT_EQ(VectorMean(numbers, 2), 0.0);
}

TEST_F(VectorMeanTest, DividesTheFirstCountNumbersByTheCount) {
  Store(4, 1);
  Store(4, 2, 2);
  EXPECT_EQ(VectorMean(numbers, 3), 5.0 / 3);
  EXPECT_EQ(VectorMean(numbers, 2), 1.5);
  // Numbers never read count as zeros.
  EXPECT_EQ(VectorMean(numbers, 4), 1.25);
}

// Numbers beyond the slots, each taken up to what is stored.
TEST_F(VectorMeanTest, TakesNumbersBeyondTheSlotsFromTheChunks) {
  Store(200, 1, 100);
  Store(200, 3, 50);
  EXPECT_EQ(VectorMean(numbers, 150), 250.0 / 150);
  EXPECT_EQ(VectorMean(numbers, 120), 160.0 / 120);
  EXPECT_EQ(VectorMean(numbers, 200), 1.25);

  Store(200, 7, 10);
  EXPECT_EQ(VectorMean(numbers, 160), (100 + 150 + 70) / 160.0);
  EXPECT_EQ(VectorMean(numbers, 170), (100 + 150 + 70) / 170.0);
}

TEST_F(VectorMeanTest, ExtremeNumbers) {
  Store(2, 2147483647);
  Store(2, 1);
  EXPECT_EQ(VectorMean(numbers, 2), 1073741824.0);
  NumberVector lowest;
  lowest.Store(2, INT32_MIN);
  lowest.Store(2, INT32_MIN);
  EXPECT_EQ(VectorMean(lowest, 2), -2147483648.0);
}

// Memory follows the numbers stored: a chunk of a large page's worth while the
// count claims that many more, then one for the rest of the count. The numbers
// come back in order across the slots and both chunks.
TEST(NumberVectorTest, ChunksFollowTheNumbersStored) {
  constexpr std::size_t Large = NumberVector::LargeChunkSize;
  constexpr auto count = static_cast<std::int32_t>(VectorCapacity + Large + 5);
  NumberVector numbers;
  const auto storeUpTo = [&](std::int64_t stored) {
    for (std::int64_t i = numbers.StoredCount(count); i < stored; ++i)
      numbers.Store(count, static_cast<std::int32_t>(i));
  };
  storeUpTo(VectorCapacity);
  EXPECT_EQ(numbers.ReservedBeyondSlots(), 0u);
  storeUpTo(VectorCapacity + 1);
  EXPECT_EQ(numbers.ReservedBeyondSlots(), Large);
  storeUpTo(VectorCapacity + Large);
  EXPECT_EQ(numbers.ReservedBeyondSlots(), Large);
  storeUpTo(count);
  EXPECT_EQ(numbers.ReservedBeyondSlots(), Large + 5);

  std::int32_t expected = 0, outOfOrder = 0;
  numbers.ForEach(count, [&](std::int32_t number) { outOfOrder += number != expected++; });
  EXPECT_EQ(expected, count);
  EXPECT_EQ(outOfOrder, 0);
  EXPECT_EQ(numbers.Sum(count), std::int64_t{count} * (count - 1) / 2);
}

TEST(NumberVectorTest, ClearStartsAgainInTheSlots) {
  NumberVector numbers;
  for (std::int32_t i = 0; i < VectorCapacity + 1; ++i) numbers.Store(VectorCapacity + 1, 5);
  numbers.Clear();
  EXPECT_EQ(numbers.StoredCount(3), 0);
  EXPECT_EQ(numbers.ReservedBeyondSlots(), 0u);
  numbers.Store(3, 4);
  EXPECT_EQ(numbers.StoredCount(3), 1);
  EXPECT_EQ(numbers.Sum(3), 4);
}

}  // namespace
}  // namespace prumer
