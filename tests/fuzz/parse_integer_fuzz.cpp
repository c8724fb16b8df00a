// ParseInteger against a reference that matches the whole text with a
// regular expression and evaluates the digits as a string of any length.
//
// Fuzz input: each byte is one character U+0000..U+00FF, except that 0xFF
// takes the next two bytes as any UTF-16 unit (full-width digits and the
// like must be refused too).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>

#include "number/parse_integer.h"
#include "fuzz/fuzz_check.h"

namespace {

// Longer texts add nothing and make the regular expression slow.
constexpr std::size_t MaxLength = 80;

std::string WithoutLeadingZeros(const std::string& digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? std::string() : digits.substr(first);
}

std::optional<std::int32_t> ReferenceParse(std::u16string_view text) {
  std::string ascii;
  for (const char16_t c : text) {
    if (c > 0x7F) return std::nullopt;
    ascii += static_cast<char>(c);
  }
  static const std::regex form(R"( *([+-]?)(?:(?:\$|x|X|0x|0X)([0-9A-Fa-f]+)|([0-9]+)))");
  std::smatch match;
  if (!std::regex_match(ascii, match, form)) return std::nullopt;
  const bool negative = match[1] == "-";

  if (match[2].matched) {
    const std::string digits = WithoutLeadingZeros(match[2]);
    if (digits.size() > 8) return std::nullopt;
    const std::uint64_t magnitude = digits.empty() ? 0 : std::stoull(digits, nullptr, 16);
    const std::uint64_t pattern = negative ? (0x1'0000'0000u - magnitude) % 0x1'0000'0000u
                                           : magnitude;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(pattern));
  }

  const std::string digits = WithoutLeadingZeros(match[3]);
  if (digits.size() > 10) return std::nullopt;
  const std::int64_t magnitude = digits.empty() ? 0 : std::stoll(digits);
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text;
  for (std::size_t i = 0; i < size && text.size() < MaxLength; ++i) {
    if (data[i] == 0xFF && i + 2 < size) {
      text += static_cast<char16_t>(data[i + 1] << 8 | data[i + 2]);
      i += 2;
    } else {
      text += static_cast<char16_t>(data[i]);
    }
  }

  const prumer::ParseResult result = prumer::ParseInteger(text);
  const std::optional<std::int32_t> expected = ReferenceParse(text);
  FUZZ_REQUIRE((result.errorPosition == 0) == expected.has_value());
  if (expected) {
    FUZZ_REQUIRE(result.value == *expected);
  } else {
    FUZZ_REQUIRE(result.errorPosition <= text.size() + 1);
  }
  return 0;
}
