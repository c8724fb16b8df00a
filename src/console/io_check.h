// The pending I/O error code shared by every console operation, and the check
// that ends each console statement.
#pragma once

#include <cstdint>
#include <string>

namespace prumer {

// 0 when no failure is pending. Console operations set it and go on; only
// CheckIo clears it. constinit spares other units the TLS wrapper call, which
// GCC's undefined-behaviour sanitizer misreports as a null load.
extern thread_local constinit std::int32_t IoErrorCode;

inline constexpr std::int32_t CodeInvalidNumericInput = 106;
inline constexpr std::int32_t CodeInputNotOpen = 104;
inline constexpr std::int32_t CodeOutputNotOpen = 105;
inline constexpr std::int32_t CodeDiskFull = 101;

// The message EInOutError carries for a code.
std::u16string IoErrorMessage(std::int32_t code);

// Returns when no code is pending; otherwise clears the code and raises
// EInOutError located right after the caller's call of CheckIo.
void CheckIo();

}  // namespace prumer
