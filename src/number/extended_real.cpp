#include "number/extended_real.h"

#include <bit>
#include <cassert>
#include <cstring>

namespace prumer {

namespace {

constexpr std::uint64_t TopBit = std::uint64_t{1} << 63;

struct Wide {
  std::uint64_t upper;
  std::uint64_t lower;
};

// The full 128-bit product, from 32-bit halves: 32-bit targets have no wider
// integer type.
Wide MultiplyWide(std::uint64_t left, std::uint64_t right) {
  const std::uint64_t leftLow = left & 0xFFFF'FFFF;
  const std::uint64_t leftHigh = left >> 32;
  const std::uint64_t rightLow = right & 0xFFFF'FFFF;
  const std::uint64_t rightHigh = right >> 32;
  const std::uint64_t lowLow = leftLow * rightLow;
  const std::uint64_t lowHigh = leftLow * rightHigh;
  const std::uint64_t highLow = leftHigh * rightLow;
  const std::uint64_t highHigh = leftHigh * rightHigh;
  const std::uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFF'FFFF) + (highLow & 0xFFFF'FFFF);
  return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
          (middle << 32) | (lowLow & 0xFFFF'FFFF)};
}

// Zero has the smallest magnitude whatever its stored exponent.
std::weak_ordering CompareMagnitudes(const ExtendedReal& left, const ExtendedReal& right) {
  if (left.IsZero()) {
    return right.IsZero() ? std::weak_ordering::equivalent : std::weak_ordering::less;
  }
  if (right.IsZero()) return std::weak_ordering::greater;
  if (left.BinaryExponent() != right.BinaryExponent())
    return left.BinaryExponent() <=> right.BinaryExponent();
  return left.Significand() <=> right.Significand();
}

}  // namespace

ExtendedReal::ExtendedReal(double value) {
  // Copied rather than std::bit_cast: not every standard library the program
  // is built with has it yet.
  std::uint64_t bits;
  static_assert(sizeof bits == sizeof value);
  std::memcpy(&bits, &value, sizeof bits);
  negative_ = (bits >> 63) != 0;
  const int biasedExponent = static_cast<int>(bits >> 52 & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  assert(biasedExponent != 0x7FF);
  if (biasedExponent != 0) {
    significand_ = (fraction | std::uint64_t{1} << 52) << 11;
    exponent_ = biasedExponent - 1023;
  } else if (fraction != 0) {
    const int shift = std::countl_zero(fraction);
    significand_ = fraction << shift;
    exponent_ = -1074 + 63 - shift;
  }
}

ExtendedReal ExtendedReal::FromInteger(std::uint64_t value) {
  if (value == 0) return {};
  const int shift = std::countl_zero(value);
  return {false, value << shift, 63 - shift};
}

ExtendedReal ExtendedReal::Magnitude() const { return {false, significand_, exponent_}; }

ExtendedReal ExtendedReal::Rounded(bool negative, std::uint64_t kept, bool half,
                                   bool beyondHalf, int exponent) {
  assert((kept & TopBit) != 0);
  if (half && (beyondHalf || (kept & 1) != 0)) {
    ++kept;
    // All ones carried over into the next power of two.
    if (kept == 0) {
      kept = TopBit;
      ++exponent;
    }
  }
  return {negative, kept, exponent};
}

std::uint64_t ExtendedReal::RoundToInteger() const {
  assert(IsZero() || exponent_ < 64);
  if (IsZero() || exponent_ < -1) return 0;
  if (exponent_ >= 63) return significand_ << (exponent_ - 63);
  // 1 to 64 bits lie below the binary point.
  const int fractionBits = 63 - exponent_;
  const std::uint64_t whole = fractionBits == 64 ? 0 : significand_ >> fractionBits;
  const std::uint64_t fraction =
      fractionBits == 64 ? significand_ : significand_ & ((std::uint64_t{1} << fractionBits) - 1);
  const std::uint64_t half = std::uint64_t{1} << (fractionBits - 1);
  const bool up = fraction > half || (fraction == half && (whole & 1) != 0);
  return whole + (up ? 1 : 0);
}

ExtendedReal operator*(const ExtendedReal& left, const ExtendedReal& right) {
  const bool negative = left.negative_ != right.negative_;
  if (left.IsZero() || right.IsZero()) return {negative, 0, 0};
  Wide product = MultiplyWide(left.significand_, right.significand_);
  int exponent = left.exponent_ + right.exponent_;
  // Two significands of [2^63, 2^64) give a product of [2^126, 2^128).
  if ((product.upper & TopBit) != 0) {
    ++exponent;
  } else {
    product.upper = product.upper << 1 | product.lower >> 63;
    product.lower <<= 1;
  }
  return ExtendedReal::Rounded(negative, product.upper, (product.lower & TopBit) != 0,
                               (product.lower << 1) != 0, exponent);
}

ExtendedReal operator/(const ExtendedReal& dividend, const ExtendedReal& divisor) {
  assert(!divisor.IsZero());
  const bool negative = dividend.negative_ != divisor.negative_;
  if (dividend.IsZero()) return {negative, 0, 0};
  const std::uint64_t denominator = divisor.significand_;
  int exponent = dividend.exponent_ - divisor.exponent_;
  // The leading quotient bit is 1 either for the significands themselves or,
  // when the dividend's is the smaller, for twice it: both below
  // 2 * denominator, so the remainder stays below the denominator.
  // Doubling drops the dividend's top bit, 2^64, which the subtraction's
  // wrap-around then takes back.
  std::uint64_t remainder = dividend.significand_;
  if (remainder < denominator) {
    --exponent;
    remainder <<= 1;
  }
  remainder -= denominator;
  std::uint64_t quotient = 1;
  // 63 more significand bits, then the rounding bit.
  bool roundBit = false;
  for (int bit = 0; bit < 64; ++bit) {
    const bool carry = (remainder & TopBit) != 0;
    remainder <<= 1;
    const bool one = carry || remainder >= denominator;
    if (one) remainder -= denominator;
    if (bit < 63) {
      quotient = quotient << 1 | (one ? 1 : 0);
    } else {
      roundBit = one;
    }
  }
  return ExtendedReal::Rounded(negative, quotient, roundBit, remainder != 0, exponent);
}

bool operator==(const ExtendedReal& left, const ExtendedReal& right) {
  return (left <=> right) == 0;
}

std::weak_ordering operator<=>(const ExtendedReal& left, const ExtendedReal& right) {
  if (left.IsZero() && right.IsZero()) return std::weak_ordering::equivalent;
  if (left.negative_ != right.negative_) {
    return left.negative_ ? std::weak_ordering::less : std::weak_ordering::greater;
  }
  const std::weak_ordering magnitude = CompareMagnitudes(left, right);
  return left.negative_ ? 0 <=> magnitude : magnitude;
}

}  // namespace prumer
