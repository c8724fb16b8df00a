// Large inputs through the built program. Input is made and output checked
// piece by piece, so the test itself stays small while the program runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>

#include "process_runner.h"

namespace prumer::test_support {
namespace {

constexpr std::size_t PieceSize = 1 << 16;
// Room above the idle footprint and 4 bytes per number: allocator rounding
// and the pages a larger run touches in passing.
constexpr long MemorySlackKib = 512;

const std::string& ProgramPath() {
  static const std::string path = [] {
    const char* binary = std::getenv("PRUMER_BINARY");
    return std::string(binary != nullptr ? binary : "prumer");
  }();
  return path;
}

// Hands out a text made piece by piece by `more`, which appends to its
// argument and returns false once it has nothing left.
InputSource PiecesOf(std::function<bool(std::string&)> more) {
  return [more = std::move(more)]() {
    std::string piece;
    while (piece.size() < PieceSize && more(piece)) {
    }
    return piece;
  };
}

InputSource TextSource(std::string text) {
  return [text = std::move(text)]() mutable { return std::exchange(text, std::string()); };
}

// Compares standard output with the expected text as it arrives.
class ExpectedOutput {
 public:
  explicit ExpectedOutput(InputSource expected) : expected_(std::move(expected)) {}

  bool Take(std::string_view piece) {
    while (!piece.empty() && !mismatch_) {
      if (pending_.empty()) {
        pending_ = expected_();
        if (pending_.empty()) {
          mismatch_ = true;
          break;
        }
      }
      const std::size_t length = std::min(piece.size(), pending_.size());
      if (piece.substr(0, length) != std::string_view(pending_).substr(0, length)) {
        mismatch_ = true;
        break;
      }
      piece.remove_prefix(length);
      pending_.erase(0, length);
      received_ += length;
    }
    return !mismatch_;
  }

  // All of the expected text came, and nothing else.
  bool Complete() {
    if (pending_.empty()) pending_ = expected_();
    return !mismatch_ && pending_.empty();
  }
  bool Mismatch() const { return mismatch_; }
  std::uint64_t Received() const { return received_; }

 private:
  InputSource expected_;
  std::string pending_;
  bool mismatch_ = false;
  std::uint64_t received_ = 0;
};

const std::string DialogueStart = "Zadej pocet: Zadej cisla\r\nVektor\r\n";

long IdleFootprintKib() {
  static const long idle = [] {
    ExpectedOutput output(TextSource(DialogueStart + "\r\nPrumer je:   0.00\r\n"));
    const ProcessResult run =
        RunProcess(ProgramPath(), TextSource("0\n\n"),
                   [&](std::string_view piece) { return output.Take(piece); });
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(output.Complete());
    std::printf("idle footprint (count 0): %ld KiB\n", run.peakMemoryKib);
    return run.peakMemoryKib;
  }();
  return idle;
}

void ExpectPeakMemoryWithin(const ProcessResult& run, std::int64_t numbersStored) {
  const long idle = IdleFootprintKib();
  const long bound = idle + static_cast<long>(numbersStored * 4 / 1024) + MemorySlackKib;
  std::printf("peak memory: %ld KiB for %" PRId64 " numbers stored (idle %ld KiB, bound %ld KiB)\n",
              run.peakMemoryKib, numbersStored, idle, bound);
#ifdef PRUMER_MEMORY_NOT_BOUNDED
  std::printf("memory bound not checked under the sanitizers\n");
#else
  EXPECT_LE(run.peakMemoryKib, bound);
#endif
}

// The mean's text from the exact quotient sum / count, rounded half up to two
// decimals. The program rounds a double's digits, not the quotient itself:
// the two agree unless the quotient lies very close to a rounding point,
// which the caller's data must avoid.
std::string ExactMeanText(std::int64_t sum, std::int64_t count) {
  const std::uint64_t magnitude = static_cast<std::uint64_t>(sum < 0 ? -sum : sum);
  const auto divisor = static_cast<std::uint64_t>(count);
  std::uint64_t hundredths = magnitude * 100 / divisor;
  const std::uint64_t remainder = magnitude * 100 % divisor;
  const std::uint64_t distanceFromHalf =
      2 * remainder > divisor ? 2 * remainder - divisor : divisor - 2 * remainder;
  EXPECT_GT(distanceFromHalf, divisor / 1000) << "the mean lies too near a rounding point";
  if (2 * remainder >= divisor) ++hundredths;
  char text[32];
  std::snprintf(text, sizeof text, "%s%" PRIu64 ".%02" PRIu64, sum < 0 ? "-" : "",
                hundredths / 100, hundredths % 100);
  std::string padded = text;
  if (padded.size() < 6) padded.insert(0, 6 - padded.size(), ' ');
  return padded;
}

// A fixed pseudo-random sequence of 32-bit numbers covering the whole range.
std::int32_t NumberAt(std::uint64_t index) {
  std::uint64_t state = (index + 1) * 0x9E3779B97F4A7C15u;
  state ^= state >> 29;
  state *= 0xBF58476D1CE4E5B9u;
  state ^= state >> 32;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(state));
}

// Numbers in the forms the input accepts: decimal, hexadecimal, LF and
// CR LF line ends, blanks around.
std::string NumberLine(std::uint64_t index, std::int32_t value) {
  char line[32];
  switch (index % 5) {
    case 0:
      std::snprintf(line, sizeof line, "$%08" PRIX32 "\n", static_cast<std::uint32_t>(value));
      break;
    case 1:
      std::snprintf(line, sizeof line, "  %" PRId32 "\r\n", value);
      break;
    default:
      std::snprintf(line, sizeof line, "%" PRId32 "\n", value);
      break;
  }
  return line;
}

// Feeds a count line and `count` number lines, `lineAt` giving each, and
// expects the listing of `valueAt`, then the result line with `meanText`; the
// run must end normally within the memory bound for `count` numbers.
void ExpectListingAndMean(std::int64_t count, const std::function<std::string(std::int64_t)>& lineAt,
                          const std::function<std::int32_t(std::int64_t)>& valueAt,
                          const std::string& meanText) {
  std::int64_t fed = -1;
  const InputSource input = PiecesOf([&](std::string& piece) {
    if (fed == count) return false;
    piece += fed < 0 ? std::to_string(count) + "\n" : lineAt(fed);
    if (++fed == count) piece += "\n";
    return true;
  });
  std::int64_t listed = -1;
  bool resultWritten = false;
  ExpectedOutput output(PiecesOf([&](std::string& piece) {
    if (resultWritten) return false;
    if (listed < 0) {
      piece += DialogueStart;
    } else if (listed < count) {
      piece += std::to_string(valueAt(listed)) + ", ";
    } else {
      piece += "\r\nPrumer je: " + meanText + "\r\n";
      resultWritten = true;
    }
    ++listed;
    return true;
  }));

  const ProcessResult run = RunProcess(
      ProgramPath(), input, [&](std::string_view piece) { return output.Take(piece); });

  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.errorOutput, "");
  EXPECT_TRUE(output.Complete()) << "output differs after byte " << output.Received();
  ExpectPeakMemoryWithin(run, count);
}

TEST(LargeInput, MillionNumbersAreListedExactlyWithTheExactMeanInBoundedMemory) {
  constexpr std::int64_t Count = 1'000'000;
  const auto valueAt = [](std::int64_t index) { return NumberAt(static_cast<std::uint64_t>(index)); };
  std::int64_t sum = 0;
  for (std::int64_t i = 0; i < Count; ++i) sum += valueAt(i);
  ExpectListingAndMean(
      Count,
      [&](std::int64_t index) { return NumberLine(static_cast<std::uint64_t>(index), valueAt(index)); },
      valueAt, ExactMeanText(sum, Count));
}

TEST(LargeInput, HugeCountOnEmptyInputStreamsZerosInFlatMemoryUntilTheReaderGoes) {
  constexpr std::uint64_t BytesBeforeClosing = 4 << 20;
  ExpectedOutput output(PiecesOf([first = true](std::string& piece) mutable {
    piece += first ? DialogueStart : "0, ";
    first = false;
    return true;
  }));

  const ProcessResult run = RunProcess(
      ProgramPath(), TextSource("2000000000\n"),
      [&](std::string_view piece) { return output.Take(piece) && output.Received() < BytesBeforeClosing; });

  ASSERT_FALSE(run.timedOut);
  EXPECT_FALSE(output.Mismatch()) << "output differs after byte " << output.Received();
  EXPECT_GE(output.Received(), BytesBeforeClosing);
  std::printf("read %" PRIu64 " bytes of zeros, then closed standard output\n", output.Received());
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_TRUE(std::regex_match(
      run.errorOutput,
      std::regex("Exception EInOutError in module prumer at [0-9A-F]{8}\\.\r\nI/O error 232\\.\r\n\r\n")))
      << run.errorOutput;
  ExpectPeakMemoryWithin(run, 0);
}

// Sums beyond 2^53 are not exact as doubles. Every eighth number is one
// above the rest, so the mean is exactly Base + 1/8 (or its negative),
// written half up as Base.13. The sum is odd and 1 modulo 4, so as a double
// it rounds one lower; divided by the count, that gives the double one unit
// below Base.125, whose digits 2147483646.1249997... would be written .12.
struct HugeSumCase {
  bool negative;
  const char* meanText;
};

void PrintTo(const HugeSumCase& c, std::ostream* out) { *out << "mean " << c.meanText; }

class HugeSumMean : public ::testing::TestWithParam<HugeSumCase> {};

TEST_P(HugeSumMean, IsTheExactQuotientRoundedOnce) {
  constexpr std::int64_t Count = (std::int64_t{1} << 22) + 8;
  constexpr std::int64_t Base = 2147483646;
  const int sign = GetParam().negative ? -1 : 1;
  const auto numberAt = [&](std::int64_t index) {
    return sign * (index % 8 == 7 ? Base + 1 : Base);
  };
  std::int64_t sum = 0;
  for (std::int64_t i = 0; i < Count; ++i) sum += numberAt(i);
  ASSERT_GT(sum * sign, std::int64_t{1} << 53);
  ASSERT_EQ(sum * 8, sign * Count * (8 * Base + 1)) << "the mean is exactly Base + 1/8";
  ASSERT_EQ(sum * sign % 4, 1);

  ExpectListingAndMean(
      Count, [&](std::int64_t index) { return std::to_string(numberAt(index)) + "\n"; },
      [&](std::int64_t index) { return static_cast<std::int32_t>(numberAt(index)); },
      GetParam().meanText);
}

INSTANTIATE_TEST_SUITE_P(Signs, HugeSumMean,
                         ::testing::Values(HugeSumCase{false, "2147483646.13"},
                                         HugeSumCase{true, "-2147483646.13"}),
                         [](const auto& info) { return info.param.negative ? "Negative" : "Positive"; });

}  // namespace
}  // namespace prumer::test_support
