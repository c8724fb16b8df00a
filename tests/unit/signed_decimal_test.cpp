#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "number/signed_decimal.h"

namespace prumer {
namespace {

struct Taken {
  std::int32_t value;
  // Bytes up to the end of the digits.
  std::size_t length;

  bool operator==(const Taken&) const = default;
};

void PrintTo(const Taken& taken, std::ostream* os) {
  *os << taken.value << " after " << taken.length << " bytes";
}

// Runs TakeSignedDecimal on `text` laid out as a word is: followed by bytes
// that must not count, here digits, up to the reach.
std::optional<Taken> Take(const std::string& text) {
  std::string bytes = text;
  bytes.resize(std::max(bytes.size(), std::size_t{SignedDecimalReach}) + 8, '7');
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::int32_t value = -12345;
  const std::uint8_t* const end = TakeSignedDecimal(data, value);
  if (end == nullptr) {
    EXPECT_EQ(value, -12345) << "a refused text leaves the value alone";
    return std::nullopt;
  }
  return Taken{value, static_cast<std::size_t>(end - data)};
}

// The plain reading: sign, then digits up to the first other byte; refused
// without digits, with 11 digits or more, or out of the 32-bit range.
std::optional<Taken> Reference(const std::string& text) {
  std::size_t i = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
  const std::size_t first = i;
  std::int64_t magnitude = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    if (i - first == 10) return std::nullopt;
    magnitude = magnitude * 10 + (text[i] - '0');
    ++i;
  }
  if (i == first) return std::nullopt;
  const std::int64_t value = text[0] == '-' ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return Taken{static_cast<std::int32_t>(value), i};
}

// Every count of digits from 0 to 11, each sign, and every kind of byte that
// can end the digits: the neighbours of '0' and '9', blanks, the end mark and
// bytes outside ASCII, whose top bit the eight-at-a-time test must see.
TEST(TakeSignedDecimalTest, AgreesWithThePlainReading) {
  const std::string digitRuns[] = {"98765432109", "21474836489", "00000000001", "99999999999",
                                   "10000000000"};
  const std::string enders[] = {std::string(1, '\0'), " ", "\n", "\x1a", "/", ":", "x",
                                "\x7f", "\x80", "\xb0", "\xb9", "\xff"};
  for (const std::string sign : {"", "+", "-"}) {
    for (const std::string& run : digitRuns) {
      for (std::size_t count = 0; count <= run.size(); ++count) {
        for (const std::string& ender : enders) {
          const std::string text = sign + run.substr(0, count) + ender;
          SCOPED_TRACE(::testing::PrintToString(text));
          EXPECT_EQ(Take(text), Reference(text));
        }
      }
    }
  }
}

struct Case {
  const char* text;
  std::optional<Taken> expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

class TakeSignedDecimalCaseTest : public ::testing::TestWithParam<Case> {};

TEST_P(TakeSignedDecimalCaseTest, TakesOrRefuses) {
  EXPECT_EQ(Take(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, TakeSignedDecimalCaseTest,
    ::testing::Values(Case{"2147483647 ", Taken{2147483647, 10}},
                      Case{"2147483648 ", std::nullopt},
                      Case{"-2147483648 ", Taken{INT32_MIN, 11}},
                      Case{"-2147483649 ", std::nullopt},
                      Case{"+0 ", Taken{0, 2}},
                      Case{"-0 ", Taken{0, 2}},
                      Case{"12345678 ", Taken{12345678, 8}},
                      Case{"0000000042 ", Taken{42, 10}},
                      // Longer runs are the full way's, leading zeros or not.
                      Case{"00000000042 ", std::nullopt},
                      Case{"--5 ", std::nullopt},
                      Case{"+-5 ", std::nullopt},
                      Case{"- 5", std::nullopt},
                      Case{"$10 ", std::nullopt},
                      Case{"0x1F ", Taken{0, 1}}));

}  // namespace
}  // namespace prumer
