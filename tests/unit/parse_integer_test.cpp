#include <gtest/gtest.h>

#include "console/console_input.h"

namespace prumer {
namespace {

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
  if (c.accepted) {
    EXPECT_EQ(result.value, c.value);
  }
}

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
    ParseCase{u"\uFF11", false, 0},
    ParseCase{u"\uFEFF1", false, 0}));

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
    ParseCase{u"111111111111111111111111111111111", false, 0}));

}  // namespace
}  // namespace prumer
