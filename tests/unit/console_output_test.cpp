#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_output.h"
#include "console/io_check.h"
#include "fake_platform.h"

namespace prumer {
namespace {

using test_support::FakeChannels;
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
  EXPECT_EQ(c.system.outputHandleRequests, 0);
  EXPECT_EQ(IoErrorCode, 0);
  EXPECT_EQ(c.system.outputWriteCalls, 0);
}

TEST(ConsoleOutputTest, EmptyTextStillOpensTheOutput) {
  FakeChannels c;
  c.system.outputType = platform::FileType::Character;
  WriteText(c.output, u"");
  EXPECT_EQ(c.system.outputHandleRequests, 1);
  FlushOutput(c.output);
  EXPECT_EQ(c.system.outputWriteCalls, 0);
  EXPECT_EQ(IoErrorCode, 0);
  // Opened as a character device: a flush writes at once, with no new opening.
  WriteText(c.output, u"x");
  FlushOutput(c.output);
  EXPECT_EQ(c.system.Output(), "x");
  EXPECT_EQ(c.system.outputHandleRequests, 1);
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

  IoErrorCode = 0;
  c.system.outputHandleValid = true;
  c.system.outputType = platform::FileType::Other;
  WriteText(c.output, u"kept");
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

INSTANTIATE_TEST_SUITE_P(SystemCodes, FailedWriteTest, ::testing::Values(platform::ErrorAccessDenied,
                                           platform::ErrorDiskFull, platform::ErrorPipeClosing,
                                           platform::ErrorIoDevice, platform::ErrorDeviceFailure));

TEST(ConsoleOutputTest, FailedFinalWriteLeavesItsCode) {
  FakeChannels c;
  c.system.writeErrors = {platform::ErrorDiskFull};
  WriteText(c.output, u"tail");
  CloseOutput(c.output);
  EXPECT_EQ(IoErrorCode, platform::ErrorDiskFull);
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
  c.system.writeErrors = {platform::ErrorDiskFull};
  IoErrorCode = CodeInvalidNumericInput;
  WriteText(c.output, u"fine");
  EXPECT_EQ(IoErrorCode, CodeInvalidNumericInput);  // a success clears nothing
  WriteText(c.output, Repeated(u'x', 200));
  EXPECT_EQ(IoErrorCode, platform::ErrorDiskFull);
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

namespace prumer {
namespace {

// An open output already holding `fill` bytes, none written yet.
void OpenWithFill(FakeChannels& c, std::size_t fill) {
  WriteText(c.output, std::u16string(fill, u'.'));
  ASSERT_TRUE(c.system.outputWrites.empty());
}

// What `write` puts out when the output is already open, the way a number in
// the listing finds it.
template <typename Write>
std::string WrittenIntoAnOpenBuffer(Write write) {
  FakeChannels c;
  OpenWithFill(c, 0);
  write(c.output);
  CloseOutput(c.output);
  return c.system.Output();
}

TEST_P(WriteIntegerTest, WritesTheSameIntoAnOpenBuffer) {
  const std::int32_t value = GetParam().value;
  EXPECT_EQ(WrittenIntoAnOpenBuffer([value](ConsoleOutput& output) { WriteInteger(output, value); }),
            GetParam().text);
}

// Each length's first and last value, the number of digits being worked out
// before they are written.
INSTANTIATE_TEST_SUITE_P(
    LengthBoundaries, WriteIntegerTest,
    ::testing::Values(IntegerCase{9, "9"}, IntegerCase{99, "99"}, IntegerCase{100, "100"},
                      IntegerCase{999, "999"}, IntegerCase{1000, "1000"},
                      IntegerCase{9999, "9999"}, IntegerCase{10000, "10000"},
                      IntegerCase{99999, "99999"}, IntegerCase{100000, "100000"},
                      IntegerCase{999999, "999999"}, IntegerCase{1000000, "1000000"},
                      IntegerCase{9999999, "9999999"}, IntegerCase{10000000, "10000000"},
                      IntegerCase{99999999, "99999999"}, IntegerCase{100000000, "100000000"},
                      IntegerCase{999999999, "999999999"},
                      IntegerCase{-999999999, "-999999999"},
                      IntegerCase{-1000000000, "-1000000000"},
                      IntegerCase{1000000001, "1000000001"},
                      IntegerCase{2100000000, "2100000000"}));

// The stream's 128-byte blocks, the last one short.
Blocks BlocksOf(const std::string& stream) {
  Blocks blocks;
  for (std::size_t at = 0; at < stream.size(); at += OutputBufferSize)
    blocks.push_back(stream.substr(at, OutputBufferSize));
  return blocks;
}

// A spread of values over the whole range, and every four-digit group in both
// halves of the last eight digits, which are split in lanes at once, written
// as the listing writes them.
TEST(WriteIntegerSweepTest, ListsAsManyValuesAsTheirDecimalForms) {
  std::vector<std::int64_t> values = {185571767, 1085571767, 2085571767, -2085571767};
  for (std::int64_t value = INT32_MIN; value <= INT32_MAX; value += 100'003) {
    values.push_back(value);
  }
  for (std::int64_t four = 0; four < 10'000; ++four) {
    values.push_back(1'200'000'000 + four * 10'001);
  }
  FakeChannels c;
  std::string expected;
  for (const std::int64_t value : values) {
    WriteInteger(c.output, static_cast<std::int32_t>(value));
    WriteText(c.output, u", ");
    expected += std::to_string(value) + ", ";
  }
  CloseOutput(c.output);
  EXPECT_EQ(c.system.outputWrites, BlocksOf(expected));
  EXPECT_EQ(IoErrorCode, 0);
}

// A number and a text, as a listed number is written, from every fill of the
// buffer: the stream goes out in 128-byte blocks; a failed block write leaves
// its code at the statement that filled the block, and nothing after it is
// written.
TEST(ListedNumberTest, WritesTheStreamInBlocksFromEveryFill) {
  const std::int32_t values[] = {INT32_MIN, -1'000'000'000, -999'999'999, -100'000'000,
                                 100'000'000, 999'999'999, 1'000'000'000, INT32_MAX,
                                 99'999'999, -7, 0};
  const std::u16string_view texts[] = {u", ", u"", u";"};
  for (const std::int32_t failure : {0, platform::ErrorDiskFull}) {
    for (std::size_t fill = 0; fill < OutputBufferSize; ++fill) {
      for (const std::int32_t value : values) {
        for (const std::u16string_view text : texts) {
          SCOPED_TRACE(::testing::Message() << fill << " bytes before " << value << ", failure "
                                            << failure);
          FakeChannels c;
          OpenWithFill(c, fill);
          c.system.writeErrors = {failure};
          WriteInteger(c.output, value);
          WriteText(c.output, text);
          const std::string statement = std::string(fill, '.') + std::to_string(value) +
                                        std::string(text.begin(), text.end());
          EXPECT_EQ(IoErrorCode, statement.size() >= OutputBufferSize ? failure : 0);
          IoErrorCode = 0;
          WriteText(c.output, u"+");
          CloseOutput(c.output);
          EXPECT_EQ(c.system.outputWrites, failure != 0 ? Blocks{} : BlocksOf(statement + "+"));
          IoErrorCode = 0;
        }
      }
    }
  }
}

struct FillCase {
  const char* name;
  // Bytes short of a full buffer before the operation.
  std::size_t room;
  // Whether the operation fills the buffer and so writes it at once.
  bool writes;
};

class FillBoundaryTest : public ::testing::TestWithParam<FillCase> {};

// A form of `size` bytes written with `room` bytes left: the buffer goes out
// exactly when it becomes full, whichever way the bytes take into it.
TEST_P(FillBoundaryTest, BufferGoesOutExactlyWhenFull) {
  const auto check = [](std::size_t size, const std::string& form, auto write) {
    FakeChannels c;
    const std::size_t room = GetParam().room + size;
    if (room == 0) return;  // a one-byte form cannot run over
    OpenWithFill(c, OutputBufferSize - room);
    write(c.output);
    const std::string before(OutputBufferSize - room, '.');
    if (GetParam().writes) {
      const std::string all = before + form;
      EXPECT_EQ(c.system.outputWrites, (Blocks{all.substr(0, OutputBufferSize)}));
      CloseOutput(c.output);
      EXPECT_EQ(c.system.Output(), all);
    } else {
      EXPECT_TRUE(c.system.outputWrites.empty());
      CloseOutput(c.output);
      EXPECT_EQ(c.system.outputWrites, (Blocks{before + form}));
    }
  };
  for (const std::int32_t value : {7, -7, 2147483647, INT32_MIN}) {
    SCOPED_TRACE(value);
    const std::string form = std::to_string(value);
    check(form.size(), form, [value](ConsoleOutput& output) { WriteInteger(output, value); });
  }
  for (const std::int32_t value : {2147483647, -1000000000, 123456789}) {
    SCOPED_TRACE(value);
    const std::string form = std::to_string(value) + ", ";
    check(form.size(), form, [value](ConsoleOutput& output) {
      WriteInteger(output, value);
      WriteText(output, u", ");
    });
  }
  check(2, ", ", [](ConsoleOutput& output) { WriteText(output, u", "); });
#if !defined(_WIN32)
  // The narrow code page here is UTF-8.
  check(3, "a\xC4\x8D", [](ConsoleOutput& output) { WriteText(output, u"a\u010D"); });
#endif
}

// `room` counts beyond the form's own size: 1 leaves one byte free, 0 fills
// the buffer exactly, -1 runs one byte into the next buffer.
INSTANTIATE_TEST_SUITE_P(Rooms, FillBoundaryTest,
                         ::testing::Values(FillCase{"OneByteToSpare", 1, false},
                                           FillCase{"FillsExactly", 0, true},
                                           FillCase{"OneByteOver", static_cast<std::size_t>(-1),
                                                    true}),
                         [](const ::testing::TestParamInfo<FillCase>& info) {
                           return info.param.name;
                         });

TEST_P(WriteTextTest, WritesTheSameIntoAnOpenBuffer) {
  const std::u16string_view text = GetParam().text;
  EXPECT_EQ(WrittenIntoAnOpenBuffer([text](ConsoleOutput& output) { WriteText(output, text); }),
            GetParam().bytes);
}

#if !defined(_WIN32)
// ASCII first, then a character that is not: the bytes placed for the ASCII
// part are given up and the text takes the conversion.
INSTANTIATE_TEST_SUITE_P(MixedUtf8, WriteTextTest,
                         ::testing::Values(TextCase{u"ab\u010Dc", "ab\xC4\x8D" "c"},
                                           TextCase{u"12\xD800", "12?"},
                                           TextCase{u"\u20AC\U0001F600",
                                                    "\xE2\x82\xAC\xF0\x9F\x98\x80"}));
#endif

}  // namespace
}  // namespace prumer
