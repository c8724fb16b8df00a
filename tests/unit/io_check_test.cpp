/*
 * Tests how a pending IoErrorCode becomes an EInOutError with the right code and message. Console
 * reads and writes do not throw; they leave their code in this shared variable until CheckIo
 * raises it. The table sets the code directly, while the last tests run console operations on
 * FakeChannels to show which code is left when several fail.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/console_input.h"
#include "console/console_output.h"
#include "console/failure.h"
#include "console/io_check.h"
#include "fake_platform.h"
#include "raised_failure.h"

namespace prumer {
namespace {

using test_support::FakeChannels;
using test_support::RaisedFailure;

TEST(CheckIoTest, NoPendingCodeDoesNothingHoweverOften) {
  IoErrorCode = 0;
  // ASSERT stops at the first throw, where EXPECT could repeat the same error up to 1000 times.
  for (int i = 0; i < 1000; ++i) ASSERT_NO_THROW(CheckIo());
  EXPECT_EQ(IoErrorCode, 0);
}

struct MessageCase {
  std::int32_t code;
  std::u16string_view message;
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.code; }

class CheckIoMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(CheckIoMessageTest, RaisesWithTheCodeAndItsMessage) {
  IoErrorCode = GetParam().code;
  const EInOutError failure = RaisedFailure();
  // Raising uses up the code, which is why the CheckIo at the end of this test has nothing to
  // throw.
  EXPECT_EQ(IoErrorCode, 0);
  EXPECT_EQ(failure.ErrorCode(), GetParam().code);
  EXPECT_TRUE(failure.Message() == GetParam().message);
  EXPECT_TRUE(failure.ClassName() == u"EInOutError");
  EXPECT_NE(failure.Location(), nullptr);
  EXPECT_NO_THROW(CheckIo());
}

// The first seven codes have a text of their own, and its "%s" stays as it is. The others show the
// code as a signed decimal, down to -2147483648. The system's disk-full code, 112, is among these,
// unlike CodeDiskFull.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckIoMessageTest,
    ::testing::Values(MessageCase{CodeFileNotFound, u"File not found"},
                      MessageCase{CodeInvalidFileName, u"Invalid file name - %s"},
                      MessageCase{CodeTooManyOpenFiles, u"Too many open files"},
                      MessageCase{CodeFileAccessDenied, u"File access denied"},
                      MessageCase{CodeReadBeyondEnd, u"Read beyond end of file"},
                      MessageCase{CodeDiskFull, u"Disk full"},
                      MessageCase{CodeInvalidNumericInput, u"Invalid numeric input"},
                      MessageCase{platform::ErrorInvalidFunction, u"I/O error 1"},
                      MessageCase{platform::ErrorInvalidHandle, u"I/O error 6"},
                      MessageCase{CodeInputNotOpen, u"I/O error 104"},
                      MessageCase{CodeOutputNotOpen, u"I/O error 105"},
                      MessageCase{platform::ErrorBrokenPipe, u"I/O error 109"},
                      MessageCase{platform::ErrorDiskFull, u"I/O error 112"},
                      MessageCase{platform::ErrorPipeClosing, u"I/O error 232"},
                      MessageCase{-1, u"I/O error -1"},
                      MessageCase{-106, u"I/O error -106"},
                      MessageCase{0x7fffffff, u"I/O error 2147483647"},
                      MessageCase{INT32_MIN, u"I/O error -2147483648"}));

TEST(CheckIoTest, LaterOfTwoFailuresInOneStatementWins) {
  FakeChannels c;
  c.system.outputHandleValid = false;
  c.system.ScriptInput("abc\n");
  WriteText(c.output, u"lost");  // 105
  ReadInteger(c.input);          // 106
  // This succeeds, and a success must not clear the 106 that is still pending.
  SkipLine(c.input);
  const EInOutError failure = RaisedFailure();
  EXPECT_EQ(failure.ErrorCode(), CodeInvalidNumericInput);
  EXPECT_TRUE(failure.Message() == u"Invalid numeric input");
}

// The first read ends without a line end, so SkipLine has to ask for more and meets the scripted
// error, which replaces the 106.
TEST(CheckIoTest, FailedReadAfterBadWordWins) {
  FakeChannels c;
  c.system.reads.push_back({"abc "});
  c.system.reads.push_back({"", platform::ErrorAccessDenied});
  ReadInteger(c.input);  // 106
  SkipLine(c.input);     // its refill fails
  const EInOutError failure = RaisedFailure();
  EXPECT_EQ(failure.ErrorCode(), platform::ErrorAccessDenied);
  EXPECT_TRUE(failure.Message() == u"File access denied");
}

TEST(CheckIoTest, FailedWriteOfStandardOutputGivesItsMessage) {
  FakeChannels c;
  c.system.outputType = platform::FileType::Character;
  c.system.writeErrors = {platform::ErrorAccessDenied};
  WriteText(c.output, u"Zadej pocet: ");
  // Makes sure the write has been tried before the code is taken.
  FlushOutput(c.output);
  const EInOutError failure = RaisedFailure();
  EXPECT_EQ(failure.ErrorCode(), platform::ErrorAccessDenied);
  EXPECT_TRUE(failure.Message() == u"File access denied");
}

}  // namespace
}  // namespace prumer
