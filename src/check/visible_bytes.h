// Bytes shown so that every one of them can be seen: a line end, a blank at
// the end of a line, a tab and any byte outside printable ASCII are written as
// escapes. The notation, which the manual documents:
//   \r  carriage return (CR)       \n  line feed (LF)       \t  tab
//   \s  a blank at the end of a line, before its line end or the end of the text
//   \\  a backslash                \xNN  any other byte below 32, 127, or above 127
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace prumer::check {

// Where the run of blanks that ends `line` starts, its line end (CR LF, LF or
// CR) aside: line.size() when the line ends in no blank.
std::size_t TrailingBlanksStart(std::string_view line);

// One shown piece per byte of `line`; the blanks from `trailingFrom` on are
// shown as \s. Two lines that share a start are shown alike over it when given
// the same `trailingFrom` there.
std::vector<std::string> ShowLine(std::string_view line, std::size_t trailingFrom);

// A text shown whole, each of its lines' final blanks as \s.
std::string Visible(std::string_view text);

}  // namespace prumer::check
