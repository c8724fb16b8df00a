#include "dialogue/number_store.h"

#include <algorithm>
#include <numeric>

#include "console/failure.h"

namespace prumer {

// Out of line, so that a failure is located at the caller of the constructor.
[[gnu::noinline]] StoreChunk::StoreChunk(std::size_t size)
    : numbers_(static_cast<std::int32_t*>(
          platform::AllocateStoreBlock(size * sizeof(std::int32_t)))),
      size_(size) {
  if (numbers_ == nullptr) RaiseOutOfMemory(PRUMER_CALL_SITE());
}

StoreChunk::~StoreChunk() {
  if (numbers_ != nullptr) platform::ReleaseStoreBlock(numbers_, size_ * sizeof(std::int32_t));
}

namespace {

// Makes room for the numbers from `stored` on: the slots, or a new chunk when
// the slots or the last chunk are full.
[[gnu::noinline]] void StartRun(NumberVector& numbers, std::int32_t count) {
  std::span<std::int32_t> run;
  if (numbers.stored < VectorCapacity) {
    run = std::span(numbers.slots).subspan(static_cast<std::size_t>(numbers.stored));
  } else {
    const auto claimed = static_cast<std::size_t>(count - numbers.stored);
    run = numbers.chunks.emplace_back(std::min(claimed, NumberVector::LargeChunkSize)).numbers();
  }
  numbers.next = run.data();
  numbers.runEnd = run.data() + run.size();
}

}  // namespace

void StoreNumber(NumberVector& numbers, std::int32_t count, std::int32_t value) {
  if (numbers.next == numbers.runEnd) StartRun(numbers, count);
  *numbers.next++ = value;
  ++numbers.stored;
}

std::int64_t StoredCount(const NumberVector& numbers, std::int32_t count) {
  return std::clamp<std::int64_t>(numbers.stored, 0, std::max<std::int32_t>(count, 0));
}

std::span<const std::int32_t> StoredRun(const NumberVector& numbers, std::int32_t count,
                                        std::size_t run) {
  const std::int64_t stored = StoredCount(numbers, count);
  if (run == 0) {
    return std::span<const std::int32_t>(numbers.slots)
        .first(static_cast<std::size_t>(std::min<std::int64_t>(stored, VectorCapacity)));
  }
  // Every chunk but the last is full.
  const std::int64_t first =
      VectorCapacity + static_cast<std::int64_t>((run - 1) * NumberVector::LargeChunkSize);
  if (run > numbers.chunks.size() || first >= stored) return {};
  const std::span<const std::int32_t> chunk = numbers.chunks[run - 1].numbers();
  return chunk.first(static_cast<std::size_t>(
      std::min<std::int64_t>(stored - first, static_cast<std::int64_t>(chunk.size()))));
}

std::int64_t SumOfNumbers(const NumberVector& numbers, std::int32_t count) {
  // The numbers never stored add nothing.
  std::int64_t sum = 0;
  for (std::size_t run = 0;; ++run) {
    const std::span<const std::int32_t> stored = StoredRun(numbers, count, run);
    if (stored.empty()) return sum;
    sum = std::accumulate(stored.begin(), stored.end(), sum);
  }
}

}  // namespace prumer
