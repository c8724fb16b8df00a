#include "check/output_parts.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "check/visible_bytes.h"

namespace prumer::check {

namespace {

constexpr std::string_view CountPrompt = "Zadej pocet: ";
constexpr std::string_view NumbersHeader = "Zadej cisla";
constexpr std::string_view ListingHeading = "Vektor";
constexpr std::string_view Separator = ", ";
constexpr std::string_view MeanLabel = "Prumer je: ";
constexpr std::string_view LineEnd = "\r\n";
constexpr std::size_t MeanFieldWidth = 6;

// Reads the output's parts in order; each part ends where the output does if
// it is cut short there.
class PartReader {
 public:
  explicit PartReader(std::string_view output) : output_(output) {}

  bool AtEnd() const { return position_ >= output_.size(); }
  std::size_t Position() const { return position_; }
  char Peek() const { return output_[position_]; }

  void Take(PartKind kind, std::size_t size, std::string endedLine = {}) {
    OutputPart part;
    part.kind = kind;
    part.begin = position_;
    position_ = std::min(output_.size(), position_ + size);
    part.end = position_;
    part.endedLine = std::move(endedLine);
    parts_.push_back(std::move(part));
  }

  // Bytes up to (not including) the first of `stops`, or the end.
  std::size_t SizeUntil(std::string_view stops) const {
    const std::size_t stop = output_.find_first_of(stops, position_);
    return (stop == std::string_view::npos ? output_.size() : stop) - position_;
  }

  std::vector<OutputPart>& Parts() { return parts_; }

 private:
  std::string_view output_;
  std::size_t position_ = 0;
  std::vector<OutputPart> parts_;
};

std::vector<OutputPart> ReadParts(std::string_view output) {
  PartReader reader(output);
  reader.Take(PartKind::CountPrompt, CountPrompt.size());
  reader.Take(PartKind::NumbersHeader, NumbersHeader.size());
  reader.Take(PartKind::LineEnd, LineEnd.size(), "the header \"Zadej cisla\"");
  reader.Take(PartKind::ListingHeading, ListingHeading.size());
  reader.Take(PartKind::LineEnd, LineEnd.size(), "the heading \"Vektor\"");
  std::vector<std::size_t> numberParts;
  while (!reader.AtEnd() && reader.Peek() != '\r') {
    numberParts.push_back(reader.Parts().size());
    reader.Take(PartKind::ListedNumber, reader.SizeUntil(",\r"));
    reader.Take(PartKind::Separator, Separator.size());
  }
  reader.Take(PartKind::LineEnd, LineEnd.size(), "the listing");
  reader.Take(PartKind::MeanLabel, MeanLabel.size());
  reader.Take(PartKind::MeanField, reader.SizeUntil("\r"));
  reader.Take(PartKind::LineEnd, LineEnd.size(), "the mean");
  std::vector<OutputPart>& parts = reader.Parts();
  for (std::size_t i = 0; i < numberParts.size(); ++i) {
    for (const std::size_t index : {numberParts[i], numberParts[i] + 1}) {
      parts[index].number = i + 1;
      parts[index].numbers = numberParts.size();
    }
  }
  return parts;
}

std::string Ordinal(std::size_t n) {
  const std::size_t lastTwo = n % 100;
  const char* suffix = "th";
  if (lastTwo < 11 || lastTwo > 13) {
    switch (n % 10) {
      case 1: suffix = "st"; break;
      case 2: suffix = "nd"; break;
      case 3: suffix = "rd"; break;
      default: break;
    }
  }
  return std::to_string(n) + suffix;
}

std::string Quoted(std::string_view text) { return "\"" + Visible(text) + "\""; }

}  // namespace

OutputPart PartAt(std::string_view output, std::size_t offset) {
  const std::vector<OutputPart> parts = ReadParts(output);
  const auto holding = std::find_if(parts.begin(), parts.end(), [offset](const OutputPart& part) {
    return offset >= part.begin && offset < part.end;
  });
  if (holding != parts.end()) return *holding;
  OutputPart beyond;
  beyond.begin = beyond.end = output.size();
  return beyond;
}

PartWords DescribePart(std::string_view output, const OutputPart& part, std::size_t offset) {
  const std::string_view text = output.substr(part.begin, part.end - part.begin);
  switch (part.kind) {
    case PartKind::CountPrompt:
      return {"the count prompt \"Zadej pocet: \"",
              "The prompt has no line end: \"Zadej cisla\" follows it on the same line."};
    case PartKind::NumbersHeader: return {"the header \"Zadej cisla\"", ""};
    case PartKind::ListingHeading: return {"the heading \"Vektor\"", ""};
    case PartKind::ListedNumber:
      return {"the " + Ordinal(part.number) + " listed number, " + std::string(text),
              "The listing gives each number read in decimal, a missing one as 0."};
    case PartKind::Separator:
      return {"the separator \", \" after the " + Ordinal(part.number) +
                  (part.number == part.numbers ? " and last" : "") + " number",
              "Every number is followed by \", \", the last one too."};
    case PartKind::MeanLabel: return {"the label \"Prumer je: \"", ""};
    case PartKind::MeanField:
      if (text.size() <= MeanFieldWidth) {
        return {"the mean's field of six characters, " + Quoted(text),
                "The mean is rounded to two decimals and padded on the left with blanks to six characters."};
      }
      return {"the mean " + Quoted(text),
              "A mean wider than six characters is written whole, without blanks."};
    case PartKind::LineEnd:
      return {std::string(offset == part.begin ? "the CR" : "the LF") +
                  " of the line end CR LF after " + part.endedLine,
              "Every line ends with CR LF."};
    case PartKind::Beyond: break;
  }
  return {"the end of the output", "prumer writes nothing more here."};
}

}  // namespace prumer::check
