#include "check/cases.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>

namespace prumer::check {

namespace {

// count, then one line per number, then the final line.
std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (const std::string_view line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

// `count` numbers: `first`, then zeros, so that the mean is first / count.
std::string OneThenZeros(int count, int first) {
  std::string text = std::to_string(count) + "\n" + std::to_string(first) + "\n";
  for (int i = 1; i < count; ++i) text += "0\n";
  return text + "\n";
}

// splitmix64: a fixed generator, so a seed gives the same cases everywhere
// (the standard library's distributions differ between its makers).
class Generator {
 public:
  explicit Generator(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }

  // Uniform enough in [0, bound) for cases, bound small.
  std::uint32_t Below(std::uint32_t bound) { return static_cast<std::uint32_t>(Next() % bound); }
  bool OneIn(std::uint32_t n) { return Below(n) == 0; }

 private:
  std::uint64_t state_;
};

std::string Hexadecimal(std::uint32_t pattern, bool lowerCase) {
  constexpr std::string_view Upper = "0123456789ABCDEF";
  constexpr std::string_view Lower = "0123456789abcdef";
  const std::string_view digits = lowerCase ? Lower : Upper;
  std::string text;
  do {
    text.insert(text.begin(), digits[pattern & 15]);
    pattern >>= 4;
  } while (pattern != 0);
  return text;
}

// A number as a line of input in one of the forms prumer reads.
std::string NumberWord(Generator& random, std::int32_t value) {
  const auto pattern = static_cast<std::uint32_t>(value);
  switch (random.Below(10)) {
    case 0: return "$" + Hexadecimal(pattern, random.OneIn(2));
    case 1: return "x" + Hexadecimal(pattern, random.OneIn(2));
    case 2: return "0x" + Hexadecimal(pattern, random.OneIn(2));
    case 3: return (value >= 0 ? "+" : "") + std::to_string(value);
    case 4: return value >= 0 ? "00" + std::to_string(value) : std::to_string(value);
    default: return std::to_string(value);
  }
}

std::int32_t RandomValue(Generator& random) {
  switch (random.Below(8)) {
    case 0: return static_cast<std::int32_t>(static_cast<std::uint32_t>(random.Next()));
    case 1: return INT32_MAX - static_cast<std::int32_t>(random.Below(3));
    case 2: return INT32_MIN + static_cast<std::int32_t>(random.Below(3));
    case 3: return static_cast<std::int32_t>(random.Below(2001)) - 1000;
    default: return static_cast<std::int32_t>(random.Below(41)) - 20;
  }
}

std::int32_t RandomCount(Generator& random) {
  switch (random.Below(20)) {
    case 0: return 0;
    case 1: return -static_cast<std::int32_t>(random.Below(5)) - 1;
    case 2: return 100 + static_cast<std::int32_t>(random.Below(40));
    default: return 1 + static_cast<std::int32_t>(random.Below(12));
  }
}

std::string RandomInput(Generator& random) {
  const std::string lineEnd = random.OneIn(3) ? "\r\n" : "\n";
  const std::int32_t count = RandomCount(random);
  std::string text = std::to_string(count) + lineEnd;
  const std::int32_t given =
      random.OneIn(12) ? static_cast<std::int32_t>(random.Below(static_cast<std::uint32_t>(std::max(count, 1))))
                       : count;
  const std::int32_t badAt =
      random.OneIn(15) ? static_cast<std::int32_t>(random.Below(static_cast<std::uint32_t>(std::max(given, 1))))
                       : -1;
  for (std::int32_t i = 0; i < given; ++i) {
    if (random.OneIn(10)) text += random.OneIn(2) ? lineEnd : "  \t" + lineEnd;
    if (random.OneIn(10)) text += random.OneIn(2) ? " " : "\t";
    text += i == badAt ? (random.OneIn(2) ? "1.5" : "abc") : NumberWord(random, RandomValue(random));
    if (random.OneIn(10)) text += random.OneIn(2) ? " and more" : "\tx";
    text += lineEnd;
  }
  if (given == count && !random.OneIn(10)) text += lineEnd;
  return text;
}

}  // namespace

std::vector<Case> BuiltInCases() {
  std::string aboveHundred = "150\n";
  for (int i = 1; i <= 150; ++i) aboveHundred += std::to_string(i * 7 - 500) + "\n";
  aboveHundred += "\n";
  return {
    {"worked_example", Lines({"3", "4", "8", "16", ""})},
    {"count_zero", Lines({"0", ""})},
    {"count_below_zero", Lines({"-3", ""})},
    {"blank_lines_before_numbers", Lines({"", "", "3", "", "4", "   ", "8", "\t", "", "16", ""})},
    {"crlf_input", "3\r\n4\r\n8\r\n16\r\n\r\n"},
    {"signs_and_leading_zeros", Lines({"4", "+7", "-7", "-0", "007", ""})},
    {"hex_dollar", Lines({"2", "$1F", "$ff", ""})},
    {"hex_x", Lines({"2", "x1F", "xff", ""})},
    {"hex_0x", Lines({"2", "0x1F", "0xff", ""})},
    {"hex_is_a_32_bit_pattern", Lines({"2", "$FFFFFFFF", "0x80000000", ""})},
    {"more_after_a_number_on_its_line", Lines({"3 numbers follow", "4 four", "8\textra", "16 16", ""})},
    {"input_ends_before_every_number", Lines({"5", "4", "8"})},
    {"input_empty", ""},
    {"end_mark_26", "4\n4\n8\n\x1a\n16\n\n"},
    {"lone_cr", "3\n4\r8\n16\n\n"},
    {"range_limits", Lines({"4", "2147483647", "-2147483648", "$7FFFFFFF", "$80000000", ""})},
    {"one_above_the_largest_fails", Lines({"1", "2147483648", ""})},
    {"one_below_the_smallest_fails", Lines({"1", "-2147483649", ""})},
    {"hex_beyond_32_bits_fails", Lines({"1", "$100000000", ""})},
    {"count_beyond_range_fails", Lines({"2147483648", ""})},
    {"word_at_the_count_fails", Lines({"tri", "4", "8", "16", ""})},
    {"word_at_a_number_fails", Lines({"3", "4", "osm", "16", ""})},
    {"mean_rounds_up", Lines({"3", "1", "1", "0", ""})},
    {"mean_tie_one_eighth", OneThenZeros(8, 1)},
    {"mean_tie_three_eighths", OneThenZeros(8, 3)},
    {"mean_tie_twenty_one_eighths", OneThenZeros(8, 21)},
    {"mean_tie_one_fortieth", OneThenZeros(40, 1)},
    {"mean_tie_negative_one_eighth", OneThenZeros(8, -1)},
    {"mean_negative", Lines({"3", "-4", "-8", "-16", ""})},
    {"mean_wider_than_six", Lines({"2", "2147483647", "2147483647", ""})},
    {"count_above_100", aboveHundred},
    {"final_line_absent", Lines({"3", "4", "8", "16"})},
    {"final_line_absent_no_line_end", "3\n4\n8\n16"},
  };
}

std::vector<Case> RandomCases(std::uint64_t count, std::uint64_t seed) {
  Generator random(seed);
  std::vector<Case> cases;
  cases.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, 1u << 20)));
  for (std::uint64_t k = 1; k <= count; ++k) {
    cases.push_back({"random_" + std::to_string(seed) + "_" + std::to_string(k), RandomInput(random)});
  }
  return cases;
}

std::vector<Case> CasesFromDirectory(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->path().extension() == ".in" && !entry->is_directory()) files.push_back(entry->path());
  }
  if (error) {
    throw std::runtime_error("cannot read the folder '" + directory.string() + "': " + error.message());
  }
  std::sort(files.begin(), files.end());
  std::vector<Case> cases;
  for (const std::filesystem::path& file : files) {
    std::ifstream stream(file, std::ios::binary);
    std::string input((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (!stream && !stream.eof()) throw std::runtime_error("cannot read '" + file.string() + "'");
    cases.push_back({file.stem().string(), std::move(input)});
  }
  return cases;
}

}  // namespace prumer::check
