// When output reaches its reader: at every statement on a terminal, only in
// whole 128-byte blocks and at the end on a pipe.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/run_program.h"
#include "e2e/worked_example.h"

namespace e2e {
namespace {

// Long enough for the program to act on what it was given, short enough to
// keep the suite quick; only ever used to show that nothing arrives.
constexpr auto QuietPeriod = 300ms;

TEST(PipeOutput, HoldsShortOutputUntilTheEnd) {
  RunningProgram program;
  EXPECT_EQ(program.AwaitOutput(1, QuietPeriod), "") << "the prompt came before any input";

  program.Type("3\n4\n8\n16\n");
  EXPECT_EQ(program.AwaitOutput(1, QuietPeriod), "") << "output came during the final wait";

  program.Type("\n");
  const Outcome outcome = program.Finish();
  EXPECT_EQ(outcome.output, WorkedExampleOutput);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.ending, ExitedWith(0));
}

struct BlockCase {
  const char* name;
  std::vector<std::int64_t> numbers;
  std::string mean;
  // What has arrived while the program waits for the final Enter.
  std::size_t bytesBeforeEnd;

  friend void PrintTo(const BlockCase& which, std::ostream* out) { *out << which.name; }
};

class PipeBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(PipeBlocks, ArriveWholeWhileRunningAndTheRestAtTheEnd) {
  std::string input = std::to_string(GetParam().numbers.size()) + "\n";
  std::string output = "Zadej pocet: Zadej cisla\r\nVektor\r\n";
  for (const std::int64_t number : GetParam().numbers) {
    input += std::to_string(number) + "\n";
    output += std::to_string(number) + ", ";
  }
  output += "\r\nPrumer je: " + GetParam().mean + "\r\n";

  RunningProgram program;
  program.Type(input);
  const std::size_t expected = GetParam().bytesBeforeEnd;
  program.AwaitOutput(expected, RunTimeout);
  EXPECT_EQ(program.AwaitOutput(expected + 1, QuietPeriod), output.substr(0, expected));

  program.Type("\n");
  const Outcome outcome = program.Finish();
  EXPECT_EQ(outcome.output, output);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.ending, ExitedWith(0));
}

std::vector<std::int64_t> TenDigitNumbers(int count) {
  std::vector<std::int64_t> numbers;
  for (int i = 0; i < count; ++i) numbers.push_back(1000000000 + i);
  return numbers;
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, PipeBlocks,
    ::testing::Values(
        // 128 bytes in all: the block goes out the moment it is full.
        BlockCase{"ExactlyOneBlock",
                  {1000000000, -1000000000, 1000000000, -1000000000, 100000000, -100000000},
                  "  0.00",
                  128},
        // 1262 bytes in all: nine blocks while running, 110 bytes at the end.
        BlockCase{"ManyBlocks", TenDigitNumbers(100), "1000000049.50", 9 * 128}),
    [](const ::testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

TEST(TerminalOutput, ArrivesStatementByStatement) {
  RunningProgram program({.input = Stream::Terminal(), .output = Stream::Terminal()});
  EXPECT_EQ(program.AwaitOutput(13, RunTimeout), "Zadej pocet: ");

  program.Type("3\n");
  EXPECT_EQ(program.AwaitOutput(26, RunTimeout), "Zadej pocet: Zadej cisla\r\n");

  program.Type("4\n8\n16\n");
  EXPECT_EQ(program.AwaitOutput(WorkedExampleOutput.size(), RunTimeout), WorkedExampleOutput);

  program.Type("\n");
  const Outcome outcome = program.Finish();
  EXPECT_EQ(outcome.output, WorkedExampleOutput);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.ending, ExitedWith(0));
}

}  // namespace
}  // namespace e2e
