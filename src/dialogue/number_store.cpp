/*
 * Keeps numbers in arrival order, first in fixed slots, then in blocks taken from the platform as
 * they are needed. Storing has a fast path that advances a pointer through the current block and a
 * slow one that fills slots or adds a block. Reading walks the same runs in order until an empty
 * one. Every store between two clears must be given the same count, since block sizes and run
 * offsets derive from it.
 */
#include "dialogue/number_store.h"

#include <algorithm>
#include <numeric>

#include "console/failure.h"

namespace prumer {

// Out of line, so that a failure is located at the caller of the constructor.
[[gnu::noinline]] PRUMER_TAKES_SITE_MARK StoreChunk::StoreChunk(
    PRUMER_MARKED_PARAMETERS(std::size_t size))
    : numbers_(static_cast<std::int32_t*>(
          platform::AllocateStoreBlock(size * sizeof(std::int32_t)))),
      size_(size) {
  if (numbers_ == nullptr) RaiseOutOfMemory(PRUMER_CALL_SITE());
}

StoreChunk::~StoreChunk() {
  // A chunk that was moved from holds null, so each block is released once.
  if (numbers_ != nullptr) platform::ReleaseStoreBlock(numbers_, size_ * sizeof(std::int32_t));
}

void NumberVector::Clear() {
  chunks_.clear();
  stored_ = 0;
  next_ = nullptr;
  // Equal null pointers send the next number to the slow path, and so back to slot 0.
  chunkEnd_ = nullptr;
}

// Out of line, off the path of a number that goes into the current chunk:
// it runs for the slots' numbers and once for each chunk.
[[gnu::noinline]] void NumberVector::StoreInSlotOrNewChunk(std::int32_t count,
                                                           std::int32_t value) {
  if (stored_ < VectorCapacity) {
    slots_[static_cast<std::size_t>(stored_++)] = value;
    return;
  }
  // Needs count above stored_. With count 250 and 100 stored, 150 are claimed, and the chunk gets
  // that many or LargeChunkSize if smaller.
  const auto claimed = static_cast<std::size_t>(count - stored_);
  const std::span<std::int32_t> chunk =
      chunks_.emplace_back(PRUMER_MARKED_ARGUMENTS(std::min(claimed, LargeChunkSize))).numbers();
  chunk[0] = value;
  next_ = chunk.data() + 1;
  chunkEnd_ = chunk.data() + chunk.size();
  ++stored_;
}

void NumberVector::Store(std::int32_t count, std::int32_t value) {
  if (next_ == chunkEnd_) {
    StoreInSlotOrNewChunk(count, value);
    return;
  }
  *next_++ = value;
  ++stored_;
}

std::int64_t NumberVector::StoredCount(std::int32_t count) const {
  // A negative count gives 0.
  return std::clamp<std::int64_t>(stored_, 0, std::max<std::int32_t>(count, 0));
}

std::size_t NumberVector::ReservedBeyondSlots() const {
  return std::accumulate(chunks_.begin(), chunks_.end(), std::size_t{0},
                         [](std::size_t room, const StoreChunk& chunk) {
                           return room + chunk.numbers().size();
                         });
}

std::span<const std::int32_t> NumberVector::StoredRun(std::int32_t count, std::size_t run) const {
  const std::int64_t stored = StoredCount(count);
  if (run == 0) {
    return std::span<const std::int32_t>(slots_).first(
        static_cast<std::size_t>(std::min<std::int64_t>(stored, VectorCapacity)));
  }
  // Every chunk but the last is full.
  const std::int64_t first =
      VectorCapacity + static_cast<std::int64_t>((run - 1) * LargeChunkSize);
  // Run 1 starts at number 100, so 100 stored numbers end the walk here.
  if (run > chunks_.size() || first >= stored) return {};
  const std::span<const std::int32_t> chunk = chunks_[run - 1].numbers();
  return chunk.first(static_cast<std::size_t>(
      std::min<std::int64_t>(stored - first, static_cast<std::int64_t>(chunk.size()))));
}

std::int64_t NumberVector::Sum(std::int32_t count) const {
  // The numbers never stored add nothing.
  std::int64_t sum = 0;
  for (std::size_t run = 0;; ++run) {
    const std::span<const std::int32_t> stored = StoredRun(count, run);
    if (stored.empty()) return sum;
    // The 64-bit start value keeps the additions from overflowing 32 bits.
    sum = std::accumulate(stored.begin(), stored.end(), sum);
  }
}

}  // namespace prumer
