/*
 * Turns an extended real into fixed-point text. The magnitude is divided down by powers of ten,
 * multiplied by 10^17 and rounded to an integer, whose decimal digits are then rounded a second
 * time, as characters, to the places asked for. The sign, the point and the left padding come
 * last, placed by the final digit count.
 */
#include "number/fixed_format.h"

#include <cassert>
#include <cstring>

#include "number/integer_form.h"

namespace prumer {

DecimalScaling ScaleByPowersOfTen(const ExtendedReal& magnitude) {
  assert(magnitude.IsZero() || !magnitude.SignBit());
  const ExtendedReal ten = ExtendedReal::FromInteger(10);
  ExtendedReal scaled = magnitude;
  int exponent10 = 0;
  if (scaled >= ten) {
    // 1000 has binary exponent 9, so the step is 2 and the division gives 10. Its exponent 3 gives
    // step 0, which ends the loop with 10, not 1.
    for (;;) {
      // floor(b * log10(2)), from below: the quotient stays at least 1.
      const std::int64_t binaryExponent = scaled.BinaryExponent();
      const int step = static_cast<int>((binaryExponent * 19728) >> 16);
      if (step == 0) break;
      ExtendedReal power = ExtendedReal::FromInteger(1);
      for (int i = 0; i < step; ++i) power = power * ten;
      scaled = scaled / power;
      exponent10 += step;
    }
  }
  return {exponent10, scaled};
}

std::uint64_t SeventeenPlaceDigits(const ExtendedReal& scaled) {
  assert(scaled.IsZero() || (!scaled.SignBit() && scaled.BinaryExponent() < 4));
  constexpr std::uint64_t OneE17 = 100'000'000'000'000'000u;
  return (scaled * ExtendedReal::FromInteger(OneE17)).RoundToInteger();
}

std::size_t FormatFixed(const ExtendedReal& value, int width, int decimals, char* text) {
  assert(value.Magnitude() < ExtendedReal::FromInteger(10'000'000'000));
  assert(decimals >= 0 && decimals <= 20);
  assert(width >= 0 && width <= 32);
  const DecimalScaling scaling = ScaleByPowersOfTen(value.Magnitude());

  // 18 digits, plus a lead "1" when the value reaches 10^18.
  constexpr std::uint64_t OneE18 = 1'000'000'000'000'000'000u;
  std::uint64_t digitsValue = SeventeenPlaceDigits(scaling.scaled);
  const bool leadOne = digitsValue >= OneE18;
  if (leadOne) digitsValue -= OneE18;
  char digits[18];
  // Leading zeros keep digits[0] at the units place of the scaled value: 0.5 gives "05" and
  // sixteen zeros.
  PutDigits(reinterpret_cast<std::uint8_t*>(digits), digitsValue, sizeof digits);

  // Keep exponent10 + 1 + decimals digits, rounding half up on the next one.
  const int kept = scaling.exponent10 + 1 + decimals;
  char number[FixedTextCapacity];
  int length = 0;
  if (leadOne) number[length++] = '1';
  if (kept >= 18) {
    for (int i = 0; i < 18; ++i) number[length++] = digits[i];
    for (int i = 18; i < kept; ++i) number[length++] = '0';
  } else {
    for (int i = 0; i < kept; ++i) number[length++] = digits[i];
    if (digits[kept] >= '5') {
      // With two decimals 9.996 keeps "999" and the next digit is 6: the nines turn to zeros, a 1
      // goes in front, and the longer "1000" puts the point after "10".
      int i = length - 1;
      for (; i >= 0 && number[i] == '9'; --i) number[i] = '0';
      if (i >= 0) {
        ++number[i];
      } else {
        std::memmove(number + 1, number, static_cast<std::size_t>(length));
        number[0] = '1';
        ++length;
      }
    }
  }

  // The last `decimals` digits are the fraction; at least one digit is left
  // for the integer part, since kept > decimals.
  char form[FixedTextCapacity];
  int formLength = 0;
  if (value.SignBit()) form[formLength++] = '-';
  const int integerDigits = length - decimals;
  for (int i = 0; i < length; ++i) {
    // With no decimals the index never gets to integerDigits, so no point is written.
    if (i == integerDigits) form[formLength++] = '.';
    form[formLength++] = number[i];
  }

  std::size_t size = 0;
  for (int pad = width - formLength; pad > 0; --pad) text[size++] = ' ';
  std::memcpy(text + size, form, static_cast<std::size_t>(formLength));
  return size + static_cast<std::size_t>(formLength);
}

}  // namespace prumer
