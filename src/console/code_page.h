// The narrow code page the dialogue's texts and numbers are converted with,
// recorded once at start-up.
#pragma once

#include <cstdint>

namespace prumer {

extern std::uint32_t AnsiCodePage;

void RecordAnsiCodePage();

}  // namespace prumer
