// A real number in the 80-bit extended format (sign, 64-bit significand with
// its leading bit explicit, binary exponent), computed with integers alone so
// that every processor gives the same results. Each operation rounds its exact
// result once to a 64-bit significand, to nearest, ties to even.
#pragma once

#include <cassert>
#include <compare>
#include <cstdint>

namespace prumer {

class ExtendedReal {
 public:
  // Positive zero.
  constexpr ExtendedReal() = default;

  // A finite double. Widening is exact (the double's subnormals are normal
  // here), so it is implicit, as the language's own widening is.
  // cppcheck-suppress noExplicitConstructor ; implicit on purpose, as said above
  ExtendedReal(double value);

  // Exact: every 64-bit integer fits the significand.
  static ExtendedReal FromInteger(std::uint64_t value);

  bool SignBit() const { return negative_; }
  bool IsZero() const { return significand_ == 0; }
  ExtendedReal Magnitude() const;

  // b with 2^b <= |x| < 2^(b+1); x is not zero.
  int BinaryExponent() const {
    assert(!IsZero());
    return exponent_;
  }
  // The 64 bits of the magnitude, the leading one at bit 63: |x| is
  // Significand() * 2^(BinaryExponent() - 63). 0 for zero.
  std::uint64_t Significand() const { return significand_; }

  // The nearest integer, ties to even, of a magnitude below 2^64.
  std::uint64_t RoundToInteger() const;

  friend ExtendedReal operator*(const ExtendedReal& left, const ExtendedReal& right);
  // The divisor is not zero.
  friend ExtendedReal operator/(const ExtendedReal& dividend, const ExtendedReal& divisor);

  // By value: -0 and +0 are equal.
  friend bool operator==(const ExtendedReal& left, const ExtendedReal& right);
  friend std::weak_ordering operator<=>(const ExtendedReal& left, const ExtendedReal& right);

 private:
  // The format's binary exponents for a leading bit of one: 15 bits biased
  // by 16383, their extremes reserved.
  static constexpr int LowestExponent = -16382;
  static constexpr int HighestExponent = 16383;

  // Every value reached from a double by the program's few operations lies
  // far inside the format's exponent range, so results are neither rounded
  // to infinity nor made subnormal here: a value outside is a caller's fault.
  constexpr ExtendedReal(bool negative, std::uint64_t significand, int exponent)
      : negative_(negative), significand_(significand), exponent_(exponent) {
    assert(significand == 0 || ((significand >> 63) != 0 && exponent >= LowestExponent &&
                                exponent <= HighestExponent));
  }

  // The exact value is `kept` (bit 63 set) times 2^(exponent - 63), plus
  // half a unit of its last bit when `half`, plus a nonzero amount below that
  // when `beyondHalf`; rounds it to 64 bits, ties to even.
  static ExtendedReal Rounded(bool negative, std::uint64_t kept, bool half, bool beyondHalf,
                              int exponent);

  bool negative_ = false;
  // Bit 63 set, or 0 for zero; the value is significand * 2^(exponent - 63).
  std::uint64_t significand_ = 0;
  int exponent_ = 0;
};

}  // namespace prumer
