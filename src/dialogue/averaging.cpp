#include "dialogue/averaging.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>
#include <string_view>

#include "console/console_input.h"
#include "console/console_output.h"
#include "console/failure.h"
#include "console/failure_report.h"
#include "console/io_check.h"

namespace prumer {

NumberVector Numbers;
double Mean = 0.0;

// Out of line, so that a failure is located at the caller of the constructor.
[[gnu::noinline]] StoreChunk::StoreChunk(std::size_t size)
    : numbers_(static_cast<std::int32_t*>(
          platform::AllocateStoreBlock(size * sizeof(std::int32_t)))),
      size_(size) {
  if (numbers_ == nullptr) RaiseOutOfMemory(PRUMER_CALL_SITE());
}

StoreChunk::~StoreChunk() {
  if (numbers_ != nullptr) platform::ReleaseStoreBlock(numbers_, size_ * sizeof(std::int32_t));
}

namespace {

// Where the numbers from `index` on, of `count`, are stored: the slots, or a
// new chunk when the slots or the last chunk are full.
[[gnu::noinline]] std::span<std::int32_t> RunFrom(NumberVector& numbers, std::int64_t index,
                                                   std::int32_t count) {
  if (index < VectorCapacity) {
    return std::span(numbers.slots).subspan(static_cast<std::size_t>(index));
  }
  const auto claimed = static_cast<std::size_t>(count - index);
  numbers.chunks.emplace_back(std::min(claimed, NumberVector::LargeChunkSize));
  return numbers.chunks.back().numbers();
}

// Calls visit(value) for each stored number, in slot order.
template <typename Visit>
void ForEachStored(const NumberVector& numbers, std::int64_t limit, Visit visit) {
  const std::int64_t count = std::min(limit, numbers.stored);
  const std::int64_t inSlots = std::min<std::int64_t>(count, VectorCapacity);
  for (std::int64_t i = 0; i < inSlots; ++i) visit(numbers.slots[static_cast<std::size_t>(i)]);
  std::int64_t left = count - inSlots;
  for (const StoreChunk& chunk : numbers.chunks) {
    if (left <= 0) break;
    const std::span<const std::int32_t> inChunk =
        chunk.numbers().first(static_cast<std::size_t>(std::min<std::int64_t>(
            left, static_cast<std::int64_t>(chunk.numbers().size()))));
    for (const std::int32_t value : inChunk) visit(value);
    left -= static_cast<std::int64_t>(inChunk.size());
  }
}

// Named once, so that its length is not counted again for every number.
constexpr std::u16string_view ListSeparator = u", ";

[[gnu::always_inline]] inline void WriteListed(std::int32_t value) {
  WriteIntegerAndText(StandardOutput, value, ListSeparator);
  FlushOutput(StandardOutput);
  CheckIo();
}

}  // namespace

// Hot, as all the code the number path runs between two system calls: the
// linker keeps such code together, in few pages.
[[gnu::hot]] void ReadVector(NumberVector& numbers, std::int32_t count) {
  WriteText(StandardOutput, u"Zadej cisla");
  WriteLineEnd(StandardOutput);
  CheckIo();
  // The store is filled run by run, so that a number costs no look at where
  // it goes.
  std::int32_t* slot = nullptr;
  const std::int32_t* runEnd = nullptr;
  for (std::int32_t i = 0; i < count; ++i) {
    // ReadInteger, with the test for the end of the input moved past its
    // common way, which never takes an end mark.
    std::int32_t value;
    if (!TakeDecimalWordInBuffer(StandardInput, value)) [[unlikely]] {
      // Past the end of the input every number reads as 0: the rest of the
      // store already holds them.
      if (AtPermanentEnd(StandardInput)) break;
      value = ReadIntegerThroughBlocks(StandardInput);
    }
    if (slot == runEnd) [[unlikely]] {
      const std::span<std::int32_t> run = RunFrom(numbers, i, count);
      slot = run.data();
      runEnd = slot + run.size();
    }
    *slot++ = value;
    numbers.stored = i + 1;
    SkipLine(StandardInput);
    CheckIo();
  }
}

[[gnu::hot]] void PrintVector(const NumberVector& numbers, std::int32_t count) {
  WriteText(StandardOutput, u"Vektor");
  WriteLineEnd(StandardOutput);
  CheckIo();
  ForEachStored(numbers, count, WriteListed);
  for (std::int64_t i = numbers.stored; i < count; ++i) WriteListed(0);
  WriteLineEnd(StandardOutput);
  CheckIo();
}

double VectorMean(const NumberVector& numbers, std::int32_t count) {
  if (count <= 0) return 0.0;
  std::int64_t sum = 0;
  ForEachStored(numbers, count, [&sum](std::int32_t value) { sum += value; });
  return ExactQuotient(sum, count);
}

double ExactQuotient(std::int64_t sum, std::int32_t count) {
  if (sum == 0) return 0.0;
  const bool negative = sum < 0;
  // |sum| <= 2^62 here, so it fits unsigned with room to spare.
  const std::uint64_t dividend = negative ? 0u - static_cast<std::uint64_t>(sum)
                                          : static_cast<std::uint64_t>(sum);
  const auto divisor = static_cast<std::uint64_t>(count);

  // Long division to a 64-bit significand plus a sticky bit for the rest.
  std::uint64_t significand = dividend / divisor;
  std::uint64_t remainder = dividend % divisor;
  int exponent = 0;
  if (significand == 0) {
    // Find the first quotient bit below the binary point.
    while (remainder < divisor) {
      remainder <<= 1;
      --exponent;
    }
    significand = 1;
    remainder -= divisor;
  }
  while (std::bit_width(significand) < 64) {
    remainder <<= 1;
    significand <<= 1;
    --exponent;
    if (remainder >= divisor) {
      remainder -= divisor;
      significand |= 1;
    }
  }

  // Round the 64 bits to 53, to nearest, ties to even.
  constexpr std::uint64_t Half = std::uint64_t{1} << 10;
  const std::uint64_t dropped = significand & (2 * Half - 1);
  std::uint64_t rounded = significand >> 11;
  exponent += 11;
  const bool sticky = remainder != 0;
  if (dropped > Half || (dropped == Half && (sticky || (rounded & 1) != 0))) ++rounded;
  const double magnitude = std::ldexp(static_cast<double>(rounded), exponent);
  return negative ? -magnitude : magnitude;
}

void RunDialogue() {
  WriteText(StandardOutput, u"Zadej pocet: ");
  FlushOutput(StandardOutput);
  CheckIo();

  const std::int32_t count = ReadInteger(StandardInput);
  SkipLine(StandardInput);
  CheckIo();

  ReadVector(Numbers, count);
  PrintVector(Numbers, count);
  Mean = VectorMean(Numbers, count);

  WriteText(StandardOutput, u"Prumer je: ");
  WriteFixed(StandardOutput, Mean, 6, 2);
  WriteLineEnd(StandardOutput);
  CheckIo();

  SkipLine(StandardInput);
  CheckIo();
}

void RunUntilNormalEnd() {
  RunDialogue();
  CloseOutput(StandardOutput);
  CheckIo();
}

}  // namespace prumer
