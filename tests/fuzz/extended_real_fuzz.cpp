// ExtendedReal against the x87's own 80-bit arithmetic, bit for bit.
//
// Fuzz input: byte 0 picks the comparison. Even: the next 8 bytes are the
// bits of a double, whose scaling and digits (ScaleToDigits) must agree. Odd:
// two operands of 11 bytes each (a 64-bit integer, a 16-bit binary shift
// folded into -400..400, a sign byte), whose product, quotient, order and
// (for the first, below 2^64) nearest integer must agree.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "number/extended_real.h"
#include "number/fixed_format.h"
#include "fuzz/fuzz_check.h"
#include "x87_extended.h"

namespace {

using prumer::ExtendedReal;
namespace x87 = prumer::x87;

struct Operand {
  std::uint64_t integer;
  int shift;
  bool negative;

  ExtendedReal Software() const { return x87::MakeExtended(integer, shift, negative); }
  long double Hardware() const { return x87::MakeLongDouble(integer, shift, negative); }
};

Operand OperandFrom(const std::uint8_t* bytes) {
  Operand operand{};
  std::memcpy(&operand.integer, bytes, sizeof operand.integer);
  std::uint16_t shift;
  std::memcpy(&shift, bytes + 8, sizeof shift);
  operand.shift = static_cast<int>(shift % 801) - 400;
  operand.negative = (bytes[10] & 1) != 0;
  return operand;
}

void CompareDigits(const std::uint8_t* bytes) {
  std::uint64_t bits;
  std::memcpy(&bits, bytes, sizeof bits);
  // Told by its bits: loading a signalling NaN would trap.
  if ((bits >> 52 & 0x7FF) == 0x7FF) return;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  const prumer::ScaledDigits software = prumer::ScaleToDigits(ExtendedReal(value).Magnitude());
  FUZZ_REQUIRE(x87::Same(software, x87::ScaleToDigits(std::fabs(static_cast<long double>(value)))));
}

void CompareOperations(const Operand& left, const Operand& right) {
  const ExtendedReal softLeft = left.Software(), softRight = right.Software();
  const long double hardLeft = left.Hardware(), hardRight = right.Hardware();
  FUZZ_REQUIRE(x87::Same(softLeft * softRight, hardLeft * hardRight));
  FUZZ_REQUIRE((softLeft < softRight) == (hardLeft < hardRight));
  FUZZ_REQUIRE((softLeft == softRight) == (hardLeft == hardRight));
  if (right.integer != 0) FUZZ_REQUIRE(x87::Same(softLeft / softRight, hardLeft / hardRight));
  if (left.shift <= 0) {
    FUZZ_REQUIRE(softLeft.Magnitude().RoundToInteger() ==
                 static_cast<std::uint64_t>(std::nearbyint(std::fabs(hardLeft))));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const x87::ProgramEnvironment environment;
  if (size >= 1 + 8 && (data[0] & 1) == 0) CompareDigits(data + 1);
  if (size >= 1 + 2 * 11 && (data[0] & 1) != 0) {
    CompareOperations(OperandFrom(data + 1), OperandFrom(data + 12));
  }
  return 0;
}
