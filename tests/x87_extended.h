// The reference for ExtendedReal: the same steps carried out by the x87's
// own 80-bit arithmetic, under the program's floating-point environment
// (64-bit significand, round to nearest). Only x86 has it, as long double.
#pragma once

#include <cfenv>
#include <cfloat>

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
#define PRUMER_HAS_X87_EXTENDED 1

#include <cmath>
#include <cstdint>

#include "number/extended_real.h"
#include "number/fixed_format.h"
#include "scaled_digits.h"
#include "platform/platform.h"

namespace prumer::x87 {

// The program's floating-point environment for the scope's lifetime.
class ProgramEnvironment {
 public:
  ProgramEnvironment() {
    std::fegetenv(&saved_);
    platform::SetFloatingPointEnvironment();
  }
  ProgramEnvironment(const ProgramEnvironment&) = delete;
  ProgramEnvironment& operator=(const ProgramEnvironment&) = delete;
  ~ProgramEnvironment() { std::fesetenv(&saved_); }

 private:
  std::fenv_t saved_;
};

// integer * 2^shift, negated when asked: exact, so the same value on both
// sides of a comparison. The shift stays within the doubles' exponents.
inline ExtendedReal MakeExtended(std::uint64_t integer, int shift, bool negative) {
  const ExtendedReal power = std::ldexp(negative ? -1.0 : 1.0, shift);
  return ExtendedReal::FromInteger(integer) * power;
}

inline long double MakeLongDouble(std::uint64_t integer, int shift, bool negative) {
  return std::ldexp(static_cast<long double>(integer), shift) * (negative ? -1 : 1);
}

// Exact: the formats are the same.
inline long double ToLongDouble(const ExtendedReal& value) {
  if (value.IsZero()) return value.SignBit() ? -0.0L : 0.0L;
  const long double magnitude =
      std::ldexp(static_cast<long double>(value.Significand()), value.BinaryExponent() - 63);
  return value.SignBit() ? -magnitude : magnitude;
}

// The same value and the same sign bit, so the same bits.
inline bool Same(const ExtendedReal& software, long double hardware) {
  return software.SignBit() == std::signbit(hardware) && ToLongDouble(software) == hardware;
}

struct Digits {
  int exponent10;
  long double scaled;
  std::uint64_t digits;
};

// ScaleToDigits, step for step.
inline Digits ScaleToDigits(long double magnitude) {
  long double scaled = magnitude;
  int exponent10 = 0;
  if (scaled >= 10) {
    for (;;) {
      const std::int64_t binaryExponent = std::ilogb(scaled);
      const int step = static_cast<int>((binaryExponent * 19728) >> 16);
      if (step == 0) break;
      long double power = 1;
      for (int i = 0; i < step; ++i) power *= 10;
      scaled /= power;
      exponent10 += step;
    }
  }
  return {exponent10, scaled, static_cast<std::uint64_t>(std::nearbyint(scaled * 1e17L))};
}

inline bool Same(const ScaledDigits& software, const Digits& hardware) {
  return software.exponent10 == hardware.exponent10 && Same(software.scaled, hardware.scaled) &&
         software.digits == hardware.digits;
}

}  // namespace prumer::x87

#endif
