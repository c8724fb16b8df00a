// When output reaches its reader: at every statement on a terminal, only in
// whole 128-byte blocks and at the end on a pipe.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/run_program.h"
#include "e2e/target_platform.h"
#include "e2e/worked_example.h"

namespace e2e {
namespace {

// Long enough for the program to act on what it was given, short enough to
// keep the suite quick; only ever used to show that nothing arrives.
constexpr auto QuietPeriod = 300ms;

TEST(PipeOutput, HoldsShortOutputUntilTheEnd) {
  RunningProgram program;
  EXPECT_EQ(program.OutputAfter(QuietPeriod), "") << "the prompt came before any input";

  program.Type("3\n4\n8\n16\n");
  EXPECT_EQ(program.OutputAfter(QuietPeriod), "") << "output came during the final wait";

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
  program.AwaitOutput(expected);
  EXPECT_EQ(program.OutputAfter(QuietPeriod), output.substr(0, expected));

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

// Wine's console draws on a terminal with control sequences of its own: it
// hides the cursor around every update and shows it again, and writes the
// blanks that end a write as "erase to the end of the line" followed by
// "cursor right". What the user sees is the text without the sequences, each
// move right over the erased line standing for the blanks it skips.
std::string VisibleText(std::string_view drawn) {
  std::string text;
  std::size_t at = 0;
  while (at < drawn.size()) {
    if (drawn[at] != '\x1b') {
      text += drawn[at++];
      continue;
    }
    // A sequence whose end has not arrived yet is left for a later look.
    if (at + 1 == drawn.size()) break;
    const char kind = drawn[at + 1];
    std::size_t end;
    if (kind == '[') {
      // Parameters and intermediates, then a final byte from '@' to '~'.
      end = at + 2;
      while (end < drawn.size() && (drawn[end] < '@' || drawn[end] > '~')) ++end;
      if (end == drawn.size()) break;
      if (drawn[end] == 'C') {
        const std::string_view count = drawn.substr(at + 2, end - at - 2);
        text.append(count.empty() ? 1 : std::stoul(std::string(count)), ' ');
      }
      ++end;
    } else if (kind == ']') {
      // Ended by BEL or by ESC '\'.
      end = drawn.find_first_of("\a\x1b", at + 2);
      if (end == std::string_view::npos || (drawn[end] == '\x1b' && end + 1 == drawn.size())) break;
      end += drawn[end] == '\a' ? 1 : 2;
    } else {
      // Intermediates, then one final byte.
      end = at + 1;
      while (end < drawn.size() && drawn[end] >= ' ' && drawn[end] <= '/') ++end;
      if (end == drawn.size()) break;
      ++end;
    }
    at = end;
  }
  return text;
}

TEST(TerminalOutput, ArrivesStatementByStatement) {
  // Between a Windows program and a terminal stands its console, which ends a
  // line at the Enter key, CR on a terminal (an LF is Ctrl+J to it, shown as
  // "^J" and no end of line), and echoes each typed line, Enter as a new
  // line. The program itself echoes nothing.
  const bool console = Target().windowsConsole;
  const std::string enter = console ? "\r" : "\n";
  const auto echo = [console](const std::string& line) { return console ? line + "\r\n" : ""; };
  const auto screen = [console](const std::string& drawn) {
    return console ? VisibleText(drawn) : drawn;
  };

  RunningProgram program({.input = Stream::Terminal(), .output = Stream::Terminal()});
  const auto awaitScreen = [&program, &screen](std::size_t size) {
    return screen(program.AwaitOutputUntil(
        [&screen, size](const std::string& drawn) { return screen(drawn).size() >= size; },
        "a screen of " + std::to_string(size) + " characters"));
  };

  std::string expected = "Zadej pocet: ";
  EXPECT_EQ(awaitScreen(expected.size()), expected) << "the prompt is not shown before any input";

  program.Type("3" + enter);
  expected += echo("3") + "Zadej cisla\r\n";
  EXPECT_EQ(awaitScreen(expected.size()), expected);

  program.Type("4" + enter + "8" + enter + "16" + enter);
  expected += echo("4") + echo("8") + echo("16") + "Vektor\r\n4, 8, 16, \r\nPrumer je:   9.33\r\n";
  EXPECT_EQ(awaitScreen(expected.size()), expected);

  program.Type(enter);
  expected += echo("");
  const Outcome outcome = program.Finish();
  EXPECT_EQ(screen(outcome.output), expected);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.ending, ExitedWith(0));
}

}  // namespace
}  // namespace e2e
