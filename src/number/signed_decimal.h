// The common number word read straight from its bytes: an optional sign and
// decimal digits, eight digits looked at in one step.
#pragma once

#include <cstddef>
#include <cstdint>

namespace prumer {

// TakeSignedDecimal looks at no byte at or past text + SignedDecimalReach,
// whatever the digits: callers keep that many bytes readable.
inline constexpr std::size_t SignedDecimalReach = 17;

// Reads an optional "+" or "-" and then 1 to 10 decimal digits at `text`.
// Returns the first byte after the digits and sets `value` when the signed
// value lies in the 32-bit range; otherwise (no digit, 11 digits or more, a
// value out of range) returns nullptr and leaves `value` alone. The bytes
// after the digits are not judged: the caller decides whether the word ends
// there. Leading zeros count as digits, as they do in a word.
const std::uint8_t* TakeSignedDecimal(const std::uint8_t* text, std::int32_t& value);

}  // namespace prumer
