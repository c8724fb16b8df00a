/*
 * These tests follow a failure from the place it was raised to the text written for the user.
 * ComposeReport is called directly with made-up offsets, so its whole text can be compared;
 * LocateFailure needs a failure that was really raised, which FailureOfCode supplies through the
 * shared IoErrorCode. The ReportFailure tests run on FakeChannels, whose system logs writes in
 * order and can be told to fail, so they can check that buffered output comes before the report.
 * The out-of-memory case ends the process and therefore runs in a child.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <link.h>

// The linker's symbol for the program's own ELF header.
extern "C" const ElfW(Ehdr) __ehdr_start;
#elif defined(__wasm__)
#include <emscripten/emscripten.h>

// The byte at `offset` in the module file the host loaded.
EM_JS(int, ModuleFileByte, (std::uintptr_t offset), { return wasmBinary[offset]; });
#endif

#include "console/console_output.h"
#include "console/failure.h"
#include "console/failure_report.h"
#include "console/io_check.h"
#include "fake_platform.h"
#include "raised_failure.h"
#include "unit/test_program_name.h"

namespace prumer {
namespace {

using test_support::FakeChannels;
using test_support::TestProgram;
using test_support::TestProgramName;
using WriteLog = std::vector<std::pair<platform::Handle, std::string>>;

// The handles expected in the fake system's write log, which tell the two streams apart where the
// order across both matters.
constexpr platform::Handle StandardOutputHandle = 1;
constexpr platform::Handle StandardErrorHandle = 2;

// Converts the report to bytes in the OEM code page. The buffer starts at the largest size the
// conversion can need, then is cut to the count the conversion returns.
std::string Narrow(const ReportText& report) {
  std::string bytes(report.length * platform::MaxBytesPerUnit, '\0');
  bytes.resize(platform::WideCharToMultiByte(platform::OemCodePage, report.View(), bytes.data()));
  return bytes;
}

// Replaces any pending code and has it raised, so Location() points at real code, unlike the
// failures built in these tests with a null location.
EInOutError FailureOfCode(std::int32_t code) {
  IoErrorCode = code;
  return test_support::RaisedFailure();
}

// Fills eight zeros from the right, one hex digit for each 4 bits: 0x1A2B puts B, 2, A and 1 at
// indexes 7 down to 4 and gives "00001A2B". Digits beyond the eighth would be dropped.
std::string Hex8(std::uintptr_t value) {
  std::string text(8, '0');
  // The index is unsigned, so it is tested before it is decreased; the body sees 7 down to 0.
  for (std::size_t i = 8; i-- > 0 && value != 0; value >>= 4) {
    text[i] = "0123456789ABCDEF"[value & 15];
  }
  return text;
}

// The size test is needed: the search alone would also accept an empty text. Lower-case digits are
// refused.
bool IsHex8(std::string_view text) {
  return text.size() == 8 && text.find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
}

// Whether a report reads head, 8 upper-case hex digits, then tail.
bool IsReport(const std::string& report, std::string_view head, std::string_view tail) {
  // The exact length comes first, so head and tail cannot overlap and substr cannot start past the
  // end.
  return report.size() == head.size() + 8 + tail.size() && report.starts_with(head) &&
         report.ends_with(tail) && IsHex8(std::string_view(report).substr(head.size(), 8));
}

// The message is a string, not a pointer, so that it can carry a NUL inside; secondLine is what
// must stand between the header's line end and the report's own.
struct MessageCase {
  const char* name;
  std::u16string message;
  const char* secondLine;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// bytes.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class ReportMessageTest : public ::testing::TestWithParam<MessageCase> {};

// The location can be null because ComposeReport takes the offset as an argument; 0x1A2B must come
// out padded to 00001A2B.
TEST_P(ReportMessageTest, EndsTheMessageWithOneFullStop) {
  const EInOutError failure(GetParam().message, 106, nullptr);
  EXPECT_EQ(Narrow(ComposeReport(failure, u"prumer", 0x1A2B)),
            std::string("Exception EInOutError in module prumer at 00001A2B.\r\n") +
                GetParam().secondLine + "\r\n");
}

// The message is cut at its first NUL before the full stop is decided: "abc.", NUL, "def" gives
// "abc." and not "abc..". An empty message, or one cut to nothing, gets no full stop. The lengths
// 7, 8 and 4 are passed because a string built from the bare literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Messages, ReportMessageTest,
    ::testing::Values(
        MessageCase{"Plain", u"Invalid numeric input", "Invalid numeric input."},
        MessageCase{"Empty", u"", ""},
        MessageCase{"AlreadyEndsInFullStop", u"Done.", "Done."},
        MessageCase{"OnlyFullStops", u"...", "..."},
        MessageCase{"FullStopInside", u"a.b", "a.b."},
        MessageCase{"CutAtNul", std::u16string(u"abc\0def", 7), "abc."},
        MessageCase{"CutAfterFullStop", std::u16string(u"abc.\0def", 8), "abc."},
        MessageCase{"NulFirst", std::u16string(u"\0abc", 4), ""}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return info.param.name; });

#if !defined(_WIN32)
// U+010D takes the two bytes C4 8D in UTF-8. The expected literal is split before "au" because the
// hex escape would otherwise take the "a" as another digit.
TEST(ComposeReportTest, NonAsciiMessageIsWrittenInUtf8) {
  EXPECT_EQ(Narrow(ComposeReport(EInOutError(u"\u010Dau", 1, nullptr), u"prumer", 0)),
            "Exception EInOutError in module prumer at 00000000.\r\n\xC4\x8D" "au.\r\n");
}
#endif

struct OffsetCase {
  std::uintptr_t offset;
  const char* text;
};

void PrintTo(const OffsetCase& c, std::ostream* os) { *os << c.text; }

class ReportOffsetTest : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(ReportOffsetTest, WritesEightUpperCaseHexDigits) {
  const EInOutError failure(u"m", 1, nullptr);
  EXPECT_EQ(Narrow(ComposeReport(failure, u"prumer", GetParam().offset)),
            std::string("Exception EInOutError in module prumer at ") + GetParam().text +
                ".\r\nm.\r\n");
}

// Zero, padding, the order of the digits and the largest value that eight digits hold.
INSTANTIATE_TEST_SUITE_P(Offsets, ReportOffsetTest,
                         ::testing::Values(OffsetCase{0, "00000000"},
                                           OffsetCase{0xABC, "00000ABC"},
                                           OffsetCase{0x1A2B3C4D, "1A2B3C4D"},
                                           OffsetCase{0xDEADBEEF, "DEADBEEF"},
                                           OffsetCase{0xFFFFFFFF, "FFFFFFFF"}));

// The class name comes from the failure itself, for the base class too, and EOutOfMemory brings
// its own message. Offset 16 reads 00000010, which shows that the digits are hexadecimal.
TEST(ComposeReportTest, NamesTheFailuresOwnClass) {
  EXPECT_EQ(Narrow(ComposeReport(EOutOfMemory(nullptr), u"prumer", 16)),
            "Exception EOutOfMemory in module prumer at 00000010.\r\nOut of memory.\r\n");
  EXPECT_EQ(Narrow(ComposeReport(Exception(u"x", nullptr), u"a.exe", 16)),
            "Exception Exception in module a.exe at 00000010.\r\nx.\r\n");
}

// The header takes 53 characters. A message that is too long is cut at the cap, and the full stop
// and line end that would follow it are lost as well.
TEST(ComposeReportTest, HoldsAtMost1024Characters) {
  const EInOutError failure(std::u16string(2000, u'x'), 1, nullptr);
  const std::u16string report(ComposeReport(failure, u"prumer", 0).View());
  const std::u16string header = u"Exception EInOutError in module prumer at 00000000.\r\n";
  EXPECT_EQ(report.size(), ReportCapacity);
  EXPECT_TRUE(report == header + std::u16string(ReportCapacity - header.size(), u'x'));

  // One character short of the cap: nothing is dropped.
  const std::size_t fits = ReportCapacity - header.size() - 3;
  // The 3 held back are the added full stop, the carriage return and the line feed.
  const std::u16string whole(
      ComposeReport(EInOutError(std::u16string(fits, u'y'), 1, nullptr), u"prumer", 0).View());
  EXPECT_TRUE(whole == header + std::u16string(fits, u'y') + u".\r\n");
}

TEST(LocateFailureTest, PlaceInTheExecutableIsCountedFromItsImagesStart) {
  const EInOutError failure = FailureOfCode(CodeInvalidNumericInput);
  const FailurePlace place = LocateFailure(failure.Location());
  EXPECT_TRUE(place.moduleName.View() == TestProgram);
#if defined(__linux__)
  // The image starts with its ELF header, position-independent or not (the
  // static cross builds are not, and run where their first segment says).
  EXPECT_EQ(place.offset, reinterpret_cast<std::uintptr_t>(failure.Location()) -
                              reinterpret_cast<std::uintptr_t>(&__ehdr_start));
#elif defined(__wasm__)
  // The engine locates the failed call instruction itself, by its offset in
  // the module file; the place counts it from the code section's contents,
  // which lie past the module's 8-byte header.
  constexpr int CallOpcode = 0x10;
  // On this platform the location is an offset in the module file, so it can be used to fetch the
  // instruction's byte.
  const auto location = reinterpret_cast<std::uintptr_t>(failure.Location());
  EXPECT_EQ(ModuleFileByte(location), CallOpcode);
  EXPECT_LT(place.offset, location);
  EXPECT_GT(location - place.offset, 8u);
#endif
}

// A null location gives offset 0. Any other address outside the modules still gets the
// executable's name, with an offset counted from a fixed base, so the report always has a place to
// print.
TEST(LocateFailureTest, PlaceInNoModuleFallsBackToTheExecutable) {
  EXPECT_TRUE(LocateFailure(nullptr).moduleName.View() == TestProgram);
  EXPECT_EQ(LocateFailure(nullptr).offset, 0u);
  const auto heap = std::make_unique<int>(0);
  const FailurePlace place = LocateFailure(heap.get());
  EXPECT_TRUE(place.moduleName.View() == TestProgram);
#if defined(__wasm__)
  // Code is apart from memory: every location counts as one in the module,
  // from the same code section start.
  const void* code = FailureOfCode(CodeInvalidNumericInput).Location();
  // The base is worked out from a real code location: the location less its offset is where
  // counting starts.
  const std::uintptr_t codeStart =
      reinterpret_cast<std::uintptr_t>(code) - LocateFailure(code).offset;
  EXPECT_EQ(place.offset, reinterpret_cast<std::uintptr_t>(heap.get()) - codeStart);
#else
  // The fixed base is 4096, so an address of 0x5000 would be reported as 0x4000.
  EXPECT_EQ(place.offset, reinterpret_cast<std::uintptr_t>(heap.get()) - 4096);
#endif
}

// GoogleTest builds a new fixture for each test, so logs and scripted errors do not carry over;
// IoErrorCode lies outside it and does.
class ReportFailureTest : public ::testing::Test {
 protected:
  FakeChannels c;
};

TEST_F(ReportFailureTest, WritesBufferedOutputThenTheReportThenALineEnd) {
  WriteText(c.output, u"Zadej pocet: ");
  const EInOutError failure = FailureOfCode(CodeInvalidNumericInput);
  // The place of the raise differs between builds, so the expected offset is taken from this very
  // failure.
  const std::string offset = Hex8(LocateFailure(failure.Location()).offset);

  EXPECT_EQ(ReportFailure(failure, c.output, c.system), 1);
  // The report and the closing line end are two separate writes, both to standard error.
  EXPECT_EQ(c.system.writeLog,
            (WriteLog{{StandardOutputHandle, "Zadej pocet: "},
                      {StandardErrorHandle, "Exception EInOutError in module " +
                                                std::string(TestProgramName) + " at " + offset + ".\r\nInvalid numeric input.\r\n"},
                      {StandardErrorHandle, "\r\n"}}));
  EXPECT_TRUE(IsHex8(offset));
  EXPECT_EQ(IoErrorCode, 0);
}

TEST_F(ReportFailureTest, CharacterDeviceGetsItsBufferedOutputFirstToo) {
  c.system.outputType = platform::FileType::Character;
  WriteInteger(c.output, 12);
  ReportFailure(FailureOfCode(platform::ErrorBrokenPipe), c.output, c.system);
  ASSERT_EQ(c.system.writeLog.size(), 3u);
  // The text must come first in the log, whether the channel wrote it at once or ReportFailure
  // flushed it.
  EXPECT_EQ(c.system.writeLog[0], (std::pair<platform::Handle, std::string>{1, "12"}));
  EXPECT_TRUE(c.system.writeLog[1].second.ends_with(".\r\nI/O error 109.\r\n"));
}

// The failure has a null location, so its place falls back to the executable at offset 0 and the
// whole report can be written out here. The call count shows that no write to standard output was
// even tried.
TEST_F(ReportFailureTest, NeverOpenedOutputWritesNothingButTheReport) {
  c.system.outputHandleValid = false;
  EXPECT_EQ(ReportFailure(EOutOfMemory(nullptr), c.output, c.system), 1);
  EXPECT_EQ(c.system.outputWriteCalls, 0);
  EXPECT_EQ(c.system.errorWrites,
            (std::vector<std::string>{
                "Exception EOutOfMemory in module " + std::string(TestProgramName) +
                    " at 00000000.\r\nOut of memory.\r\n",
                "\r\n"}));
}

#if GTEST_HAS_DEATH_TEST
// More than any system gives, asked of operator new itself, and the block
// kept, so that the allocation is made.
volatile std::size_t everything = SIZE_MAX;
void* volatile unreachedBlock = nullptr;

// Memory that runs out where no failure can be thrown without it ends the
// run with the report at once.
TEST(RunReportingFailuresTest, MemoryRunOutEndsTheRunWithStatus1) {
#if defined(PRUMER_SANITIZED)
  GTEST_SKIP() << "the sanitizers' allocator ends a run that asks too much before operator new can";
#endif
  // Forked without exec: an emulated program cannot exec itself.
  GTEST_FLAG_SET(death_test_style, "fast");
  // The child's fake log is lost with it, so only the exit status can be checked. Returning from
  // the statement would fail the test: the run has to end inside RunReportingFailures.
  EXPECT_EXIT(
      {
        // As the program does: the system's last-chance handling leaves the
        // report to it.
        platform::PrepareProcess();
        FakeChannels c;
        RunReportingFailures(
            [] {
              unreachedBlock = ::operator new(everything);
            },
            c.output, c.system);
      },
      ::testing::ExitedWithCode(1), "");
}
#endif

// With nowhere to write the report, the buffered output must still go out and the status must
// still be 1.
TEST_F(ReportFailureTest, StandardErrorNotOpenLosesTheReportNotTheStatus) {
  c.system.errorType = platform::FileType::Unknown;
  WriteText(c.output, u"Zadej pocet: ");
  EXPECT_EQ(ReportFailure(FailureOfCode(CodeInvalidNumericInput), c.output, c.system), 1);
  EXPECT_EQ(c.system.writeLog, (WriteLog{{StandardOutputHandle, "Zadej pocet: "}}));
}

// The scripted error hits the first write, which is the flush inside ReportFailure. Its code 112
// then takes the place of the original 106 in the report.
TEST_F(ReportFailureTest, FailedWriteOfBufferedOutputIsReportedInstead) {
  c.system.writeErrors = {platform::ErrorDiskFull};
  WriteText(c.output, u"Zadej pocet: Zadej cisla\r\n");
  EXPECT_EQ(ReportFailure(FailureOfCode(CodeInvalidNumericInput), c.output, c.system), 1);
  EXPECT_TRUE(c.system.outputWrites.empty());
  ASSERT_EQ(c.system.errorWrites.size(), 2u);
  // The new failure is raised inside ReportFailure, where the test cannot see its location, so the
  // offset is checked only for its form.
  EXPECT_TRUE(IsReport(c.system.errorWrites[0],
                       "Exception EInOutError in module " + std::string(TestProgramName) + " at ",
                       ".\r\nI/O error 112.\r\n"));
  EXPECT_EQ(c.system.errorWrites[1], "\r\n");
  // The failed flush must not leave its code pending for a later check.
  EXPECT_EQ(IoErrorCode, 0);
}

}  // namespace
}  // namespace prumer
