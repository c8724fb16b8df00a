/*
 * Times the integer, listed-number and fixed-point writers against an output that only counts
 * bytes, so the figures cover formatting and buffering without real writes. Each benchmark makes
 * its own platform and channel, which opens on the first write, and cycles through a small table
 * of values. The byte total is handed to DoNotOptimize after the loop.
 */
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "bench_platform.h"
#include "console/code_page.h"
#include "console/console_output.h"

namespace prumer::bench {
namespace {

constexpr std::array<std::int32_t, 8> Values = {
    7, -42, 1892324354, -2147483648, 65536, 0, -918273645, 2147483647};

void BM_WriteInteger(benchmark::State& state) {
  EndlessPlatform system;
  ConsoleOutput output{&system};
  std::size_t next = 0;
  for (auto _ : state) {
    WriteInteger(output, Values[next]);
    next = (next + 1) % Values.size();
  }
  benchmark::DoNotOptimize(system.bytesWritten);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteInteger);

// One listed number as the dialogue writes it to a file.
void BM_WriteListedNumber(benchmark::State& state) {
  RecordAnsiCodePage();
  EndlessPlatform system;
  ConsoleOutput output{&system};
  std::size_t next = 0;
  for (auto _ : state) {
    WriteInteger(output, Values[next]);
    // Two ASCII units on an output already opened by WriteInteger: WriteText narrows them in
    // place, without a code page conversion.
    WriteText(output, u", ");
    FlushOutput(output);
    next = (next + 1) % Values.size();
  }
  benchmark::DoNotOptimize(system.bytesWritten);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteListedNumber);

constexpr std::array<double, 6> Means = {28.0 / 3, -0.001, 2147483647.0, 0.075, -644028.923623, 0.0};

void BM_WriteFixed(benchmark::State& state) {
  EndlessPlatform system;
  ConsoleOutput output{&system};
  std::size_t next = 0;
  for (auto _ : state) {
    // Width 6 with 2 decimals: 28.0 / 3 becomes 9.33 with two blanks before it.
    WriteFixed(output, Means[next], 6, 2);
    next = (next + 1) % Means.size();
  }
  benchmark::DoNotOptimize(system.bytesWritten);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteFixed);

}  // namespace
}  // namespace prumer::bench
