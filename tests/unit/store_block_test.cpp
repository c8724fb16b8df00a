#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/platform.h"

namespace prumer::platform {
namespace {

class StoreBlockTest : public ::testing::TestWithParam<std::size_t> {};

// Every block comes zero-filled and takes writes to its last byte; a block of
// whole large pages starts on a large-page boundary, without which no large
// page could back it (WebAssembly has no large pages).
TEST_P(StoreBlockTest, GivesZerosToWriteOver) {
  const std::size_t size = GetParam();
  auto* const block = static_cast<std::uint8_t*>(AllocateStoreBlock(size));
  ASSERT_NE(block, nullptr);
  std::size_t nonZero = 0;
  for (std::size_t i = 0; i < size; ++i) nonZero += block[i] != 0 ? 1 : 0;
  EXPECT_EQ(nonZero, 0u);
  std::memset(block, 0xA5, size);
  EXPECT_EQ(block[size - 1], 0xA5);
#if !defined(_WIN32) && !defined(__wasm__)
  if (size % LargePageSize == 0) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % LargePageSize, 0u);
  }
#endif
  ReleaseStoreBlock(block, size);
}

INSTANTIATE_TEST_SUITE_P(Sizes, StoreBlockTest,
                         ::testing::Values(std::size_t{4}, std::size_t{4 * 16384},
                                           LargePageSize, 2 * LargePageSize));

TEST(StoreBlock, RefusesWhatNoSystemCanGive) {
  EXPECT_EQ(AllocateStoreBlock(SIZE_MAX - 4095), nullptr);
}

}  // namespace
}  // namespace prumer::platform
