/*
 * Checks fixed-point text by two routes: the shared cases go through WriteFixed into a fake output
 * channel, and direct FormatFixed calls vary the width and decimals.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/console_output.h"
#include "number/fixed_format.h"
#include "fake_platform.h"
#include "unit/write_fixed_cases.h"

namespace prumer {
namespace {

class WriteFixedTest : public ::testing::TestWithParam<FixedCase> {};

// GoogleTest needs names unique within a suite and made of letters, digits or underscores, so a
// new case's name must be too.
std::string CaseName(const ::testing::TestParamInfo<FixedCase>& info) { return info.param.name; }

TEST_P(WriteFixedTest, WritesWidth6With2Decimals) {
  test_support::FakeChannels c;
  WriteFixed(c.output, GetParam().value, 6, 2);
  CloseOutput(c.output);
  EXPECT_EQ(c.system.Output(), GetParam().text);
  EXPECT_EQ(IoErrorCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, WriteFixedTest, ::testing::ValuesIn(FixedTableCases), CaseName);

INSTANTIATE_TEST_SUITE_P(DialogueMeans, WriteFixedTest, ::testing::ValuesIn(DialogueMeanCases),
                         CaseName);

INSTANTIATE_TEST_SUITE_P(RangeEnds, WriteFixedTest, ::testing::ValuesIn(RangeEndCases), CaseName);

TEST(FormatFixedTest, PadsToTheWidthAndNeverCuts) {
  char text[FixedTextCapacity];
  // The returned length bounds the string, so the buffer needs no terminating null.
  EXPECT_EQ(std::string(text, FormatFixed(2.5, 10, 2, text)), "      2.50");
  EXPECT_EQ(std::string(text, FormatFixed(2.5, 0, 2, text)), "2.50");
  // The tie goes up to 3; half-to-even rounding would give 2.
  EXPECT_EQ(std::string(text, FormatFixed(2.5, 6, 0, text)), "     3");
  EXPECT_EQ(std::string(text, FormatFixed(-1234567.0, 3, 1, text)), "-1234567.0");
}

}  // namespace
}  // namespace prumer
