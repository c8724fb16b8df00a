// The averaging dialogue: asks for a count, reads that many numbers, lists
// them and prints their mean.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace prumer {

inline constexpr std::int32_t VectorCapacity = 100;

// A block of the store beyond its slots, given back to the system when done.
class StoreChunk {
 public:
  // `size` zeros; EOutOfMemory is raised when the system has no memory for them.
  explicit StoreChunk(std::size_t size);
  StoreChunk(StoreChunk&& other) noexcept
      : numbers_(std::exchange(other.numbers_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  StoreChunk& operator=(StoreChunk&&) = delete;
  ~StoreChunk();

  std::span<std::int32_t> numbers() const { return {numbers_, size_}; }

 private:
  std::int32_t* numbers_;
  std::size_t size_;
};

// The store of the numbers read. The first VectorCapacity slots are static;
// a larger count is met with chunks allocated as numbers are actually read,
// each for the numbers the count still claims, up to a large page's worth. So
// memory follows the input, and runs ahead of it by less than a chunk when the
// count claims more numbers than come. Slots past `stored` hold zeros and take
// no memory.
struct NumberVector {
  static constexpr std::size_t LargeChunkSize = platform::LargePageSize / sizeof(std::int32_t);

  std::array<std::int32_t, VectorCapacity> slots{};
  std::vector<StoreChunk> chunks;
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
