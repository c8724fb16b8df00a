// The mean's division, exact before its one rounding.
#pragma once

#include <cstdint>

namespace prumer {

// sum / count (count above 0) rounded once to the nearest double, ties to
// even; +0 for a zero sum.
double ExactQuotient(std::int64_t sum, std::int32_t count);

}  // namespace prumer
