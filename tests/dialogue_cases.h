// Whole dialogues, input to listing and mean, run by the unit tests over the
// scripted platform and by the end-to-end tests through the built program.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace dialogue_cases {

struct DialogueCase {
  const char* name;
  std::string input;
  // The listing line without its line end, and the mean as written.
  std::string listing;
  std::string mean;

  friend void PrintTo(const DialogueCase& which, std::ostream* out) { *out << which.name; }
};

// Everything the dialogue writes for a listing and a mean.
inline std::string DialogueOutput(const std::string& listing, const std::string& mean) {
  return "Zadej pocet: Zadej cisla\r\nVektor\r\n" + listing + "\r\nPrumer je: " + mean + "\r\n";
}

inline std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

inline const std::vector<DialogueCase> DialogueCases = {
    {"WorkedExample", "3\n4\n8\n16\n\n", "4, 8, 16, ", "  9.33"},
    {"CrLfLineEnds", "3\r\n4\r\n8\r\n16\r\n\r\n", "4, 8, 16, ", "  9.33"},
    // The line after a count of zero or below is the final wait's, never a number.
    {"CountZero", "0\nabc\n", "", "  0.00"},
    {"NegativeCount", "-5\nabc\n", "", "  0.00"},
    {"OneNegativeNumber", "1\n-7\n\n", "-7, ", " -7.00"},
    {"MeanRounded", "3\n1\n2\n2\n\n", "1, 2, 2, ", "  1.67"},
    {"NegativeMeanRounded", "3\n-1\n-2\n-2\n\n", "-1, -2, -2, ", " -1.67"},
    {"MeanWiderThanField", "2\n2147483647\n1\n\n", "2147483647, 1, ", "1073741824.00"},
    {"LargestNumbers", "2\n2147483647\n2147483647\n\n", "2147483647, 2147483647, ",
     "2147483647.00"},
    {"SmallestNumbers", "2\n-2147483648\n-2147483648\n\n", "-2147483648, -2147483648, ",
     "-2147483648.00"},
    {"RestOfCountLineDiscarded", "3 1 2 3\n4\n8\n16\n\n", "4, 8, 16, ", "  9.33"},
    {"RestOfNumberLineDiscarded", "2\n12 abc\n5\n\n", "12, 5, ", "  8.50"},
    {"EmptyInput", "", "", "  0.00"},
    {"InputEndsInsideList", "4\n1\n2\n", "1, 2, 0, 0, ", "  0.75"},
    {"NumberWithoutLineEnd", "1\n7", "7, ", "  7.00"},
    {"HexadecimalForms", "0X3\n$FFFFFFFF\nx1F\n-$10\n\n", "-1, 31, -16, ", "  4.67"},
    {"HexadecimalWrapsAround", "2\n-$FFFFFFFF\n$80000000\n\n", "1, -2147483648, ",
     "-1073741823.50"},
    {"SignedAndPaddedForms", "3\n+7\n-0\n007\n\n", "7, 0, 7, ", "  4.67"},
    {"EndMarkEndsInput", "3\n4\x1a" "8\n16\n\n", "4, 0, 0, ", "  1.33"},
    {"EndMarkOnItsOwnLine", "3\n6\n\x1a" "7\n8\n", "6, 0, 0, ", "  2.00"},
    {"BlankLinesBeforeNumbers", "\n2\n\n \t\n5\n\n   7   \n\n", "5, 7, ", "  6.00"},
    {"LoneCrEndsNoLine", "2\n5\r6\n7\n\n", "5, 7, ", "  6.00"},
    // A word is cut after 32 bytes; the rest of the line is discarded.
    {"WordCutAfter32Bytes", "2\n" + std::string(31, '0') + "7\n" + std::string(32, '0') + "7\n\n",
     "7, 0, ", "  3.50"},
    // The mean 3/40 written from its 17 digits, rounded half up.
    {"ThreeFortieths", "40\n3\n", "3, " + Repeated("0, ", 39), "  0.08"},
};

}  // namespace dialogue_cases
