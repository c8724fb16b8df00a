// The run with 3,000,000 numbers under every address-space limit from the
// smallest at which the idle program starts up to the one at which the run
// completes: in 4 KiB steps through the first 2 MiB, where the start-up's own
// allocations lie, then in 1 MiB steps. Each run either completes with the
// undisturbed run's output or ends with the program's own out-of-memory
// report; never a crash, nor a report that itself ran out of memory.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/report_form.h"
#include "faults/fault_run.h"

namespace faults {
namespace {

constexpr long KiB = 1024;
constexpr long MiB = 1024 * KiB;
constexpr long FineStep = 4 * KiB;
constexpr long FineSpan = 2 * MiB;
// Far above what the run needs: reaching it means the sweep never ended.
constexpr long HighestLimit = 256 * MiB;

// A run cut short by memory: the report of it, exit status 1, and the output
// so far, all of it as the undisturbed run wrote it.
void ExpectOutOfMemoryReport(const Outcome& outcome, const Outcome& undisturbed) {
  EXPECT_EQ(outcome.ending, e2e::ExitedWith(1));
  EXPECT_TRUE(e2e::IsReport(outcome.error, "Out of memory", "EOutOfMemory"));
  EXPECT_TRUE(undisturbed.output.starts_with(outcome.output))
      << "output is no prefix of the undisturbed run's";
}

Outcome RunUnderLimit(const e2e::TemporaryFile& input, long limit) {
  return RunOn(input, OutputKind::File, Through({"prlimit", "--as=" + std::to_string(limit)}));
}

TEST(MemoryLimit, EveryLimitEndsInTheFullRunOrTheOutOfMemoryReport) {
  PRUMER_SKIP_WHEN_SANITIZED();
  constexpr int Count = 3'000'000;
  std::string numbers = std::to_string(Count) + "\n";
  for (int i = 0; i < Count; ++i) numbers += std::to_string(i % 2001 * 7 % 2001 - 1000) + "\n";
  const e2e::TemporaryFile input(numbers + "\n");
  numbers = {};
  const Outcome undisturbed = RunOn(input, OutputKind::File, e2e::ProgramCommand());
  ASSERT_EQ(undisturbed.ending, e2e::ExitedWith(0)) << undisturbed.error;

  // The start-up threshold: the first whole MiB at which the idle program
  // completes, then back through the MiB below it in fine steps.
  const e2e::TemporaryFile idleInput;
  const std::string idleOutput = "Zadej pocet: Zadej cisla\r\nVektor\r\n\r\nPrumer je:   0.00\r\n";
  const auto starts = [&](long limit) {
    return RunUnderLimit(idleInput, limit).output == idleOutput;
  };
  long start = MiB;
  while (start <= HighestLimit && !starts(start)) start += MiB;
  ASSERT_LE(start, HighestLimit) << "the idle program never started";
  while (start - FineStep > 0 && starts(start - FineStep)) start -= FineStep;

  int runs = 0, outOfMemory = 0;
  long limit = start;
  bool complete = false;
  for (; limit <= HighestLimit; limit += limit - start < FineSpan ? FineStep : MiB) {
    SCOPED_TRACE(std::to_string(limit / KiB) + " KiB");
    const Outcome outcome = RunUnderLimit(input, limit);
    ++runs;
    if (outcome.ending == e2e::ExitedWith(0)) {
      EXPECT_TRUE(outcome.output == undisturbed.output) << "a complete run with other output";
      EXPECT_EQ(outcome.error, "");
      complete = true;
      break;
    }
    ++outOfMemory;
    ExpectOutOfMemoryReport(outcome, undisturbed);
  }
  EXPECT_TRUE(complete) << "no limit let the run complete";
  std::cout << "[ sweep    ] the idle program starts from " << start / KiB << " KiB; limits "
            << start / KiB << " to " << limit / KiB << " KiB (4 KiB steps through the first "
            << FineSpan / MiB << " MiB, then 1 MiB): " << runs << " runs, " << outOfMemory
            << " out-of-memory reports, " << (complete ? 1 : 0)
            << " complete; 1 run without a limit\n";
}

// Runs `input` with the allocator failing every allocation after the first
// `allowed` (none failing when negative); `count`, when given, receives the
// count of allocations asked for.
Outcome RunWithAllocations(const e2e::TemporaryFile& input, long allowed,
                           const std::string& count = "") {
  std::vector<std::string> prefix = {"env", std::string("LD_PRELOAD=") + PRUMER_ALLOCATION_FAILER};
  if (allowed >= 0) prefix.push_back("PRUMER_ALLOCATIONS=" + std::to_string(allowed));
  if (!count.empty()) prefix.push_back("PRUMER_ALLOCATION_COUNT=" + count);
  return RunOn(input, OutputKind::File, Through(prefix));
}

struct AllocationCase {
  const char* name;
  std::string input;

  friend void PrintTo(const AllocationCase& which, std::ostream* out) { *out << which.name; }
};

class AllocationsRunOut : public ::testing::TestWithParam<AllocationCase> {};

// Memory gone for good from any allocation on: the report of it must need
// none, and no failure may need memory to be thrown.
TEST_P(AllocationsRunOut, EveryCutEndsInTheUndisturbedRunOrTheOutOfMemoryReport) {
  PRUMER_SKIP_WHEN_SANITIZED();
  const e2e::TemporaryFile input(GetParam().input), count;
  const Outcome undisturbed = RunWithAllocations(input, -1, count.Path());
  long asked = -1;
  std::ifstream(count.Path()) >> asked;
  ASSERT_GE(asked, 0) << "no count of allocations";

  int reports = 0;
  for (long allowed = 0; allowed <= asked; ++allowed) {
    SCOPED_TRACE(std::to_string(allowed) + " allocations of " + std::to_string(asked));
    const Outcome outcome = RunWithAllocations(input, allowed);
    if (outcome.ending == undisturbed.ending && outcome.output == undisturbed.output &&
        outcome.error == undisturbed.error)
      continue;
    ++reports;
    ExpectOutOfMemoryReport(outcome, undisturbed);
  }
  std::cout << "[ sweep    ] " << GetParam().name << ": " << asked + 1
            << " runs, allocations cut after 0 to " << asked << ", " << reports
            << " out-of-memory reports\n";
}

std::string ManyNumbers(int count) {
  std::string input = std::to_string(count) + "\n";
  for (int i = 0; i < count; ++i) input += std::to_string(i * 7919 % 20001 - 10000) + "\n";
  return input + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Runs, AllocationsRunOut,
    ::testing::Values(AllocationCase{"Idle", ""},
                      AllocationCase{"BadNumber", "3\n1\nabc\n"},
                      AllocationCase{"BeyondStaticSlots", ManyNumbers(5000)},
                      AllocationCase{"Complete", "2\n1\n2\n\n"}),
    [](const ::testing::TestParamInfo<AllocationCase>& info) { return info.param.name; });

}  // namespace
}  // namespace faults
