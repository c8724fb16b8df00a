#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_output.h"
#include "console/io_check.h"
#include "fake_platform.h"

namespace prumer {
namespace {

using testing::FakeChannels;
using Blocks = std::vector<std::string>;

std::u16string Repeated(char16_t c, std::size_t count) { return std::u16string(count, c); }

TEST(ConsoleOutputTest, OtherOutputGetsOnlyWhole128ByteBlocksUntilClosed) {
  FakeChannels c;
  WriteText(c.output, Repeated(u'a', 100));
  FlushOutput(c.output);
  WriteLineEnd(c.output);
  EXPECT_TRUE(c.system.outputWrites.empty());

  WriteText(c.output, Repeated(u'b', 26));  // fills the buffer exactly
  ASSERT_EQ(c.system.outputWrites.size(), 1u);
  EXPECT_EQ(c.system.outputWrites[0], std::string(100, 'a') + "\r\n" + std::string(26, 'b'));

  WriteText(c.output, Repeated(u'c', 300));
  FlushOutput(c.output);
  EXPECT_EQ(c.system.outputWrites,
            (Blocks{c.system.outputWrites[0], std::string(128, 'c'), std::string(128, 'c')}));

  CloseOutput(c.output);
  EXPECT_EQ(c.system.outputWrites.back(), std::string(44, 'c'));
  EXPECT_EQ(c.system.outputWrites.size(), 4u);
  EXPECT_EQ(IoErrorCode, 0);
}

TEST(ConsoleOutputTest, CharacterDeviceGetsEachStatementInOneWrite) {
  FakeChannels c;
  c.system.outputType = platform::FileType::Character;
  WriteText(c.output, u"Zadej pocet: ");
  FlushOutput(c.output);
  WriteInteger(c.output, -7);
  WriteText(c.output, u", ");
  FlushOutput(c.output);
  WriteText(c.output, u"Prumer je: ");
  WriteFixed(c.output, 9.5, 6, 2);
  WriteLineEnd(c.output);
  WriteLineEnd(c.output);
  EXPECT_EQ(c.system.outputWrites,
            (Blocks{"Zadej pocet: ", "-7, ", "Prumer je:   9.50\r\n", "\r\n"}));
  // Nothing is left for the end, and an empty buffer is never written.
  FlushOutput(c.output);
  CloseOutput(c.output);
  EXPECT_EQ(c.system.outputWriteCalls, 4);
  EXPECT_EQ(IoErrorCode, 0);
}

TEST(ConsoleOutputTest, CharacterDeviceWritesFullBlocksBeforeTheFlush) {
  FakeChannels c;
  c.system.outputType = platform::FileType::Character;
  WriteText(c.output, Repeated(u'x', 200));
  EXPECT_EQ(c.system.outputWrites, (Blocks{std::string(128, 'x')}));
  FlushOutput(c.output);
  EXPECT_EQ(c.system.outputWrites, (Blocks{std::string(128, 'x'), std::string(72, 'x')}));
}

TEST(ConsoleOutputTest, FlushOfNeverOpenedOutputDoesNothing) {
  FakeChannels c;
  c.system.outputHandleValid = false;
  FlushOutput(c.output);
  CloseOutput(c.output);
  EXPECT_FALSE(c.output.open);
  EXPECT_EQ(IoErrorCode, 0);
  EXPECT_EQ(c.system.outputWriteCalls, 0);
}

TEST(ConsoleOutputTest, EmptyTextStillOpensTheOutput) {
  FakeChannels c;
  c.system.outputType = platform::FileType::Character;
  WriteText(c.output, u"");
  EXPECT_TRUE(c.output.open);
  EXPECT_TRUE(c.output.characterDevice);
  FlushOutput(c.output);
  EXPECT_EQ(c.system.outputWriteCalls, 0);
  EXPECT_EQ(IoErrorCode, 0);
}

TEST(ConsoleOutputTest, EmptyTextOnMissingOutputLeaves105) {
  FakeChannels c;
  c.system.outputHandleValid = false;
  WriteText(c.output, u"");
  EXPECT_EQ(IoErrorCode, CodeOutputNotOpen);
}

struct UnopenableCase {
  const char* name;
  bool handleValid;
  platform::FileType type;
};

void PrintTo(const UnopenableCase& c, std::ostream* os) { *os << c.name; }

class UnopenableOutputTest : public ::testing::TestWithParam<UnopenableCase> {};

TEST_P(UnopenableOutputTest, Leaves105DropsTheBytesAndRetriesNextTime) {
  FakeChannels c;
  c.system.outputHandleValid = GetParam().handleValid;
  c.system.outputType = GetParam().type;
  WriteText(c.output, u"lost");
  EXPECT_EQ(IoErrorCode, CodeOutputNotOpen);
  IoErrorCode = 0;
  WriteInteger(c.output, 1);
  EXPECT_EQ(IoErrorCode, CodeOutputNotOpen);
  IoErrorCode = 0;
  WriteLineEnd(c.output);
  EXPECT_EQ(IoErrorCode, CodeOutputNotOpen);
  IoErrorCode = 0;
  WriteFixed(c.output, 1.0, 6, 2);
  EXPECT_EQ(IoErrorCode, CodeOutputNotOpen);
  EXPECT_FALSE(c.output.open);

  IoErrorCode = 0;
  c.system.outputHandleValid = true;
  c.system.outputType = platform::FileType::Other;
  WriteText(c.output, u"kept");
  EXPECT_TRUE(c.output.open);
  CloseOutput(c.output);
  EXPECT_EQ(c.system.Output(), "kept");
  EXPECT_EQ(IoErrorCode, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Openings, UnopenableOutputTest,
    ::testing::Values(UnopenableCase{"InvalidHandle", false, platform::FileType::Other},
                      UnopenableCase{"UnknownType", true, platform::FileType::Unknown}),
    [](const ::testing::TestParamInfo<UnopenableCase>& info) { return info.param.name; });

class FailedWriteTest : public ::testing::TestWithParam<std::int32_t> {};

// Bytes written after a lost block would leave a gap no reader can see: once
// a write has failed, nothing more is written, and no new code is left.
TEST_P(FailedWriteTest, LosesTheBufferAndEverythingAfterIt) {
  FakeChannels c;
  c.system.writeErrors = {GetParam()};
  WriteText(c.output, Repeated(u'a', 100));
  WriteText(c.output, Repeated(u'b', 300));  // the first block fails
  EXPECT_EQ(IoErrorCode, GetParam());
  EXPECT_EQ(c.system.outputWriteCalls, 1);
  EXPECT_EQ(c.output.fill, 0u);

  IoErrorCode = 0;
  WriteText(c.output, Repeated(u'c', 200));
  WriteText(c.output, u", ");
  EXPECT_EQ(WriteBuffer(c.output), 0);
  CloseOutput(c.output);
  EXPECT_EQ(c.system.outputWriteCalls, 1);
  EXPECT_TRUE(c.system.outputWrites.empty());
  EXPECT_EQ(IoErrorCode, 0);
}

TEST_P(FailedWriteTest, FailedFlushOnCharacterDeviceEndsTheStream) {
  FakeChannels c;
  c.system.outputType = platform::FileType::Character;
  c.system.writeErrors = {GetParam()};
  WriteText(c.output, u"Zadej pocet: ");
  FlushOutput(c.output);
  EXPECT_EQ(IoErrorCode, GetParam());
  IoErrorCode = 0;
  WriteText(c.output, u"Vektor");
  WriteLineEnd(c.output);
  EXPECT_EQ(c.system.outputWriteCalls, 1);
  EXPECT_TRUE(c.system.outputWrites.empty());
  EXPECT_EQ(IoErrorCode, 0);
}

INSTANTIATE_TEST_SUITE_P(SystemCodes, FailedWriteTest, ::testing::Values(5, 112, 232, 1117, 31));

TEST(ConsoleOutputTest, FailedFinalWriteLeavesItsCode) {
  FakeChannels c;
  c.system.writeErrors = {112};
  WriteText(c.output, u"tail");
  CloseOutput(c.output);
  EXPECT_EQ(IoErrorCode, 112);
  EXPECT_TRUE(c.system.outputWrites.empty());
}

TEST(ConsoleOutputTest, ShortWriteCountIsNoFailure) {
  FakeChannels c;
  c.system.reportedWriteLimit = 3;
  WriteText(c.output, Repeated(u'z', 130));
  CloseOutput(c.output);
  EXPECT_EQ(c.system.outputWrites, (Blocks{std::string(128, 'z'), "zz"}));
  EXPECT_EQ(IoErrorCode, 0);
}

TEST(ConsoleOutputTest, LaterFailureReplacesThePendingCode) {
  FakeChannels c;
  c.system.writeErrors = {112};
  IoErrorCode = 106;
  WriteText(c.output, u"fine");
  EXPECT_EQ(IoErrorCode, 106);  // a success clears nothing
  WriteText(c.output, Repeated(u'x', 200));
  EXPECT_EQ(IoErrorCode, 112);
}

struct IntegerCase {
  std::int32_t value;
  const char* text;
};

void PrintTo(const IntegerCase& c, std::ostream* os) { *os << c.value; }

class WriteIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(WriteIntegerTest, WritesTheShortestDecimalForm) {
  FakeChannels c;
  WriteInteger(c.output, GetParam().value);
  CloseOutput(c.output);
  EXPECT_EQ(c.system.Output(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, WriteIntegerTest,
                         ::testing::Values(IntegerCase{0, "0"}, IntegerCase{-7, "-7"},
                                           IntegerCase{7, "7"}, IntegerCase{10, "10"},
                                           IntegerCase{-10, "-10"},
                                           IntegerCase{1000000000, "1000000000"},
                                           IntegerCase{2147483647, "2147483647"},
                                           IntegerCase{INT32_MIN, "-2147483648"},
                                           IntegerCase{INT32_MIN + 1, "-2147483647"}));

struct TextCase {
  std::u16string_view text;
  std::string bytes;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.bytes); }

class WriteTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(WriteTextTest, WritesTheNarrowEncoding) {
  FakeChannels c;
  WriteText(c.output, GetParam().text);
  CloseOutput(c.output);
  EXPECT_EQ(c.system.Output(), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Texts, WriteTextTest,
                         ::testing::Values(TextCase{u"Zadej cisla", "Zadej cisla"},
                                           TextCase{u", ", ", "}));

#if !defined(_WIN32)
// The narrow code page here is UTF-8.
INSTANTIATE_TEST_SUITE_P(Utf8, WriteTextTest,
                         ::testing::Values(TextCase{u"\u010D", "\xC4\x8D"},
                                           TextCase{u"a\xD800z", "a?z"}));
#endif

}  // namespace
}  // namespace prumer
