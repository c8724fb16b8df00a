// FormatFixed against an exact model: each value is an integer significand
// times a power of two, every operation is carried out exactly in big
// integers and then rounded to a 64-bit significand, ties to even, the way
// the 80-bit format rounds. The digit rules then work on plain integers.
//
// Fuzz input: byte 0 picks how the value is made, byte 1 the decimals
// (0..20), byte 2 the field width (0..32). Then either the bits of a double,
// its exponent folded so that most values lie below 10^10, or a quotient of
// a 32-bit integer by a count 1..65536, the kind of value the dialogue's mean
// is.
#include <fenv.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "console/console_output.h"
#include "number/fixed_format.h"
#include "fuzz/fuzz_check.h"
#include "platform/platform.h"

namespace {

class BigUnsigned {
 public:
  explicit BigUnsigned(std::uint64_t value) {
    limbs_ = {static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)};
    Trim();
  }

  int BitLength() const {
    if (limbs_.empty()) return 0;
    return static_cast<int>(32 * (limbs_.size() - 1)) + (32 - __builtin_clz(limbs_.back()));
  }

  bool Bit(int index) const {
    const auto limb = static_cast<std::size_t>(index / 32);
    return index >= 0 && limb < limbs_.size() && (limbs_[limb] >> (index % 32) & 1) != 0;
  }

  bool AnyBitBelow(int index) const {
    for (int i = 0; i < index; ++i) {
      if (Bit(i)) return true;
    }
    return false;
  }

  void Multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    Trim();
  }

  void AddOne() {
    for (std::uint32_t& limb : limbs_) {
      if (++limb != 0) return;
    }
    limbs_.push_back(1);
  }

  // Returns the remainder.
  std::uint32_t Divide(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
      const std::uint64_t part = remainder << 32 | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(part / divisor);
      remainder = part % divisor;
    }
    Trim();
    return static_cast<std::uint32_t>(remainder);
  }

  void ShiftLeft(int bits) {
    for (int i = 0; i < bits; ++i) Multiply(2);
  }

  void ShiftRight(int bits) {
    for (int i = 0; i < bits; ++i) Divide(2);
  }

  std::uint64_t ToUint64() const {
    FUZZ_REQUIRE(BitLength() <= 64);
    std::uint64_t value = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) value = value << 32 | limbs_[i];
    return value;
  }

 private:
  void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }

  // Least significant first, no zero limb at the top.
  std::vector<std::uint32_t> limbs_;
};

// significand * 2^exponent, the significand below 2^64.
struct Extended {
  BigUnsigned significand;
  int exponent;
};

// Rounds value * 2^exponent, plus a nonzero tail below its last bit when
// `inexact`, to a 64-bit significand, ties to even. An inexact value must
// come with more than 64 bits.
Extended RoundToExtended(BigUnsigned value, int exponent, bool inexact) {
  const int excess = value.BitLength() - 64;
  if (excess <= 0) {
    FUZZ_REQUIRE(!inexact);
    return {value, exponent};
  }
  const bool half = value.Bit(excess - 1);
  const bool beyondHalf = inexact || value.AnyBitBelow(excess - 1);
  value.ShiftRight(excess);
  exponent += excess;
  if (half && (beyondHalf || value.Bit(0))) {
    value.AddOne();
    if (value.BitLength() > 64) {
      value.ShiftRight(1);
      ++exponent;
    }
  }
  return {value, exponent};
}

Extended FromDouble(double magnitude) {
  std::uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biasedExponent = static_cast<int>(bits >> 52 & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biasedExponent == 0) return {BigUnsigned(fraction), -1074};
  return {BigUnsigned(fraction | std::uint64_t{1} << 52), biasedExponent - 1075};
}

int BinaryExponent(const Extended& y) { return y.significand.BitLength() - 1 + y.exponent; }

std::uint64_t PowerOfTen(int exponent) {
  std::uint64_t power = 1;
  for (int i = 0; i < exponent; ++i) power *= 10;
  return power;
}

// Rounds to an integer, ties to even.
std::uint64_t RoundToInteger(const Extended& y) {
  BigUnsigned value = y.significand;
  if (y.exponent >= 0) {
    value.ShiftLeft(y.exponent);
    return value.ToUint64();
  }
  const int dropped = -y.exponent;
  const bool half = value.Bit(dropped - 1);
  const bool beyondHalf = value.AnyBitBelow(dropped - 1);
  value.ShiftRight(dropped);
  if (half && (beyondHalf || value.Bit(0))) value.AddOne();
  return value.ToUint64();
}

std::string ModelFixed(double value, int width, int decimals) {
  Extended y = FromDouble(std::fabs(value));

  // Scaling starts from y = m exactly, so m is compared as the double.
  int exponent10 = 0;
  const bool atLeastTen = std::fabs(value) >= 10;
  while (atLeastTen) {
    const int step = BinaryExponent(y) * 19728 / 65536;
    if (step == 0) break;
    FUZZ_REQUIRE(step <= 9);
    BigUnsigned widened = y.significand;
    widened.ShiftLeft(128);
    const bool inexact = widened.Divide(static_cast<std::uint32_t>(PowerOfTen(step))) != 0;
    y = RoundToExtended(widened, y.exponent - 128, inexact);
    exponent10 += step;
  }

  BigUnsigned product = y.significand;
  product.Multiply(100'000'000);
  product.Multiply(1'000'000'000);
  std::uint64_t digitsValue = RoundToInteger(RoundToExtended(product, y.exponent, false));

  constexpr std::uint64_t OneE18 = 1'000'000'000'000'000'000u;
  const bool leadOne = digitsValue >= OneE18;
  if (leadOne) digitsValue -= OneE18;
  std::string eighteen = std::to_string(digitsValue);
  eighteen.insert(0, 18 - eighteen.size(), '0');

  const int kept = exponent10 + 1 + decimals;
  std::string digits;
  if (kept >= 18) {
    digits = (leadOne ? "1" : "") + eighteen + std::string(static_cast<std::size_t>(kept - 18), '0');
  } else {
    const std::uint64_t unit = PowerOfTen(18 - kept);
    std::uint64_t rounded = digitsValue / unit;
    if (digitsValue / (unit / 10) % 10 >= 5) ++rounded;
    if (leadOne) rounded += PowerOfTen(kept);
    digits = std::to_string(rounded);
    if (digits.size() < static_cast<std::size_t>(kept)) {
      digits.insert(0, static_cast<std::size_t>(kept) - digits.size(), '0');
    }
  }

  const std::size_t integerDigits = digits.size() - static_cast<std::size_t>(decimals);
  std::string text = std::signbit(value) ? "-" : "";
  text += digits.substr(0, integerDigits);
  if (decimals > 0) text += "." + digits.substr(integerDigits);
  if (text.size() < static_cast<std::size_t>(width)) {
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  }
  return text;
}

double ValueFrom(const std::uint8_t* data, std::size_t size, bool asQuotient) {
  std::uint8_t bytes[8] = {};
  std::memcpy(bytes, data, std::min(size, sizeof bytes));
  if (asQuotient) {
    std::int32_t numerator;
    std::uint16_t count;
    std::memcpy(&numerator, bytes, sizeof numerator);
    std::memcpy(&count, bytes + 4, sizeof count);
    return static_cast<double>(numerator) / (static_cast<double>(count) + 1);
  }
  std::uint64_t bits;
  std::memcpy(&bits, bytes, sizeof bits);
  // Biased exponents 0..1056 reach up to 2^34.
  const std::uint64_t biasedExponent = (bits >> 52 & 0x7FF) % 1057;
  bits = (bits & ~(std::uint64_t{0x7FF} << 52)) | biasedExponent << 52;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const double value = ValueFrom(data + 3, size - 3, (data[0] & 1) != 0);
  const int decimals = data[1] % 21;
  const int width = data[2] % 33;
  if (!(std::fabs(value) < 1e10)) return 0;

  // Computed under the program's own floating-point environment, which
  // turns an invalid operation or an overflow into a crash.
  fenv_t saved;
  fegetenv(&saved);
  prumer::platform::SetFloatingPointEnvironment();
  char text[prumer::FixedTextCapacity];
  const std::size_t length = prumer::FormatFixed(value, width, decimals, text);
  fesetenv(&saved);

  FUZZ_REQUIRE(std::string(text, length) == ModelFixed(value, width, decimals));
  return 0;
}
