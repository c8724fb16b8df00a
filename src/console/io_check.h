// The pending I/O error code shared by every console operation, and the check
// that ends each console statement.
#pragma once

#include <cstdint>
#include <string>

#include "console/failure.h"

namespace prumer {

// 0 when no failure is pending. Console operations set it and go on; only
// CheckIo clears it. constinit spares other units the TLS wrapper call, which
// GCC's undefined-behaviour sanitizer misreports as a null load.
extern thread_local constinit std::int32_t IoErrorCode;

// The codes the channel leaves itself, and those the message table names.
inline constexpr std::int32_t CodeFileNotFound = 2;
inline constexpr std::int32_t CodeInvalidFileName = 3;
inline constexpr std::int32_t CodeTooManyOpenFiles = 4;
inline constexpr std::int32_t CodeFileAccessDenied = 5;
inline constexpr std::int32_t CodeReadBeyondEnd = 100;
inline constexpr std::int32_t CodeDiskFull = 101;
inline constexpr std::int32_t CodeInputNotOpen = 104;
inline constexpr std::int32_t CodeOutputNotOpen = 105;
inline constexpr std::int32_t CodeInvalidNumericInput = 106;

// The message EInOutError carries for a code.
std::u16string IoErrorMessage(std::int32_t code);

// CheckIo's work: returns when no code is pending; otherwise clears the code
// and raises EInOutError located at the call of this function.
void CheckPendingIoError(PRUMER_SITE_MARK_PARAMETER);

}  // namespace prumer

// The check that ends a console statement. Its failure is located by the
// return address of the call (on WebAssembly by the call's site mark), so the
// call must stay the statement's own: the empty step after it keeps the
// compiler from making the call a jump that returns straight to the caller's
// caller (a tail call), which would locate the failure there. A macro, so
// that the call, the line the debug information gives it, and its mark stand
// in the statement itself.
#define CheckIo()                                    \
  do {                                               \
    ::prumer::CheckPendingIoError(PRUMER_SITE_MARK); \
    __asm__ volatile("");                            \
  } while (false)
