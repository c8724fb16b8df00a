// The run with 3,000,000 numbers under every address-space limit, in 1 MiB
// steps, from the smallest at which the idle program starts up to the one at
// which the run completes. Each run either completes with the undisturbed
// run's output or ends with the program's own out-of-memory report; never a
// crash, nor a report that itself ran out of memory.
#include <iostream>
#include <string>

#include <gtest/gtest.h>

#include "e2e/report_form.h"
#include "faults/fault_run.h"

namespace faults {
namespace {

constexpr long MiB = 1024 * 1024;
// Far above what the run needs: reaching it means the sweep never ended.
constexpr long HighestLimitMib = 256;
// A complete run takes a few seconds on a busy machine.
constexpr auto RunTimeout = std::chrono::seconds(60);

Outcome RunUnderLimit(const e2e::TemporaryFile& input, long limitMib) {
  return RunOn(input, OutputKind::File,
               Through({"prlimit", "--as=" + std::to_string(limitMib * MiB)}), RunTimeout);
}

TEST(MemoryLimit, EveryLimitEndsInTheFullRunOrTheOutOfMemoryReport) {
  PRUMER_SKIP_WHEN_SANITIZED();
  constexpr int Count = 3'000'000;
  std::string numbers = std::to_string(Count) + "\n";
  for (int i = 0; i < Count; ++i) numbers += std::to_string(i % 2001 * 7 % 2001 - 1000) + "\n";
  const e2e::TemporaryFile input(numbers + "\n");
  numbers = {};
  const Outcome undisturbed = RunOn(input, OutputKind::File, e2e::ProgramCommand(), RunTimeout);
  ASSERT_EQ(undisturbed.ending, e2e::ExitedWith(0)) << undisturbed.error;

  const e2e::TemporaryFile idleInput;
  const std::string idleOutput = "Zadej pocet: Zadej cisla\r\nVektor\r\n\r\nPrumer je:   0.00\r\n";
  long start = 1;
  while (start <= HighestLimitMib && RunUnderLimit(idleInput, start).output != idleOutput) ++start;
  ASSERT_LE(start, HighestLimitMib) << "the idle program never started";

  int outOfMemory = 0;
  long limit = start;
  for (; limit <= HighestLimitMib; ++limit) {
    SCOPED_TRACE(std::to_string(limit) + " MiB");
    const Outcome outcome = RunUnderLimit(input, limit);
    if (outcome.ending == e2e::ExitedWith(0)) {
      EXPECT_TRUE(outcome.output == undisturbed.output) << "a complete run with other output";
      EXPECT_EQ(outcome.error, "");
      break;
    }
    ++outOfMemory;
    EXPECT_EQ(outcome.ending, e2e::ExitedWith(1));
    EXPECT_TRUE(e2e::IsReport(outcome.error, "Out of memory", "EOutOfMemory"));
    EXPECT_TRUE(undisturbed.output.starts_with(outcome.output))
        << "output is no prefix of the undisturbed run's";
  }
  EXPECT_LE(limit, HighestLimitMib) << "no limit let the run complete";
  std::cout << "[ sweep    ] the idle program starts from " << start << " MiB (" << start
            << " runs to find it); limits " << start << " to " << limit << " MiB: "
            << limit - start + 1 << " runs, " << outOfMemory << " out-of-memory reports, "
            << (limit <= HighestLimitMib ? 1 : 0) << " complete; 1 run without a limit\n";
}

}  // namespace
}  // namespace faults
