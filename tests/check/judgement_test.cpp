#include "check/judgement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/expectation.h"
#include "check/visible_bytes.h"

namespace prumer::check {
namespace {

const std::string WorkedExample = "3\n4\n8\n16\n\n";

process::RunResult Exited(std::string output, std::int64_t status = 0, std::string error = {}) {
  process::RunResult run;
  run.ending = process::Ending::Exited;
  run.exitStatus = status;
  run.standardOutput = std::move(output);
  run.standardError = std::move(error);
  return run;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

struct OutputCase {
  const char* name;
  std::string input;
  // The student's output made from prumer's.
  std::string (*student)(const std::string& prumer);
  std::string reason;
  std::vector<std::string> shown;
};

void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.name; }

class OutputDifferenceTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputDifferenceTest, IsShownAtItsFirstByteAndExplained) {
  const OutputCase& c = GetParam();
  const Expectation expected = Expect(c.input);
  const Judgement judgement =
      Judge(expected, Exited(c.student(expected.standardOutput), expected.exitStatus, "x\nInvalid numeric input.\n"), {});
  EXPECT_FALSE(judgement.passed);
  EXPECT_EQ(judgement.reason, c.reason);
  EXPECT_EQ(judgement.details, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Students, OutputDifferenceTest,
    ::testing::Values(
        OutputCase{"LineFeeds", WorkedExample,
                   [](const std::string& out) { std::string lf = out; std::erase(lf, '\r'); return lf; },
                   "standard output differs at byte 25 (line 1, column 25): expected \"\\r\", the CR of "
                   "the line end CR LF after the header \"Zadej cisla\", got \"\\n\". Every line ends "
                   "with CR LF. LF alone is accepted with --line-ends any.",
                   {"  expected: Zadej pocet: Zadej cisla\\r\\n", "  actual:   Zadej pocet: Zadej cisla\\n",
                    "                                    ^"}},
        OutputCase{"PromptOnItsOwnLine", WorkedExample,
                   [](const std::string& out) { return Replaced(out, "pocet: ", "pocet:\r\n"); },
                   "standard output differs at byte 13 (line 1, column 13): expected \" \" (a blank), "
                   "the count prompt \"Zadej pocet: \", got \"\\r\". The prompt has no line end: "
                   "\"Zadej cisla\" follows it on the same line.",
                   {"  expected: Zadej pocet: Zadej cisla\\r\\n", "  actual:   Zadej pocet:\\r\\n",
                    "                        ^"}},
        OutputCase{"LastSeparatorDropped", WorkedExample,
                   [](const std::string& out) { return Replaced(out, "16, ", "16"); },
                   "standard output differs at byte 43 (line 3, column 9): expected \",\", the separator "
                   "\", \" after the 3rd and last number, got \"\\r\". Every number is followed by \", \", "
                   "the last one too.",
                   {"  expected: 4, 8, 16,\\s\\r\\n", "  actual:   4, 8, 16\\r\\n", "                    ^"}},
        OutputCase{"HexadecimalListed", "1\n$1F\n\n",
                   [](const std::string& out) { return Replaced(out, "31", "$1F"); },
                   "standard output differs at byte 35 (line 3, column 1): expected \"3\", the 1st listed "
                   "number, 31, got \"$\". The listing gives each number read in decimal, a missing one as 0.",
                   {"  expected: 31,\\s\\r\\n", "  actual:   $1F,\\s\\r\\n", "            ^"}},
        OutputCase{"WideMeanPadded", "1\n1234567\n\n",
                   [](const std::string& out) { return Replaced(out, "je: 1", "je:   1"); },
                   "standard output differs at byte 57 (line 4, column 12): expected \"1\", the mean "
                   "\"1234567.00\", got \" \" (a blank). A mean wider than six characters is written "
                   "whole, without blanks.",
                   {"  expected: Prumer je: 1234567.00\\r\\n", "  actual:   Prumer je:   1234567.00\\r\\n",
                    "                       ^"}},
        OutputCase{"ReportOnStandardOutput", "x\n",
                   [](const std::string& out) { return out + "Exception EInOutError in module a at 1.\r\n"; },
                   "standard output differs at byte 14 (line 1, column 14): expected the end of the "
                   "output, got \"Exception EInOutError in\" and more. The failure report belongs on "
                   "standard error, not on standard output.",
                   {"  expected: Zadej pocet:\\s", "  actual:   Zadej pocet:\\sException EInOutError in...",
                    "                          ^"}},
        OutputCase{"CutShort", WorkedExample,
                   [](const std::string& out) { return out.substr(0, out.size() - 2); },
                   "standard output differs at byte 64 (line 4, column 18): expected \"\\r\", the CR of "
                   "the line end CR LF after the mean, got the end of the output. Every line ends with CR LF.",
                   {"  expected: Prumer je:   9.33\\r\\n", "  actual:   Prumer je:   9.33",
                    "                             ^"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JudgeTest, LineEndsAnyAcceptsLineFeedsAloneAndNothingElse) {
  const Expectation expected = Expect(WorkedExample);
  std::string lineFeeds = expected.standardOutput;
  std::erase(lineFeeds, '\r');
  JudgeSettings any;
  any.lineEnds = LineEnds::Any;
  EXPECT_TRUE(Judge(expected, Exited(lineFeeds), any).passed);
  EXPECT_TRUE(Judge(expected, Exited(expected.standardOutput), any).passed);
  const Judgement dropped = Judge(expected, Exited(Replaced(lineFeeds, "16, ", "16")), any);
  EXPECT_EQ(dropped.reason.substr(0, 53), "standard output differs at byte 41 (line 3, column 9)");
}

TEST(JudgeTest, ExitStatusAndReportMessageAreHeldToPrumers) {
  const Expectation failing = Expect("3\n4\nosm\n");
  ASSERT_EQ(failing.exitStatus, 1);
  ASSERT_EQ(failing.failureMessage, "Invalid numeric input.");
  const std::string report = "Exception EInOutError in module other at 0000ABCD.\r\nInvalid numeric input.\r\n";
  EXPECT_TRUE(Judge(failing, Exited(failing.standardOutput, 1, report), {}).passed)
      << "the report's first line differs between builds and is not compared";

  const Judgement zero = Judge(failing, Exited(failing.standardOutput, 0, report), {});
  EXPECT_EQ(zero.reason, "exit status 0, expected 1: prumer ends with 1 after it reports a failure");
  const Judgement silent = Judge(failing, Exited(failing.standardOutput, 1, ""), {});
  EXPECT_EQ(silent.reason, "standard error holds no failure report with its message line "
                           "\"Invalid numeric input.\" as the second line");
  const Judgement other = Judge(failing, Exited(failing.standardOutput, 1, "E\nBad number\n"), {});
  EXPECT_EQ(other.reason, "the failure report's message line is \"Bad number\", expected \"Invalid numeric input.\"");

  const Expectation normal = Expect(WorkedExample);
  const Judgement one = Judge(normal, Exited(normal.standardOutput, 1), {});
  EXPECT_EQ(one.reason, "exit status 1, expected 0: prumer ends normally here");
}

TEST(JudgeTest, EndingsOtherThanAnExitAreSaidFirst) {
  const Expectation expected = Expect(WorkedExample);
  JudgeSettings settings;
  settings.timeLimit = std::chrono::milliseconds(1500);
  settings.outputLimit = 4096;

  process::RunResult hung = Exited(expected.standardOutput);
  hung.ending = process::Ending::TimedOut;
  EXPECT_EQ(Judge(expected, hung, settings).reason,
            "did not end within 1.5 s and was stopped, with every process it started; its output "
            "was complete, so it may be waiting for the final Enter: prumer ends when its input "
            "ends, the final wait too");

  process::RunResult flood = Exited(expected.standardOutput + std::string(4000, 'y'));
  flood.ending = process::Ending::OutputTooLarge;
  const Judgement flooded = Judge(expected, flood, settings);
  EXPECT_EQ(flooded.reason, "wrote more than 4096 bytes, far more than prumer's 65 here, and was stopped");
  ASSERT_FALSE(flooded.details.empty());
  EXPECT_TRUE(flooded.details[0].starts_with("  also: standard output differs at byte 66")) << flooded.details[0];

  process::RunResult killed = Exited("Zadej pocet: ");
  killed.ending = process::Ending::Signalled;
  killed.signal = SIGABRT;
  killed.inputLeftUnread = true;
  const Judgement signalled = Judge(expected, killed, settings);
  EXPECT_EQ(signalled.reason, "was ended by signal " + std::to_string(SIGABRT) + " (SIGABRT, an abort)");
  EXPECT_EQ(signalled.details.back(), "  note: it left part of its input unread");
}

// A process left running is said under the case's line, whether it passed
// or failed, and does not fail it: the output is what is judged.
TEST(JudgeTest, AProcessLeftRunningIsSaidButNotJudged) {
  const Expectation expected = Expect(WorkedExample);
  const std::string said = "  also: it ended but left a process it started running; prumer-check stopped it";
  process::RunResult left = Exited(expected.standardOutput);
  left.descendantsLeftRunning = true;
  const Judgement passed = Judge(expected, left, {});
  EXPECT_TRUE(passed.passed);
  EXPECT_EQ(passed.details, std::vector<std::string>{said});

  left.exitStatus = 1;
  const Judgement failed = Judge(expected, left, {});
  EXPECT_EQ(failed.reason, "exit status 1, expected 0: prumer ends normally here");
  EXPECT_EQ(failed.details, std::vector<std::string>{said});
}

TEST(JudgeTest, LongLinesAreCutAroundTheDifferenceWithTheCaretUnderIt) {
  std::string input = "100\n";
  for (int i = 0; i < 100; ++i) input += std::to_string(1000 + i) + "\n";
  const Expectation expected = Expect(input + "\n");
  const Judgement judgement =
      Judge(expected, Exited(Replaced(expected.standardOutput, "1050, ", "1050,")), {});
  ASSERT_EQ(judgement.details.size(), 3u);
  EXPECT_EQ(judgement.details[0], "  expected: ... 1043, 1044, 1045, 1046, 1047, 1048, 1049, 1050, 1051, 1052, 1053, 1054,...");
  EXPECT_EQ(judgement.details[1], "  actual:   ... 1043, 1044, 1045, 1046, 1047, 1048, 1049, 1050,1051, 1052, 1053, 1054, ...");
  EXPECT_EQ(judgement.details[2].find('^'), judgement.details[1].find("1051"));
}

TEST(VisibleTest, EveryByteCanBeSeen) {
  EXPECT_EQ(Visible("Vektor\r\n4, \r\n"), "Vektor\\r\\n4,\\s\\r\\n");
  EXPECT_EQ(Visible("a b  \n"), "a b\\s\\s\\n");
  EXPECT_EQ(Visible("Zadej pocet: "), "Zadej pocet:\\s");
  EXPECT_EQ(Visible(std::string("\t\\\x01\x7f\xc3\xa9\0", 7)), "\\t\\\\\\x01\\x7F\\xC3\\xA9\\x00");
  EXPECT_EQ(Visible("  \r\n"), "\\s\\s\\r\\n");
}

}  // namespace
}  // namespace prumer::check
