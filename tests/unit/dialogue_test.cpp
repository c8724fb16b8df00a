#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "console/console_input.h"
#include "console/console_output.h"
#include "console/failure.h"
#include "console/failure_report.h"
#include "console/io_check.h"
#include "dialogue/averaging.h"
#include "dialogue/number_store.h"
#include "dialogue_cases.h"
#include "fake_platform.h"
#include "platform/platform.h"
#include "unit/test_program_name.h"

namespace prumer {
namespace {

using Blocks = std::vector<std::string>;

// Runs the dialogue on the program's own channels, pointed at a fake for the
// test's length.
class DialogueTest : public ::testing::Test {
 protected:
  test_support::FakePlatform system;

  void SetUp() override {
    // As the program starts: a failure must end in the report, never in the
    // system's crash handling.
    platform::PrepareProcess();
    savedInput_ = StandardInput;
    savedOutput_ = StandardOutput;
    StandardInput = ConsoleInput{&system};
    StandardOutput = ConsoleOutput{&system};
    IoErrorCode = 0;
  }

  void TearDown() override {
    StandardInput = savedInput_;
    StandardOutput = savedOutput_;
    IoErrorCode = 0;
  }

  // Runs the dialogue to its end or its failure, then writes out what is
  // left; returns the code of the failure, 0 for a normal end.
  std::int32_t Run() {
    std::int32_t failureCode = 0;
    try {
      RunDialogue();
    } catch (const EInOutError& failure) {
      failureCode = failure.ErrorCode();
    }
    CloseOutput(StandardOutput);
    return failureCode;
  }

 private:
  ConsoleInput savedInput_{nullptr};
  ConsoleOutput savedOutput_{nullptr};
};

constexpr const char* Prompt = "Zadej pocet: ";
constexpr const char* Header = "Zadej pocet: Zadej cisla\r\n";

using dialogue_cases::DialogueCase;

class DialogueRunTest : public DialogueTest,
                        public ::testing::WithParamInterface<DialogueCase> {};

TEST_P(DialogueRunTest, WritesTheListingAndTheMean) {
  const DialogueCase& c = GetParam();
  system.ScriptInput(c.input);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(system.Output(), dialogue_cases::DialogueOutput(c.listing, c.mean));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, DialogueRunTest, ::testing::ValuesIn(dialogue_cases::DialogueCases),
    [](const ::testing::TestParamInfo<DialogueCase>& info) { return info.param.name; });

TEST_F(DialogueTest, CharacterDeviceGetsEachStatementAtItsEnd) {
  system.outputType = platform::FileType::Character;
  system.ScriptInput("3\n4\n8\n16\n\n");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(system.outputWrites, (Blocks{Prompt, "Zadej cisla\r\n", "Vektor\r\n", "4, ", "8, ",
                                         "16, ", "\r\n", "Prumer je:   9.33\r\n"}));
}

TEST_F(DialogueTest, OtherOutputGetsEverythingAtTheEnd) {
  system.ScriptInput("3\n4\n8\n16\n\n");
  RunDialogue();
  EXPECT_TRUE(system.outputWrites.empty());
  CloseOutput(StandardOutput);
  EXPECT_EQ(system.outputWrites.size(), 1u);
}

TEST_F(DialogueTest, FinalWaitTakesExactlyOneLine) {
  system.ScriptInput("1\n5\nignored\n9\n");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ReadInteger(StandardInput), 9);
}

TEST_F(DialogueTest, CountZeroLeavesTheNextLineToTheFinalWait) {
  system.ScriptInput("0\n5\n7\n");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ReadInteger(StandardInput), 7);
}

TEST_F(DialogueTest, BadNumberMidListStopsBeforeTheListing) {
  system.ScriptInput("3\n4\n1.5 x\n16\n\n");
  EXPECT_EQ(Run(), CodeInvalidNumericInput);
  EXPECT_EQ(system.Output(), Header);
  // Only the bad number's line was discarded.
  EXPECT_EQ(ReadInteger(StandardInput), 16);
}

TEST_F(DialogueTest, BadNumberKeepsTheNumbersBeforeIt) {
  system.ScriptInput("4\n1.5 x\n16\n");
  NumberVector numbers;
  EXPECT_THROW(ReadVector(numbers, 3), EInOutError);
  std::vector<std::int32_t> listed;
  numbers.ForEach(3, [&](std::int32_t number) { listed.push_back(number); });
  EXPECT_EQ(listed.front(), 4);
}

TEST_F(DialogueTest, UnreadableCountStopsAfterThePrompt) {
  system.ScriptInput("abc\n3\n");
  EXPECT_EQ(Run(), CodeInvalidNumericInput);
  EXPECT_EQ(system.Output(), Prompt);
  EXPECT_EQ(ReadInteger(StandardInput), 3);
}

// A bad word whose line runs past the input block: skipping the rest of the
// line reads the next block, and the failure of that read replaces the bad
// word's, which the statement's check has not raised yet.
struct FailedSkipCase {
  const char* name;
  // The lines before the bad word's.
  std::string before;
  // What the dialogue wrote before the failed statement.
  std::string output;

  friend void PrintTo(const FailedSkipCase& which, std::ostream* out) { *out << which.name; }
};

class FailedSkipTest : public DialogueTest, public ::testing::WithParamInterface<FailedSkipCase> {};

TEST_P(FailedSkipTest, ReportsTheFailedReadNotTheBadWord) {
  const std::string lineStart = GetParam().before + "abc";
  system.reads.push_back({lineStart + std::string(InputBlockSize - lineStart.size(), ' ')});
  system.reads.push_back({"", platform::ErrorIoDevice});
  EXPECT_EQ(RunReportingFailures(RunUntilNormalEnd, StandardOutput, system), 1);
  EXPECT_EQ(system.readCalls, 2);
  EXPECT_EQ(system.Output(), GetParam().output);
  ASSERT_EQ(system.errorWrites.size(), 2u);
  EXPECT_TRUE(system.errorWrites[0].ends_with(".\r\nI/O error 1117.\r\n")) << system.errorWrites[0];
}

INSTANTIATE_TEST_SUITE_P(
    Statements, FailedSkipTest,
    ::testing::Values(FailedSkipCase{"Count", "", Prompt}, FailedSkipCase{"Number", "1\n", Header}),
    [](const ::testing::TestParamInfo<FailedSkipCase>& info) { return info.param.name; });

TEST_F(DialogueTest, FailedReadOfTheCountIsRaised) {
  system.reads.push_back({"", platform::ErrorInvalidHandle});
  EXPECT_EQ(Run(), platform::ErrorInvalidHandle);
  EXPECT_EQ(system.Output(), Prompt);
}

TEST_F(DialogueTest, MissingOutputFailsTheFirstStatement) {
  system.outputHandleValid = false;
  system.ScriptInput("1\n1\n\n");
  EXPECT_EQ(Run(), CodeOutputNotOpen);
  EXPECT_EQ(system.readCalls, 0);
}

TEST_F(DialogueTest, FailedPromptFlushOnCharacterDevice) {
  system.outputType = platform::FileType::Character;
  system.writeErrors = {platform::ErrorDiskFull};
  system.ScriptInput("1\n1\n\n");
  EXPECT_EQ(Run(), platform::ErrorDiskFull);
  EXPECT_EQ(system.readCalls, 0);
  EXPECT_TRUE(system.outputWrites.empty());
}

TEST_F(DialogueTest, CountAboveCapacityListsEveryNumberRead) {
  constexpr std::int32_t count = 16500;
  std::string input = std::to_string(count) + "\n";
  std::string listing;
  for (std::int32_t i = 1; i <= count; ++i) {
    input += std::to_string(i) + "\n";
    listing += std::to_string(i) + ", ";
  }
  system.ScriptInput(input + "\n");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(system.Output(),
            std::string(Header) + "Vektor\r\n" + listing + "\r\nPrumer je: 8250.50\r\n");
}

TEST_F(DialogueTest, CountAboveCapacityOnShortInputListsZeros) {
  system.ScriptInput("150\n7\n");
  EXPECT_EQ(Run(), 0);
  std::string listing = "7, ";
  for (int i = 1; i < 150; ++i) listing += "0, ";
  EXPECT_EQ(system.Output(),
            std::string(Header) + "Vektor\r\n" + listing + "\r\nPrumer je:   0.05\r\n");
}

TEST_F(DialogueTest, HugeCountOnEmptyInputEndsAtTheFailingWrite) {
  system.ScriptInput("2000000000\n");
  system.writeErrors = {0, 0, platform::ErrorDiskFull};
  EXPECT_EQ(Run(), platform::ErrorDiskFull);
  // The count's line, then the end of the input, which no number reads again.
  EXPECT_EQ(system.bytesDelivered, (std::vector<std::uint32_t>{11, 0}));
  EXPECT_EQ(system.outputWriteCalls, 3);
  EXPECT_EQ(system.Output().size(), 2 * OutputBufferSize);
}

// What reading the numbers leaves in the store: the numbers given (the end of
// the input may read as one more), in memory that follows them. A count that
// claims more than come costs at most one chunk.
struct StoreCase {
  const char* name;
  std::int32_t count;
  std::int32_t given;
  std::size_t reservedBeyondSlots;
};

void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }

class ReadVectorTest : public DialogueTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(ReadVectorTest, StoresOnlyTheNumbersGiven) {
  const StoreCase& c = GetParam();
  std::string input;
  for (std::int32_t i = 0; i < c.given; ++i) input += "1\n";
  system.ScriptInput(input);
  NumberVector numbers;
  ReadVector(numbers, c.count);
  EXPECT_GE(numbers.StoredCount(c.count), c.given);
  EXPECT_LE(numbers.StoredCount(c.count), c.given + 1);
  EXPECT_EQ(numbers.ReservedBeyondSlots(), c.reservedBeyondSlots);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, ReadVectorTest,
    ::testing::Values(StoreCase{"ShortInputWithinTheSlots", 150, 1, 0},
                      StoreCase{"BeyondTheSlotsInOneChunk", 16500, 16500, 16400},
                      StoreCase{"HugeCountOnEmptyInput", 2000000000, 0, 0},
                      StoreCase{"HugeCountOnShortInput", 2000000000, 150,
                                NumberVector::LargeChunkSize}),
    [](const ::testing::TestParamInfo<StoreCase>& info) { return info.param.name; });

// The listing and the mean run on across a chunk of a large page's worth.
TEST_F(DialogueTest, MeanAcrossChunks) {
  constexpr std::size_t Beyond = NumberVector::LargeChunkSize + 5;
  const auto count = static_cast<std::int32_t>(VectorCapacity + Beyond);
  std::string input = std::to_string(count) + "\n";
  for (std::int32_t i = 0; i < count; ++i) input += "7\n";
  system.ScriptInput(input);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(system.Output().ends_with("Prumer je:   7.00\r\n"));
}

// The second block fills up on a number's digits, so the ", " after them is
// buffered after the lost block: the report step must not write it.
TEST_F(DialogueTest, BlockLostMidListingEndsTheOutput) {
  std::string input = "40\n";
  for (int i = 0; i < 40; ++i) input += "12345\n";
  system.ScriptInput(input + "\n");
  system.writeErrors = {0, platform::ErrorDiskFull};
  EXPECT_EQ(RunReportingFailures(RunUntilNormalEnd, StandardOutput, system), 1);
  EXPECT_EQ(system.outputWriteCalls, 2);
  std::string listing;
  for (int i = 0; i < 40; ++i) listing += "12345, ";
  EXPECT_EQ(system.Output(), (std::string(Header) + "Vektor\r\n" + listing).substr(0, 128));
  ASSERT_EQ(system.errorWrites.size(), 2u);
  EXPECT_TRUE(system.errorWrites[0].ends_with(".\r\nI/O error 112.\r\n"));
}

TEST_F(DialogueTest, UnreadableCountIsReportedAfterThePrompt) {
  system.ScriptInput("abc\n");
  EXPECT_EQ(RunReportingFailures(RunUntilNormalEnd, StandardOutput, system), 1);
  ASSERT_EQ(system.writeLog.size(), 3u);
  EXPECT_EQ(system.writeLog[0].second, Prompt);
  const std::string& report = system.writeLog[1].second;
  const std::string head =
      "Exception EInOutError in module " + std::string(test_support::TestProgramName) + " at ";
  const std::string tail = ".\r\nInvalid numeric input.\r\n";
  EXPECT_TRUE(report.starts_with(head) && report.ends_with(tail)) << report;
  EXPECT_EQ(report.size(), head.size() + 8 + tail.size());
  EXPECT_EQ(system.writeLog[2].second, "\r\n");
}

}  // namespace
}  // namespace prumer
