#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>

#include "bench_platform.h"
#include "console/code_page.h"
#include "console/console_input.h"
#include "console/io_check.h"
#include "number/parse_integer.h"

namespace prumer::bench {
namespace {

// Words of the kinds the program meets: short and long, signed, hexadecimal.
constexpr std::array<std::u16string_view, 8> Words = {
    u"7", u"-42", u"1892324354", u"-2147483648", u"+65536", u"$FFFFFFFF", u"0x1F", u"-918273645"};

void BM_ParseInteger(benchmark::State& state) {
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ParseInteger(Words[next]));
    next = (next + 1) % Words.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseInteger);

// One number's statement as the dialogue reads it: the number, then the rest
// of its line, through 128-byte blocks.
void BM_ReadIntegerLine(benchmark::State& state) {
  RecordAnsiCodePage();
  EndlessPlatform system(
      "1892324354\n-5090874\n7\n-2147483648\n  42  \n$7FFF\n123456789\n-1\n");
  ConsoleInput input{&system};
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReadInteger(input));
    SkipLine(input);
  }
  IoErrorCode = 0;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadIntegerLine);

}  // namespace
}  // namespace prumer::bench
