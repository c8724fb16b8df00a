// The store of the numbers read: VectorCapacity static slots, and beyond them
// chunks allocated as numbers are actually read.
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

// A larger count than the slots hold is met with chunks, each for the numbers
// the count still claims, up to a large page's worth. So memory follows the
// input, and runs ahead of it by less than a chunk when the count claims more
// numbers than come. Its fields belong to number_store.cpp alone.
struct NumberVector {
  static constexpr std::size_t LargeChunkSize = platform::LargePageSize / sizeof(std::int32_t);

  std::array<std::int32_t, VectorCapacity> slots{};
  std::vector<StoreChunk> chunks;
  std::int64_t stored = 0;
  // Where the next number goes, and the end of the slots or chunk it is in.
  std::int32_t* next = nullptr;
  std::int32_t* runEnd = nullptr;
};

// Stores the next of the `count` numbers the store is to hold.
void StoreNumber(NumberVector& numbers, std::int32_t count, std::int32_t value);

// The stored numbers among the first `count`, run by run in the order they
// were stored: the slots, then each chunk; empty past the last run.
std::span<const std::int32_t> StoredRun(const NumberVector& numbers, std::int32_t count,
                                        std::size_t run);

// How many of the first `count` numbers were stored.
std::int64_t StoredCount(const NumberVector& numbers, std::int32_t count);

// Calls visit with each of the first `count` numbers, in the order they were
// stored, and with 0 for each one never stored.
template <typename Visit>
void ForEachNumber(const NumberVector& numbers, std::int32_t count, Visit visit) {
  for (std::size_t run = 0;; ++run) {
    const std::span<const std::int32_t> stored = StoredRun(numbers, count, run);
    if (stored.empty()) break;
    for (const std::int32_t number : stored) visit(number);
  }
  for (std::int64_t i = StoredCount(numbers, count); i < count; ++i) visit(0);
}

// The exact sum of the first `count` numbers, those never stored being 0.
std::int64_t SumOfNumbers(const NumberVector& numbers, std::int32_t count);

}  // namespace prumer
