// The fixed format's scaling and digit steps taken together, as the tests
// compare them with the x87's and with expected values.
#pragma once

#include <cstdint>

#include "number/extended_real.h"
#include "number/fixed_format.h"

namespace prumer {

struct ScaledDigits {
  int exponent10;
  ExtendedReal scaled;
  std::uint64_t digits;
};

inline ScaledDigits ScaleToDigits(const ExtendedReal& magnitude) {
  const DecimalScaling scaling = ScaleByPowersOfTen(magnitude);
  return {scaling.exponent10, scaling.scaled, SeventeenPlaceDigits(scaling.scaled)};
}

}  // namespace prumer
