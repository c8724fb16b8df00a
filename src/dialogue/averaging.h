// The averaging dialogue: asks for a count, reads that many numbers, lists
// them and prints their mean.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace prumer {

inline constexpr std::int32_t VectorCapacity = 100;

// The store of the numbers read. The first VectorCapacity slots are static;
// a larger count is met with chunks allocated as numbers are actually read,
// so memory follows the input, never the count claimed. Slots past `stored`
// hold zeros and take no memory.
struct NumberVector {
  static constexpr std::size_t ChunkSize = 16384;

  std::array<std::int32_t, VectorCapacity> slots{};
  std::vector<std::unique_ptr<std::int32_t[]>> chunks;
  std::int64_t stored = 0;
};

extern NumberVector Numbers;
extern double Mean;

void ReadVector(NumberVector& numbers, std::int32_t count);
void PrintVector(const NumberVector& numbers, std::int32_t count);
double VectorMean(const NumberVector& numbers, std::int32_t count);

// sum / count (count above 0) rounded once to the nearest double, ties to
// even; +0 for a zero sum.
double ExactQuotient(std::int64_t sum, std::int32_t count);

// The whole dialogue, from the count prompt to the final wait.
void RunDialogue();

// The dialogue, then the normal end: what is still buffered goes out last,
// and a failure to write it is raised like any other, so lost output never
// ends a run as a success.
void RunUntilNormalEnd();

}  // namespace prumer
