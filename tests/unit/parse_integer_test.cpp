/*
 * Tests which texts ParseInteger takes as a 32-bit integer, the value it gives them and where it
 * stops in the others. An errorPosition of 0 means accepted. The Forms rows cover the syntax, the
 * Range rows the limits, which differ between decimal and hexadecimal, and the Positions rows the
 * place of the error.
 */
#include <gtest/gtest.h>

#include "number/parse_integer.h"

namespace prumer {
namespace {

// In rows that are not accepted the value is only a filler.
struct ParseCase {
  std::u16string_view text;
  bool accepted;
  std::int32_t value;
};

class ParseIntegerTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseIntegerTest, AcceptsExactlyTheNumberForms) {
  const ParseCase& c = GetParam();
  const ParseResult result = ParseInteger(c.text);
  EXPECT_EQ(result.errorPosition == 0, c.accepted);
  // What a refused text leaves in value is not checked, so callers cannot rely on it from here.
  if (c.accepted) {
    EXPECT_EQ(result.value, c.value);
  }
}

// Spaces may only lead; a tab, a trailing space or one after the sign is refused. The sign goes
// before the hex prefix, so "-$10" is -16 but "$-1" fails.
INSTANTIATE_TEST_SUITE_P(Forms, ParseIntegerTest, testing::Values(
    ParseCase{u"42", true, 42},
    ParseCase{u"+7", true, 7},
    ParseCase{u"-0", true, 0},
    ParseCase{u"007", true, 7},
    ParseCase{u"0", true, 0},
    ParseCase{u"0X1a", true, 26},
    ParseCase{u"0x1F", true, 31},
    ParseCase{u"x1F", true, 31},
    ParseCase{u"X1f", true, 31},
    ParseCase{u"$ff", true, 255},
    ParseCase{u"-$10", true, -16},
    ParseCase{u"  12", true, 12},
    ParseCase{u"12abc", false, 0},
    ParseCase{u"1,5", false, 0},
    ParseCase{u"1.5", false, 0},
    ParseCase{u"1e3", false, 0},
    ParseCase{u"--5", false, 0},
    ParseCase{u"+-5", false, 0},
    ParseCase{u"+", false, 0},
    ParseCase{u"-", false, 0},
    ParseCase{u"$", false, 0},
    ParseCase{u"0x", false, 0},
    ParseCase{u"x", false, 0},
    ParseCase{u"", false, 0},
    ParseCase{u"   ", false, 0},
    ParseCase{u"- 5", false, 0},
    ParseCase{u"12 ", false, 0},
    ParseCase{u"$-1", false, 0},
    ParseCase{u"0x$1", false, 0},
    ParseCase{u"$G", false, 0},
    ParseCase{u"\t5", false, 0},
    ParseCase{u"+ 5", false, 0},
    ParseCase{u" -5", true, -5},
    ParseCase{u"$0", true, 0},
    ParseCase{u"-$0", true, 0},
    ParseCase{u"0x0", true, 0},
    ParseCase{u"$ffffffff", true, -1},
    ParseCase{u"0X", false, 0},
    ParseCase{u"-x", false, 0},
    ParseCase{u"1-", false, 0},
    ParseCase{u"0b1", false, 0},
    ParseCase{u"\uFF11", false, 0},
    ParseCase{u"\uFEFF1", false, 0}));

// Hexadecimal is read as a 32-bit pattern: $FFFFFFFF is -1, a minus sign turns it into 1, and
// -$80000000 wraps back to INT32_MIN. Decimal is held to the signed range, so 2147483648 needs its
// minus sign. Leading zeros do not count towards the length. 4294967296 is 2^32, which unchecked
// 32-bit arithmetic would turn into 0.
INSTANTIATE_TEST_SUITE_P(Range, ParseIntegerTest, testing::Values(
    ParseCase{u"2147483647", true, 2147483647},
    ParseCase{u"2147483648", false, 0},
    ParseCase{u"-2147483648", true, INT32_MIN},
    ParseCase{u"-2147483649", false, 0},
    ParseCase{u"0000000000000000000002147483647", true, 2147483647},
    ParseCase{u"99999999999999999999", false, 0},
    ParseCase{u"$FFFFFFFF", true, -1},
    ParseCase{u"-$FFFFFFFF", true, 1},
    ParseCase{u"$000000001", true, 1},
    ParseCase{u"$100000000", false, 0},
    ParseCase{u"$80000000", true, INT32_MIN},
    ParseCase{u"-$80000000", true, INT32_MIN},
    ParseCase{u"$7FFFFFFF", true, 2147483647},
    ParseCase{u"-0x1", true, -1},
    ParseCase{u"-02147483648", true, INT32_MIN},
    ParseCase{u"21474836470", false, 0},
    ParseCase{u"4294967296", false, 0},
    ParseCase{u"$0FFFFFFFF", true, -1},
    ParseCase{u"$FFFFFFFFF", false, 0},
    ParseCase{u"0x00000000000000000000000000000000001", true, 1},
    ParseCase{u"111111111111111111111111111111111", false, 0}));

struct PositionCase {
  std::u16string_view text;
  std::size_t position;
};

class ParseIntegerPositionTest : public testing::TestWithParam<PositionCase> {};

// Leading spaces count: in "  x" the x at position 3 is taken as a hex prefix, then the text ends,
// which gives 4.
TEST_P(ParseIntegerPositionTest, ReportsWhereConversionStopped) {
  EXPECT_EQ(ParseInteger(GetParam().text).errorPosition, GetParam().position);
}

// 1-based; one past the end when the text ends too early.
INSTANTIATE_TEST_SUITE_P(Positions, ParseIntegerPositionTest, testing::Values(
    PositionCase{u"12abc", 3},
    PositionCase{u"1.5", 2},
    PositionCase{u"--5", 2},
    PositionCase{u"$G", 2},
    PositionCase{u"  x", 4},
    PositionCase{u"", 1},
    PositionCase{u"+", 2},
    PositionCase{u"0x", 3},
    PositionCase{u"7", 0}));

}  // namespace
}  // namespace prumer
