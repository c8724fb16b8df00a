/*
 * Converts a word of UTF-16 text to a signed 32-bit integer in one pass from left to right. One
 * index moves past blanks, sign and prefix, then one of two digit loops runs to the end, and a
 * character that does not fit ends the parse with its position.
 */
#include "number/parse_integer.h"

namespace prumer {

namespace {

int HexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

}  // namespace

ParseResult ParseInteger(std::u16string_view text) {
  const std::size_t length = text.size();
  std::size_t i = 0;
  // Positions reported are 1-based: the character at index i is at i + 1.
  auto failAt = [](std::size_t index) { return ParseResult{0, index + 1}; };

  while (i < length && text[i] == u' ') ++i;
  bool negative = false;
  if (i < length && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  if (i == length) return failAt(i);

  bool hexadecimal = false;
  if (text[i] == u'$' || text[i] == u'x' || text[i] == u'X') {
    hexadecimal = true;
    ++i;
  } else if (text[i] == u'0' && i + 1 < length && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    hexadecimal = true;
    i += 2;
  }
  if (i == length) return failAt(i);

  if (hexadecimal) {
    std::uint64_t value = 0;
    for (; i < length; ++i) {
      const int digit = HexDigitValue(text[i]);
      if (digit < 0) return failAt(i);
      value = value * 16 + static_cast<std::uint64_t>(digit);
      // Checked after each digit, so the 64-bit value cannot overflow however long the text is;
      // leading zeros cost nothing.
      if (value > 0xFFFFFFFFu) return failAt(i);
    }
    std::uint32_t pattern = static_cast<std::uint32_t>(value);
    // Hexadecimal digits give a bit pattern, not a magnitude: "$FFFFFFFF" and "-$1" are both -1.
    if (negative) pattern = 0u - pattern;
    return {static_cast<std::int32_t>(pattern), 0};
  }

  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  std::uint64_t value = 0;
  for (; i < length; ++i) {
    // A character below '0' wraps round to a large unsigned number, so one comparison rejects both
    // sides.
    const auto digit = static_cast<std::uint32_t>(text[i] - u'0');
    if (digit > 9) return failAt(i);
    value = value * 10 + digit;
    if (value > limit) return failAt(i);
  }
  const std::int64_t signedValue =
      negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
  return {static_cast<std::int32_t>(signedValue), 0};
}

}  // namespace prumer
