#include <gtest/gtest.h>

#include <string>

#include "console/console_output.h"
#include "fake_platform.h"

namespace prumer {
namespace {

struct FixedCase {
  const char* name;
  double value;  // widened unchanged, as the dialogue passes its mean
  const char* text;
};

void PrintTo(const FixedCase& c, std::ostream* os) { *os << c.name; }

class WriteFixedTest : public ::testing::TestWithParam<FixedCase> {};

TEST_P(WriteFixedTest, WritesWidth6With2Decimals) {
  testing::FakeChannels c;
  WriteFixed(c.output, GetParam().value, 6, 2);
  CloseOutput(c.output);
  EXPECT_EQ(c.system.Output(), GetParam().text);
  EXPECT_EQ(IoErrorCode, 0);
}

// Each value is the double nearest to the fraction named.
INSTANTIATE_TEST_SUITE_P(
    Table, WriteFixedTest,
    ::testing::Values(
        FixedCase{"FiveHalves", 5.0 / 2, "  2.50"},
        FixedCase{"OneThird", 1.0 / 3, "  0.33"},
        FixedCase{"MinusOneThird", -1.0 / 3, " -0.33"},
        FixedCase{"TwoThirds", 2.0 / 3, "  0.67"},
        FixedCase{"Zero", 0.0, "  0.00"},
        FixedCase{"OneEighth", 1.0 / 8, "  0.13"},
        FixedCase{"MinusOneEighth", -1.0 / 8, " -0.13"},
        FixedCase{"OneFortieth", 1.0 / 40, "  0.03"},
        // 0.07499999999999999722...: its 17 digits round to ...7500, then half up.
        FixedCase{"ThreeFortieths", 3.0 / 40, "  0.08"},
        // 0.17499999999999998889...: its 17 digits keep the 4.
        FixedCase{"SevenFortieths", 7.0 / 40, "  0.17"},
        FixedCase{"NinetySevenEighths", 97.0 / 8, " 12.13"},
        FixedCase{"EightHundredOneEighths", 801.0 / 8, "100.13"},
        FixedCase{"MaxInt", 2147483647.0, "2147483647.00"},
        FixedCase{"MinInt", -2147483648.0, "-2147483648.00"},
        FixedCase{"SmallNegative", -0.001, " -0.00"},
        FixedCase{"RoundsUpToTen", 9.999, " 10.00"}),
    [](const ::testing::TestParamInfo<FixedCase>& info) { return info.param.name; });

// Means the dialogue produces, and carries through every digit.
INSTANTIATE_TEST_SUITE_P(
    DialogueMeans, WriteFixedTest,
    ::testing::Values(
        FixedCase{"TwentyEightThirds", 28.0 / 3, "  9.33"},
        FixedCase{"FiveThirds", 5.0 / 3, "  1.67"},
        FixedCase{"MinusFiveThirds", -5.0 / 3, " -1.67"},
        FixedCase{"MinusSeven", -7.0, " -7.00"},
        FixedCase{"ThreeQuarters", 0.75, "  0.75"},
        FixedCase{"HalfOfMaxIntPlusOne", 1073741824.0, "1073741824.00"},
        FixedCase{"NineDigitsHalfUp", 123456789.125, "123456789.13"},
        FixedCase{"CarryIntoNewDigit", 99.999, "100.00"},
        FixedCase{"CarryBelowSixteen", 15.999, " 16.00"},
        FixedCase{"NegativeZeroKeepsItsSign", -0.0, " -0.00"},
        FixedCase{"TenExactly", 10.0, " 10.00"},
        FixedCase{"FiveAndFiveEighths", 56.625, " 56.63"}),
    [](const ::testing::TestParamInfo<FixedCase>& info) { return info.param.name; });

TEST(FormatFixedTest, PadsToTheWidthAndNeverCuts) {
  char text[FixedTextCapacity];
  EXPECT_EQ(std::string(text, FormatFixed(2.5, 10, 2, text)), "      2.50");
  EXPECT_EQ(std::string(text, FormatFixed(2.5, 0, 2, text)), "2.50");
  EXPECT_EQ(std::string(text, FormatFixed(2.5, 6, 0, text)), "     3");
  EXPECT_EQ(std::string(text, FormatFixed(-1234567.0, 3, 1, text)), "-1234567.0");
}

}  // namespace
}  // namespace prumer
