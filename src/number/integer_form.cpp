#include "number/integer_form.h"

#include <array>
#include <bit>

namespace prumer {

namespace {

using integer_form_detail::DigitPairs;

// DigitThresholds[k] is the least number of k + 1 digits (0 for one digit).
constexpr std::array<std::uint32_t, 10> DigitThresholds = {
    0, 10, 100, 1'000, 10'000, 100'000, 1'000'000, 10'000'000, 100'000'000, 1'000'000'000};

// How many decimal digits the shortest form of `magnitude` has. A number of b
// significant bits has floor(b * log10(2)) or one more digits; 1233 / 4096 is
// log10(2) to enough places for every b up to 32.
std::uint32_t DecimalLength(std::uint32_t magnitude) {
  const auto fewest = static_cast<std::uint32_t>((std::bit_width(magnitude) * 1233) >> 12);
  return fewest + (magnitude >= DigitThresholds[fewest] ? 1 : 0);
}

}  // namespace

// Hot, as all the code the number path runs between two system calls: the
// linker keeps such code together, in few pages.
[[gnu::hot]] std::uint32_t PutIntegerForm(std::uint8_t* at, std::int32_t value) {
  std::uint32_t magnitude = Magnitude(value);
  if (HasNineOrTenDigits(magnitude)) return PutNineOrTenDigitForm(at, value);
  // Fewer digits: written pair by pair from the last.
  const std::uint32_t length = (value < 0 ? 1 : 0) + DecimalLength(magnitude);
  // No sign: the first digit takes its byte.
  at[0] = '-';
  std::uint8_t* end = at + length;
  while (magnitude >= 100) {
    end -= 2;
    integer_form_detail::StoreBytes<2>(end, DigitPairs[magnitude % 100]);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    integer_form_detail::StoreBytes<2>(end - 2, DigitPairs[magnitude]);
  } else {
    end[-1] = static_cast<std::uint8_t>('0' + magnitude);
  }
  return length;
}

}  // namespace prumer
