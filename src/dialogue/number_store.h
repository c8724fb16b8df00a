// The store of the numbers read: VectorCapacity static slots, and beyond them
// chunks allocated as numbers are actually read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "console/failure.h"
#include "platform/platform.h"

namespace prumer {

inline constexpr std::int32_t VectorCapacity = 100;

// A block of the store beyond its slots, given back to the system when done.
class StoreChunk {
 public:
  // `size` zeros; EOutOfMemory is raised when the system has no memory for
  // them, located at the call of the constructor.
  explicit StoreChunk(PRUMER_MARKED_PARAMETERS(std::size_t size));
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
// numbers than come.
//
// Each operation takes the count of numbers the store is to hold, the count
// the dialogue was given. A store is emptied where it is, never copied.
class NumberVector {
 public:
  static constexpr std::size_t LargeChunkSize = platform::LargePageSize / sizeof(std::int32_t);

  NumberVector() = default;
  NumberVector(const NumberVector&) = delete;
  NumberVector& operator=(const NumberVector&) = delete;

  // Forgets every number stored and gives the chunks back.
  void Clear();

  // Stores the next of the `count` numbers.
  void Store(std::int32_t count, std::int32_t value);

  // How many of the first `count` numbers were stored.
  std::int64_t StoredCount(std::int32_t count) const;

  // The room the chunks hold, in numbers: what the store takes beyond its slots.
  std::size_t ReservedBeyondSlots() const;

  // Calls visit with each of the first `count` numbers, in the order they were
  // stored, and with 0 for each one never stored.
  template <typename Visit>
  void ForEach(std::int32_t count, Visit visit) const {
    for (std::size_t run = 0;; ++run) {
      const std::span<const std::int32_t> stored = StoredRun(count, run);
      if (stored.empty()) break;
      for (const std::int32_t number : stored) visit(number);
    }
    for (std::int64_t i = StoredCount(count); i < count; ++i) visit(0);
  }

  // The exact sum of the first `count` numbers, those never stored being 0.
  std::int64_t Sum(std::int32_t count) const;

 private:
  // The stored numbers among the first `count`, run by run in the order they
  // were stored: the slots, then each chunk; empty past the last run.
  std::span<const std::int32_t> StoredRun(std::int32_t count, std::size_t run) const;

  void StoreInSlotOrNewChunk(std::int32_t count, std::int32_t value);

  std::array<std::int32_t, VectorCapacity> slots_{};
  std::vector<StoreChunk> chunks_;
  std::int64_t stored_ = 0;
  // Where the next number goes in the last chunk, and the chunk's end; both
  // null while the slots are filled.
  std::int32_t* next_ = nullptr;
  std::int32_t* chunkEnd_ = nullptr;
};

}  // namespace prumer
