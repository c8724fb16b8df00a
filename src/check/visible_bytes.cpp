#include "check/visible_bytes.h"

namespace prumer::check {

namespace {

std::string ShowByte(unsigned char byte) {
  switch (byte) {
    case '\r': return "\\r";
    case '\n': return "\\n";
    case '\t': return "\\t";
    case '\\': return "\\\\";
    default: break;
  }
  if (byte >= 32 && byte < 127) return std::string(1, static_cast<char>(byte));
  constexpr char Digits[] = "0123456789ABCDEF";
  return {'\\', 'x', Digits[byte >> 4], Digits[byte & 15]};
}

}  // namespace

std::size_t TrailingBlanksStart(std::string_view line) {
  std::size_t end = line.size();
  if (end > 0 && line[end - 1] == '\n') --end;
  if (end > 0 && line[end - 1] == '\r') --end;
  const std::size_t lastNonBlank = line.substr(0, end).find_last_not_of(' ');
  const std::size_t start = lastNonBlank == std::string_view::npos ? 0 : lastNonBlank + 1;
  return start == end ? line.size() : start;
}

std::vector<std::string> ShowLine(std::string_view line, std::size_t trailingFrom) {
  std::vector<std::string> pieces;
  pieces.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    pieces.push_back(byte == ' ' && i >= trailingFrom ? "\\s" : ShowByte(byte));
  }
  return pieces;
}

std::string Visible(std::string_view text) {
  std::string shown;
  while (!text.empty()) {
    const std::size_t lineFeed = text.find('\n');
    const std::string_view line =
        text.substr(0, lineFeed == std::string_view::npos ? text.size() : lineFeed + 1);
    for (const std::string& piece : ShowLine(line, TrailingBlanksStart(line))) shown += piece;
    text.remove_prefix(line.size());
  }
  return shown;
}

}  // namespace prumer::check
