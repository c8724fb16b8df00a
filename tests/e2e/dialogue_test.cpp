// The whole dialogue as a user sees it: what goes in on standard input, what
// comes out on standard output, an empty standard error and exit status 0.
#include <fcntl.h>

#include <string>

#include <gtest/gtest.h>

#include "dialogue_cases.h"
#include "e2e/run_program.h"
#include "e2e/worked_example.h"

namespace e2e {
namespace {

using dialogue_cases::DialogueOutput;

// RunToEnd defaults all three streams to pipes, and its Finish closes the input pipe once the text
// is fed, so the program then meets end of input.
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

  // The input text is empty because a descriptor stream leaves the harness no pipe to feed: Type
  // returns at once, and outcome.output stays empty too.
  const Outcome outcome = RunToEnd(
      "", {.input = Stream::Descriptor(input.Get()), .output = Stream::Descriptor(output.Get())});

  // Content reopens the file by path, so it reads from the first byte wherever the program's
  // writes left the shared offset.
  EXPECT_EQ(outputFile.Content(), WorkedExampleOutput);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.ending, ExitedWith(0));
}

using dialogue_cases::DialogueCase;

class Dialogue : public ::testing::TestWithParam<DialogueCase> {};

TEST_P(Dialogue, WritesListingAndMean) {
  const Outcome outcome = RunToEnd(GetParam().input);
  EXPECT_EQ(outcome.output, DialogueOutput(GetParam().listing, GetParam().mean));
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.ending, ExitedWith(0));
}

// The names become part of the test names, so GoogleTest needs them unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Inputs, Dialogue, ::testing::ValuesIn(dialogue_cases::DialogueCases),
    [](const ::testing::TestParamInfo<DialogueCase>& info) { return info.param.name; });

TEST(LargeCount, ListsEveryNumberBeyondOneHundred) {
  constexpr int Count = 150;
  std::string input = std::to_string(Count) + "\n";
  std::string listing;
  for (int number = 1; number <= Count; ++number) {
    input += std::to_string(number) + "\n";
    // The last number keeps its separator too, so the listing ends in "150, ".
    listing += std::to_string(number) + ", ";
  }
  // The blank line answers the dialogue's final wait.
  input += "\n";

  const Outcome outcome = RunToEnd(input);

  // The numbers 1 to 150 sum to 11325, and 11325 / 150 = 75.5.
  EXPECT_EQ(outcome.output, DialogueOutput(listing, " 75.50"));
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.ending, ExitedWith(0));
}

}  // namespace
}  // namespace e2e
