/*
 * Drives the console input operations over scripted reads of a fake standard input and checks the
 * values, the code left in IoErrorCode and the number of reads made. The tables of lines and of
 * cut deliveries go through ReadStatement, which reads a number and drops the rest of its line;
 * the other tests call the operations directly to see which byte comes next. IoErrorCode is shared
 * by the operations and a successful one does not clear it, so a test resets it after an expected
 * failure before going on. The cases separate two outcomes: a failed read ends only itself, while
 * an empty read, a broken pipe or an end mark ends the input for good.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/console_input.h"
#include "console/io_check.h"
#include "fake_platform.h"

namespace prumer {
namespace {

using test_support::FakeChannels;
using test_support::FakePlatform;

// One number statement as the dialogue makes it: ReadInteger, SkipLine, then
// the code that its check would find.
struct Statement {
  std::int32_t value;
  // 0 means no code, so a case can give the value alone.
  std::int32_t code = 0;
};

// SkipLine runs after a refused word too, which is why the next statement starts on a fresh line.
// The code is taken after both calls, so a failure of either shows, and is then cleared because it
// would otherwise still be pending in the next statement.
Statement ReadStatement(ConsoleInput& input) {
  Statement statement{ReadInteger(input)};
  SkipLine(input);
  statement.code = IoErrorCode;
  IoErrorCode = 0;
  return statement;
}

struct StatementCase {
  const char* name;
  std::string input;
  // One entry for each statement made. The list may run past the end of the input, where a
  // statement gives 0 and no code.
  std::vector<Statement> expected;
};

void PrintTo(const StatementCase& c, std::ostream* os) { *os << c.name; }

class NumberStatementTest : public ::testing::TestWithParam<StatementCase> {};

TEST_P(NumberStatementTest, ReadsOneNumberPerLine) {
  const StatementCase& c = GetParam();
  FakeChannels channels;
  channels.system.ScriptInput(c.input);
  for (std::size_t i = 0; i < c.expected.size(); ++i) {
    SCOPED_TRACE("statement " + std::to_string(i + 1));
    const Statement got = ReadStatement(channels.input);
    EXPECT_EQ(got.code, c.expected[i].code);
    // The value that comes with a code carries no meaning.
    if (c.expected[i].code == 0) {
      EXPECT_EQ(got.value, c.expected[i].value);
    }
  }
}

constexpr std::int32_t Invalid = CodeInvalidNumericInput;

// A word holds at most 32 bytes: 31 zeros and a 7 still read as 7, while 33 ones are refused.
// Hexadecimal words may fill all 32 bits, so $FFFFFFFF is -1, but decimal 2147483648 is out of
// range. A lone CR ends a word without ending the line, so "5\r6" gives 5 and loses the 6.
// Literals such as "12\x1a" "34" are split because a hex escape takes every hex digit that follows
// it, and the string that starts with a zero byte needs its length given.
INSTANTIATE_TEST_SUITE_P(
    Lines, NumberStatementTest,
    ::testing::Values(
        StatementCase{"PlainLines", "3\n-7\n+12\n", {{3}, {-7}, {12}, {0}}},
        StatementCase{"CrLfLines", "3\r\n-7\r\n", {{3}, {-7}, {0}}},
        StatementCase{"BlanksAroundNumber", "   42   \n8\n", {{42}, {8}}},
        StatementCase{"EmptyAndBlankLinesSkipped", "\n\r\n   \n\t\t\n \t 42\n8\n", {{42}, {8}}},
        StatementCase{"ControlBytesAreBlanks", std::string("\0\x01\x0b\x1f ", 5) + "9\n", {{9}}},
        StatementCase{"DeleteIsAWordByte", "\x7f" "9\n4\n", {{0, Invalid}, {4}}},
        StatementCase{"RestOfLineDiscarded", "5 6\n7\n", {{5}, {7}}},
        StatementCase{"WordAfterNumberDiscarded", "12 abc\n3\n", {{12}, {3}}},
        StatementCase{"LoneCrEndsNoLine", "5\r6\n7\n", {{5}, {7}}},
        StatementCase{"MissingLineEnd", "7", {{7}, {0}, {0}}},
        StatementCase{"EmptyInput", "", {{0}, {0}}},
        StatementCase{"EndMarkStopsForGood", "12\x1a" "34\n56\n", {{12}, {0}, {0}}},
        StatementCase{"EndMarkOnLineOfItsOwn", "1\n\x1a\n2\n", {{1}, {0}, {0}}},
        StatementCase{"HexadecimalForms", "$10\n0X1a\nx1F\n-$10\n$FFFFFFFF\n",
                      {{16}, {26}, {31}, {-16}, {-1}}},
        StatementCase{"RangeLimits", "2147483647\n-2147483648\n2147483648\n-2147483649\n",
                      {{2147483647}, {INT32_MIN}, {0, Invalid}, {0, Invalid}}},
        StatementCase{"BadWordDiscardsItsLine", "abc def\n5\n", {{0, Invalid}, {5}}},
        StatementCase{"Fraction", "1.5\n2\n", {{0, Invalid}, {2}}},
        // A character beyond the 16-bit range, in the narrow code page.
        StatementCase{"FourByteCharacter", "\xF0\x9F\x98\x80\n2\n", {{0, Invalid}, {2}}},
        StatementCase{"DecimalComma", "1,5\n", {{0, Invalid}}},
        StatementCase{"Exponent", "1e3\n", {{0, Invalid}}},
        StatementCase{"NonAsciiByte", "\xff\n4\n", {{0, Invalid}, {4}}},
        StatementCase{"ByteOrderMarkBeforeFirstNumber", "\xEF\xBB\xBF" "5\n6\n",
                      {{0, Invalid}, {6}}},
        StatementCase{"ThirtyTwoByteWord", std::string(31, '0') + "7\n8\n", {{7}, {8}}},
        StatementCase{"ThirtyThreeOnes", std::string(33, '1') + "\n8\n", {{0, Invalid}, {8}}},
        // Digits followed by a byte that is no blank make a word that is no
        // number, ASCII or not.
        StatementCase{"DigitsThenNonAscii", "12\xC2\xA0\n5\n", {{0, Invalid}, {5}}},
        StatementCase{"DigitsThenSlash", "12/3\n5\n", {{0, Invalid}, {5}}},
        StatementCase{"DigitsThenColon", "12:3\n5\n", {{0, Invalid}, {5}}},
        StatementCase{"TabEndsNumber", "12\t9\n5\n", {{12}, {5}}},
        StatementCase{"NineAndTenDigits", "123456789\n-1234567890\n+0987654321\n",
                      {{123456789}, {-1234567890}, {987654321}}},
        StatementCase{"ElevenDigitsWithLeadingZeros", "00000000012\n-000000000000042\n",
                      {{12}, {-42}}}),
    [](const ::testing::TestParamInfo<StatementCase>& info) { return info.param.name; });

struct DeliveryCase {
  const char* name;
  // What each read of standard input delivers.
  std::vector<std::string> reads;
  // A closing 0 is the statement made once the reads have run out.
  std::vector<std::int32_t> values;
};

void PrintTo(const DeliveryCase& c, std::ostream* os) { *os << c.name; }

class DeliveryTest : public ::testing::TestWithParam<DeliveryCase> {};

// Words cut by the end of a read, and short reads after longer ones, whose
// buffer still holds older bytes past the new ones: only the bytes delivered
// count.
TEST_P(DeliveryTest, NumbersDoNotDependOnHowTheInputIsCut) {
  FakeChannels channels;
  for (const std::string& read : GetParam().reads) channels.system.reads.push_back({read});
  for (const std::int32_t expected : GetParam().values) {
    const Statement got = ReadStatement(channels.input);
    EXPECT_EQ(got.code, 0);
    EXPECT_EQ(got.value, expected);
  }
}

// Stale bytes would show in the values. After "1234567890\n" the one-byte read "7" leaves
// "7234567890\n" in the buffer, and only the 7 may count. After "99999\n" the read "5\n" leaves
// "999\n" behind it, which would turn the final 0 into 999. In ElevenByteWordCut the word starts
// in the middle of one read and its last digit comes with the next, giving -2147483648.
INSTANTIATE_TEST_SUITE_P(
    Reads, DeliveryTest,
    ::testing::Values(DeliveryCase{"ShortReadAfterLongerOne", {"1234567890\n", "7"}, {1234567890, 7, 0}},
                      DeliveryCase{"OlderDigitsPastANewLineEnd", {"99999\n", "5\n"}, {99999, 5, 0}},
                      DeliveryCase{"WordCutAfterItsSign", {"-", "5\n"}, {-5, 0}},
                      DeliveryCase{"WordCutAfterEightDigits", {"12345678", "90\n"}, {1234567890}},
                      DeliveryCase{"WordCutInTheFirstEight", {"123", "45\n6\n"}, {12345, 6}},
                      DeliveryCase{"WordEndsWithItsRead", {"7", "\n8\n"}, {7, 8}},
                      DeliveryCase{"WordEndsTheInput", {"42"}, {42, 0}},
                      DeliveryCase{"ElevenByteWordCut", {"5\n-214748364", "8\n9\n"},
                                   {5, INT32_MIN, 9}},
                      DeliveryCase{"TwelveByteWordCut", {"000000000000", "42\n"}, {42}},
                      DeliveryCase{"HexadecimalWordCut", {"1\n$1", "F\n"}, {1, 31}},
                      DeliveryCase{"WordCutTwice", {"12", "34", "5\n"}, {12345}}),
    [](const ::testing::TestParamInfo<DeliveryCase>& info) { return info.param.name; });

TEST(ConsoleInputTest, OverlongWordLeavesItsRestInTheInput) {
  FakeChannels channels;
  channels.system.ScriptInput(std::string(40, '0') + "5\n");
  // The first 32 of the 41 bytes, all zeros, make this word. SkipLine is left out here because it
  // would drop the rest.
  EXPECT_EQ(ReadInteger(channels.input), 0);
  EXPECT_EQ(IoErrorCode, 0);
  // The nine bytes past the first 32 form the next word.
  EXPECT_EQ(ReadInteger(channels.input), 5);
  EXPECT_EQ(IoErrorCode, 0);
}

TEST(ConsoleInputTest, ThirtyThreeOnesLeaveTheLastOneInTheInput) {
  FakeChannels channels;
  channels.system.ScriptInput(std::string(33, '1') + "\n");
  // Thirty-two ones exceed the 32-bit range, hence the code; the last one is not part of this
  // word.
  ReadInteger(channels.input);
  EXPECT_EQ(IoErrorCode, CodeInvalidNumericInput);
  // Without this the check after the next read would still find the old code, since a success
  // leaves it in place.
  IoErrorCode = 0;
  EXPECT_EQ(ReadInteger(channels.input), 1);
  EXPECT_EQ(IoErrorCode, 0);
}

TEST(ConsoleInputTest, ReadsInBlocksOf128Bytes) {
  FakeChannels channels;
  // Sixty five-byte lines: 300 bytes, the word "1025" split across the first
  // two blocks.
  std::string input;
  for (int i = 0; i < 60; ++i) input += std::to_string(1000 + i) + "\n";
  ASSERT_EQ(input.size(), 300u);
  // Queued as one read; the size of each request is what cuts it into 128, 128 and 44 bytes.
  channels.system.reads.push_back({input});

  for (int i = 0; i < 60; ++i) {
    EXPECT_EQ(ReadStatement(channels.input).value, 1000 + i);
  }
  EXPECT_EQ(channels.system.bytesDelivered, (std::vector<std::uint32_t>{128, 128, 44}));
  // This statement makes the fourth request, which finds the end, so four requests stand against
  // three deliveries.
  EXPECT_EQ(ReadStatement(channels.input).value, 0);
  EXPECT_EQ(channels.system.readRequests, (std::vector<std::uint32_t>(4, InputBlockSize)));
}

TEST(ConsoleInputTest, RefillsOnlyWhenTheBlockIsUsedUp) {
  FakeChannels channels;
  channels.system.ScriptInput("1\n2\n3\n", 2);
  EXPECT_EQ(ReadStatement(channels.input).value, 1);
  // The first statement uses up its block exactly, yet no further read is made until a byte is
  // wanted. Reading ahead here would make a person at a terminal type a line before being asked
  // for it.
  EXPECT_EQ(channels.system.readCalls, 1);
  EXPECT_EQ(ReadStatement(channels.input).value, 2);
  EXPECT_EQ(channels.system.readCalls, 2);
}

// True when the input has ended for good, which reads nothing more.
bool HasEnded(ConsoleInput& input) {
  std::int32_t value;
  // If the input had not ended, this would take a number from it, so the tests ask only after
  // their other reads.
  return !ReadIntegerUnlessEnded(input, value);
}

TEST(ConsoleInputTest, EndMarkIsNeverConsumedNorReadPast) {
  FakeChannels channels;
  channels.system.ScriptInput("12\x1a" "34\n");
  // A second read stands ready, so going past the mark would show as 34 or 56 or as another read
  // call.
  channels.system.ScriptInput("56\n");
  EXPECT_EQ(ReadInteger(channels.input), 12);
  // Each operation meets the mark again on every round, which shows that none of them takes it.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ReadByte(channels.input), EndOfInput);
    EXPECT_TRUE(SkipBlanks(channels.input));
    SkipLine(channels.input);
    EXPECT_EQ(ReadInteger(channels.input), 0);
  }
  EXPECT_TRUE(HasEnded(channels.input));
  EXPECT_EQ(IoErrorCode, 0);
  EXPECT_EQ(channels.system.readCalls, 1);
}

struct FinalEndCase {
  const char* name;
  test_support::FakePlatform::Read read;
};

void PrintTo(const FinalEndCase& c, std::ostream* os) { *os << c.name; }

class FinalEndTest : public ::testing::TestWithParam<FinalEndCase> {};

// Such a read ends the input for good: the handle is never read again.
TEST_P(FinalEndTest, EndsTheInputForGood) {
  FakeChannels channels;
  channels.system.reads.push_back(GetParam().read);
  // Were the handle read again, this 5 would come back and the read count would be 2.
  channels.system.reads.push_back({"5\n"});
  EXPECT_EQ(ReadInteger(channels.input), 0);
  SkipLine(channels.input);
  EXPECT_EQ(ReadInteger(channels.input), 0);
  EXPECT_EQ(ReadByte(channels.input), EndOfInput);
  EXPECT_TRUE(HasEnded(channels.input));
  EXPECT_EQ(IoErrorCode, 0);
  EXPECT_EQ(channels.system.readCalls, 1);
}

// A broken pipe counts as an ordinary end here, so it leaves no code, unlike the codes given to
// FailedReadTest.
INSTANTIATE_TEST_SUITE_P(Reads, FinalEndTest,
                         ::testing::Values(FinalEndCase{"Empty", {""}},
                                           FinalEndCase{"BrokenPipe",
                                                        {"", platform::ErrorBrokenPipe}}),
                         [](const ::testing::TestParamInfo<FinalEndCase>& info) {
                           return std::string(info.param.name);
                         });

class FailedReadTest : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(FailedReadTest, EndsThatReadOnlyAndLeavesItsCode) {
  FakeChannels channels;
  channels.system.reads.push_back({"", GetParam()});
  channels.system.ScriptInput("8\n");
  EXPECT_EQ(ReadInteger(channels.input), 0);
  EXPECT_EQ(IoErrorCode, GetParam());
  IoErrorCode = 0;
  std::int32_t value = 0;
  // The input has not ended although the read before failed: a new read is made and delivers the
  // 8.
  EXPECT_TRUE(ReadIntegerUnlessEnded(channels.input, value));
  EXPECT_EQ(value, 8);
  EXPECT_EQ(IoErrorCode, 0);
  EXPECT_EQ(channels.system.readCalls, 2);
}

// ErrorPipeClosing belongs here and not with the broken pipe: it is left as a code and the next
// read is tried. The negative value shows that a code is passed on with its sign.
INSTANTIATE_TEST_SUITE_P(Codes, FailedReadTest, ::testing::Values(platform::ErrorAccessDenied,
                                                            platform::ErrorInvalidHandle,
                                                            platform::ErrorInvalidFunction,
                                                            platform::ErrorPipeClosing,
                                                            platform::ErrorIoDevice, -3));

TEST(ConsoleInputTest, FailedReadMidWordEndsTheWord) {
  FakeChannels channels;
  channels.system.reads.push_back({"12"});
  channels.system.reads.push_back({"", platform::ErrorAccessDenied});
  channels.system.reads.push_back({"3\n"});
  // The digits that arrived before the failure still make a number, and the code is left beside
  // it.
  EXPECT_EQ(ReadInteger(channels.input), 12);
  EXPECT_EQ(IoErrorCode, platform::ErrorAccessDenied);
  IoErrorCode = 0;
  // The failure separated the words, so this is 3 and not the end of a joined 123.
  EXPECT_EQ(ReadInteger(channels.input), 3);
}

TEST(ConsoleInputTest, BrokenPipeMidWordEndsTheWordAndTheInput) {
  FakeChannels channels;
  channels.system.reads.push_back({"3\n12"});
  channels.system.reads.push_back({"", platform::ErrorBrokenPipe});
  EXPECT_EQ(ReadInteger(channels.input), 3);
  // The digits before the break are not lost; the end shows only at the next attempt.
  EXPECT_EQ(ReadInteger(channels.input), 12);
  EXPECT_TRUE(HasEnded(channels.input));
  EXPECT_EQ(IoErrorCode, 0);
  EXPECT_EQ(channels.system.readCalls, 2);
}

TEST(ConsoleInputTest, InvalidInputHandleLeaves104AndIsRetried) {
  FakeChannels channels;
  channels.system.inputHandleValid = false;
  channels.system.ScriptInput("9\n");
  EXPECT_EQ(ReadInteger(channels.input), 0);
  EXPECT_EQ(IoErrorCode, CodeInputNotOpen);
  IoErrorCode = 0;
  // SkipLine tries to open the input as well, so it leaves the code again after the reset.
  SkipLine(channels.input);
  EXPECT_EQ(IoErrorCode, CodeInputNotOpen);
  EXPECT_EQ(channels.system.readCalls, 0);

  IoErrorCode = 0;
  // The failed opening is not remembered, so the next operation asks for the handle again and
  // reads normally.
  channels.system.inputHandleValid = true;
  EXPECT_EQ(ReadInteger(channels.input), 9);
  EXPECT_EQ(IoErrorCode, 0);
}

TEST(ConsoleInputTest, SkipLineAtEndOfInputSetsNoCode) {
  FakeChannels channels;
  // Nothing is scripted, so the first call finds the end with the one read made; the second knows
  // of it and reads nothing.
  SkipLine(channels.input);
  SkipLine(channels.input);
  EXPECT_EQ(IoErrorCode, 0);
  EXPECT_EQ(channels.system.readCalls, 1);
}

TEST(ConsoleInputTest, SkipLineTakesTheLineFeedAndNothingAfter) {
  FakeChannels channels;
  channels.system.ScriptInput("a b\r\nxy");
  SkipLine(channels.input);
  // The CR is passed over like the other bytes of the line, and the search stops just after the
  // line feed.
  EXPECT_EQ(ReadByte(channels.input), 'x');
}

TEST(ConsoleInputTest, SkipBlanksLeavesTheWordByteNext) {
  FakeChannels channels;
  channels.system.ScriptInput("\n \t\r\n!x");
  // False means that a word byte is waiting; at the end of the input the result is true. Line ends
  // count as blanks here.
  EXPECT_FALSE(SkipBlanks(channels.input));
  EXPECT_EQ(ReadByte(channels.input), '!');
  EXPECT_EQ(ReadByte(channels.input), 'x');
}

TEST(ConsoleInputTest, WordEndingAtBlockEndPutsBackTheNextBlocksBlank) {
  FakeChannels channels;
  channels.system.reads.push_back({"12"});
  channels.system.reads.push_back({" 34\n"});
  EXPECT_EQ(ReadInteger(channels.input), 12);
  // The end of "12" shows only when the next block has been read, and the byte that shows it must
  // stay in the input. If it were a line feed and got lost, the SkipLine after the number would
  // drop the whole following line.
  EXPECT_EQ(ReadByte(channels.input), ' ');
  EXPECT_EQ(ReadInteger(channels.input), 34);
}

TEST(ConsoleInputTest, InputOperationsLeaveAPendingCodeInPlace) {
  FakeChannels channels;
  channels.system.ScriptInput("5\n");
  // Stands for a code left by an earlier operation. It neither stops the reading nor is cleared by
  // its success, so a later check can still raise it.
  IoErrorCode = 105;
  EXPECT_EQ(ReadInteger(channels.input), 5);
  SkipLine(channels.input);
  EXPECT_EQ(IoErrorCode, 105);
}

}  // namespace
}  // namespace prumer
