// The whole dialogue as a user sees it: what goes in on standard input, what
// comes out on standard output, an empty standard error and exit status 0.
#include <fcntl.h>

#include <string>

#include <gtest/gtest.h>

#include "e2e/run_program.h"
#include "e2e/worked_example.h"

namespace e2e {
namespace {

std::string DialogueOutput(const std::string& listing, const std::string& mean) {
  return "Zadej pocet: Zadej cisla\r\nVektor\r\n" + listing + "\r\nPrumer je: " + mean + "\r\n";
}

TEST(WorkedExample, ThroughPipes) {
  const Outcome outcome = RunToEnd(WorkedExampleInput);
  EXPECT_EQ(outcome.output, WorkedExampleOutput);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.ending, ExitedWith(0));
}

TEST(WorkedExample, ThroughFiles) {
  const TemporaryFile inputFile(WorkedExampleInput);
  const TemporaryFile outputFile;
  const UniqueFd input = inputFile.Open(O_RDONLY);
  const UniqueFd output = outputFile.Open(O_WRONLY | O_TRUNC);

  const Outcome outcome = RunToEnd(
      "", {.input = Stream::Descriptor(input.Get()), .output = Stream::Descriptor(output.Get())});

  EXPECT_EQ(outputFile.Content(), WorkedExampleOutput);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.ending, ExitedWith(0));
}

struct DialogueCase {
  const char* name;
  std::string input;
  std::string listing;
  std::string mean;

  friend void PrintTo(const DialogueCase& which, std::ostream* out) { *out << which.name; }
};

class Dialogue : public ::testing::TestWithParam<DialogueCase> {};

TEST_P(Dialogue, WritesListingAndMean) {
  const Outcome outcome = RunToEnd(GetParam().input);
  EXPECT_EQ(outcome.output, DialogueOutput(GetParam().listing, GetParam().mean));
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.ending, ExitedWith(0));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Dialogue,
    ::testing::Values(
        // The line after a count of zero or below is the final wait's, never a number.
        DialogueCase{"CountZero", "0\nabc\n", "", "  0.00"},
        DialogueCase{"NegativeCount", "-5\nabc\n", "", "  0.00"},
        DialogueCase{"OneNegativeNumber", "1\n-7\n\n", "-7, ", " -7.00"},
        DialogueCase{"MeanRounded", "3\n1\n2\n2\n\n", "1, 2, 2, ", "  1.67"},
        DialogueCase{"NegativeMeanRounded", "3\n-1\n-2\n-2\n\n", "-1, -2, -2, ", " -1.67"},
        DialogueCase{"MeanWiderThanField", "2\n2147483647\n1\n\n", "2147483647, 1, ",
                     "1073741824.00"},
        DialogueCase{"LargestNumbers", "2\n2147483647\n2147483647\n\n",
                     "2147483647, 2147483647, ", "2147483647.00"},
        DialogueCase{"SmallestNumbers", "2\n-2147483648\n-2147483648\n\n",
                     "-2147483648, -2147483648, ", "-2147483648.00"},
        DialogueCase{"RestOfCountLineDiscarded", "3 1 2 3\n4\n8\n16\n\n", "4, 8, 16, ",
                     "  9.33"},
        DialogueCase{"RestOfNumberLineDiscarded", "2\n12 abc\n5\n\n", "12, 5, ", "  8.50"},
        DialogueCase{"EmptyInput", "", "", "  0.00"},
        DialogueCase{"InputEndsInsideList", "4\n1\n2\n", "1, 2, 0, 0, ", "  0.75"},
        DialogueCase{"NumberWithoutLineEnd", "1\n7", "7, ", "  7.00"},
        DialogueCase{"HexadecimalForms", "0X3\n$FFFFFFFF\nx1F\n-$10\n\n", "-1, 31, -16, ",
                     "  4.67"},
        DialogueCase{"HexadecimalWrapsAround", "2\n-$FFFFFFFF\n$80000000\n\n",
                     "1, -2147483648, ", "-1073741823.50"},
        DialogueCase{"SignedAndPaddedForms", "3\n+7\n-0\n007\n\n", "7, 0, 7, ", "  4.67"},
        DialogueCase{"CrLfLineEnds", "3\r\n4\r\n8\r\n16\r\n\r\n", "4, 8, 16, ", "  9.33"},
        DialogueCase{"EndMarkEndsInput", "3\n4\x1a" "8\n16\n\n", "4, 0, 0, ", "  1.33"},
        DialogueCase{"BlankLinesBeforeNumber", "1\n\n \t \n   42   \n\n", "42, ", " 42.00"},
        DialogueCase{"LoneCrEndsNoLine", "2\n5\r6\n7\n\n", "5, 7, ", "  6.00"},
        // A word is cut after 32 bytes; the rest of the line is discarded.
        DialogueCase{"WordCutAfter32Bytes",
                     "2\n" + std::string(31, '0') + "7\n" + std::string(32, '0') + "7\n\n",
                     "7, 0, ", "  3.50"}),
    [](const ::testing::TestParamInfo<DialogueCase>& info) { return info.param.name; });

TEST(LargeCount, ListsEveryNumberBeyondOneHundred) {
  constexpr int Count = 150;
  std::string input = std::to_string(Count) + "\n";
  std::string listing;
  for (int number = 1; number <= Count; ++number) {
    input += std::to_string(number) + "\n";
    listing += std::to_string(number) + ", ";
  }
  input += "\n";

  const Outcome outcome = RunToEnd(input);

  EXPECT_EQ(outcome.output, DialogueOutput(listing, " 75.50"));
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.ending, ExitedWith(0));
}

}  // namespace
}  // namespace e2e
