// The code page of the systems that speak UTF-8 alone: their ANSI and OEM
// code pages are both this one, whose conversions utf8_code_page.cpp holds.
#pragma once

#include <cstdint>

namespace prumer::platform {

inline constexpr std::uint32_t Utf8CodePage = 65001;

}  // namespace prumer::platform
