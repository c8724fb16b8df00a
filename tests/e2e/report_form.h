// Whether standard error holds exactly one failure report of the program,
// followed by its empty line, and the offset it names.
#pragma once

#include <algorithm>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "e2e/target_platform.h"

namespace e2e {

// The offset written in `error` when it holds exactly one report of a
// failure of `className` with `message`, followed by its empty line.
inline std::optional<std::string> ReportedOffset(const std::string& error,
                                                 const std::string& message,
                                                 const std::string& className = "EInOutError") {
  const std::string head =
      "Exception " + className + " in module " + Target().moduleName + " at ";
  const std::string tail = ".\r\n" + message + ".\r\n\r\n";
  constexpr std::size_t OffsetDigits = 8;
  if (error.size() != head.size() + OffsetDigits + tail.size() || !error.starts_with(head) ||
      !error.ends_with(tail))
    return std::nullopt;
  const std::string offset = error.substr(head.size(), OffsetDigits);
  const bool upperCaseHex = std::all_of(offset.begin(), offset.end(), [](char digit) {
    return (digit >= '0' && digit <= '9') || (digit >= 'A' && digit <= 'F');
  });
  if (!upperCaseHex) return std::nullopt;
  return offset;
}

inline ::testing::AssertionResult IsReport(const std::string& error, const std::string& message,
                                           const std::string& className = "EInOutError") {
  if (ReportedOffset(error, message, className)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << ::testing::PrintToString(error) << " is not the report of "
                                       << className << " \"" << message << "\"";
}

}  // namespace e2e
