#include "dialogue/averaging.h"

#include <string_view>

#include "console/console_input.h"
#include "console/console_output.h"
#include "console/io_check.h"
#include "number/exact_quotient.h"

namespace prumer {

namespace {

NumberVector Numbers;
double Mean = 0.0;

// Its length counted once, not for every number listed.
constexpr std::u16string_view ListSeparator = u", ";

// One listed number is a statement of its own, with its own check.
void ListNumber(std::int32_t number) {
  WriteInteger(StandardOutput, number);
  WriteText(StandardOutput, ListSeparator);
  FlushOutput(StandardOutput);
  CheckIo();  // statement: listed number
}

}  // namespace

void ReadVector(NumberVector& numbers, std::int32_t count) {
  numbers.Clear();
  WriteText(StandardOutput, u"Zadej cisla");
  WriteLineEnd(StandardOutput);
  CheckIo();  // statement: numbers header
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t number;
    // Once the input has ended every number reads as 0, as the store gives
    // each number never stored: there is nothing more to read or store.
    if (!ReadIntegerUnlessEnded(StandardInput, number)) break;
    numbers.Store(count, number);
    SkipLine(StandardInput);
    CheckIo();  // statement: number
  }
}

// Flattened: the listing's statement, run for every number, is compiled with
// the channel's operations inlined into it, as link-time optimisation alone
// would not.
[[gnu::flatten]] void PrintVector(const NumberVector& numbers, std::int32_t count) {
  WriteText(StandardOutput, u"Vektor");
  WriteLineEnd(StandardOutput);
  CheckIo();  // statement: listing header
  numbers.ForEach(count, ListNumber);
  WriteLineEnd(StandardOutput);
  CheckIo();  // statement: listing end
}

double VectorMean(const NumberVector& numbers, std::int32_t count) {
  if (count <= 0) return 0.0;
  return ExactQuotient(numbers.Sum(count), count);
}

void RunDialogue() {
  WriteText(StandardOutput, u"Zadej pocet: ");
  FlushOutput(StandardOutput);
  CheckIo();  // statement: count prompt

  const std::int32_t count = ReadInteger(StandardInput);
  SkipLine(StandardInput);
  CheckIo();  // statement: count

  ReadVector(Numbers, count);
  PrintVector(Numbers, count);
  Mean = VectorMean(Numbers, count);

  WriteText(StandardOutput, u"Prumer je: ");
  WriteFixed(StandardOutput, Mean, 6, 2);
  WriteLineEnd(StandardOutput);
  CheckIo();  // statement: result line

  SkipLine(StandardInput);
  CheckIo();  // statement: final wait
}

void RunUntilNormalEnd() {
  RunDialogue();
  CloseOutput(StandardOutput);
  CheckIo();  // statement: normal end
}

}  // namespace prumer
