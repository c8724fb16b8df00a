// What each byte of prumer's standard output belongs to, told in words: the
// count prompt, the header, the listing's numbers and separators, the mean's
// field, a line end. The output is prumer's own, whole or cut short by a
// failure; it is read by its known shape, not made again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace prumer::check {

enum class PartKind {
  CountPrompt,
  NumbersHeader,
  ListingHeading,
  ListedNumber,
  Separator,
  MeanLabel,
  MeanField,
  LineEnd,
  Beyond,  // past the last byte
};

struct OutputPart {
  PartKind kind = PartKind::Beyond;
  std::size_t begin = 0;
  std::size_t end = 0;
  // ListedNumber and Separator: which number, from 1, and how many there are.
  std::size_t number = 0;
  std::size_t numbers = 0;
  // LineEnd: the line it ends, in words.
  std::string endedLine;
};

// The part that holds the byte at `offset` of `output`.
OutputPart PartAt(std::string_view output, std::size_t offset);

struct PartWords {
  // What the byte belongs to, as in "expected \r, <what>".
  std::string what;
  // The rule it follows, as a sentence of its own; empty when the part needs none.
  std::string rule;
};

// The part that holds the byte at `offset` of `output`, in words.
PartWords DescribePart(std::string_view output, const OutputPart& part, std::size_t offset);

}  // namespace prumer::check
