// The unit test program's name as the platform reports it in a failure report.
#pragma once

#include <string_view>

namespace prumer::test_support {

#if defined(_WIN32)
inline constexpr std::u16string_view TestProgram = u"unit_tests.exe";
inline constexpr std::string_view TestProgramName = "unit_tests.exe";
#elif defined(__wasm__)
// The file name of the module the host loaded.
inline constexpr std::u16string_view TestProgram = u"unit_tests.wasm";
inline constexpr std::string_view TestProgramName = "unit_tests.wasm";
#else
inline constexpr std::u16string_view TestProgram = u"unit_tests";
inline constexpr std::string_view TestProgramName = "unit_tests";
#endif

}  // namespace prumer::test_support
