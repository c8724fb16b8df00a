// The decimal forms of integers put straight into bytes: the listing writes
// every number read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace prumer {

// "-2147483648".
inline constexpr std::size_t LongestIntegerForm = 11;

// Puts the shortest decimal form of `value` at `at`, where LongestIntegerForm
// bytes are free, and returns its length.
std::uint32_t PutIntegerForm(std::uint8_t* at, std::int32_t value);

// Puts the `count` (at most 20) last decimal digits of `value` at `at`,
// leading zeros included.
void PutDigits(std::uint8_t* at, std::uint64_t value, std::size_t count);

}  // namespace prumer
