#include "check/cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>
#include <set>

#include "check/expectation.h"
#include "check/options.h"
#include "check/tasks.h"

namespace prumer::check {
namespace {

TEST(CasesTest, BuiltInNamesAreUniqueAndFailuresSayFails) {
  std::set<std::string> names;
  for (const Case& c : BuiltInCases()) {
    EXPECT_TRUE(names.insert(c.name).second) << c.name;
    EXPECT_EQ(Expect(c.input).exitStatus == 1, c.name.ends_with("_fails")) << c.name;
  }
}

TEST(CasesTest, RandomCasesComeFromTheSeedAloneTheSameOnEverySystem) {
  const std::vector<Case> cases = RandomCases(200, 5);
  ASSERT_EQ(cases.size(), 200u);
  EXPECT_EQ(cases[0].name, "random_5_1");
  // The generator is the program's own: these bytes hold on every target.
  EXPECT_EQ(cases[0].input, RandomCases(1, 5)[0].input);
  EXPECT_EQ(cases[0].input,
            "12\n450\n3\nx6a2a35d9\n-16\n+8\n-2\tx\nxfffffee9\n x7FFFFFFF\n\n706\n0\n2147483646\n007\n\n");
  EXPECT_NE(cases[0].input, RandomCases(1, 6)[0].input);
  // Each outcome of the dialogue turns up: normal ends and failures.
  const auto failures = std::count_if(cases.begin(), cases.end(),
                                      [](const Case& c) { return Expect(c.input).exitStatus == 1; });
  EXPECT_GT(failures, 0);
  EXPECT_LT(failures, 100);
}

TEST(CasesTest, ATeachersFolderGivesItsInFilesInNameOrder) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "prumer-check-cases-test";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "nested.in");
  for (const auto& [name, bytes] : {std::pair{"b.in", "1\r\n2\r\n"}, std::pair{"a.in", "0\n"},
                                    std::pair{"notes.txt", "x"}}) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
  }
  const std::vector<Case> cases = CasesFromDirectory(folder);
  ASSERT_EQ(cases.size(), 2u);
  EXPECT_EQ(cases[0].name, "a");
  EXPECT_EQ(cases[1].name, "b");
  EXPECT_EQ(cases[1].input, "1\r\n2\r\n");
  std::filesystem::remove_all(folder);
  EXPECT_THROW(CasesFromDirectory(folder), std::runtime_error);
}

TEST(ExpectationTest, EachRunStartsAfresh) {
  const Expectation first = Expect("3\n4\n8\n16\n\n");
  EXPECT_EQ(first.standardOutput, "Zadej pocet: Zadej cisla\r\nVektor\r\n4, 8, 16, \r\nPrumer je:   9.33\r\n");
  EXPECT_EQ(first.exitStatus, 0);
  EXPECT_EQ(first.failureMessage, "");
  // A failure after a store of more than its slots, and input left unread.
  std::string long_input = "150\n";
  for (int i = 0; i < 120; ++i) long_input += "7\n";
  const Expectation failed = Expect(long_input + "x\n5\n");
  EXPECT_EQ(failed.exitStatus, 1);
  EXPECT_EQ(failed.failureMessage, "Invalid numeric input.");
  const Expectation again = Expect("3\n4\n8\n16\n\n");
  EXPECT_EQ(again.standardOutput, first.standardOutput);
  EXPECT_EQ(again.exitStatus, 0);
}

TEST(OptionsTest, RefusesWhatAsksNothingSensible) {
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {}, {"--"}, {"--jobs", "0", "--", "x"}, {"--jobs", "65", "--", "x"}, {"--timeout", "0", "--", "x"},
           {"--timeout", "1.2345", "--", "x"}, {"--timeout", "-1", "--", "x"}, {"--line-ends", "lf", "--", "x"},
           {"--random", "ten", "--", "x"}, {"--export"}, {"--validate", "a", "b"}, {"--export", "d", "--", "x"},
           {"--list", "--help"}, {"--bogus", "--", "x"}}) {
    EXPECT_THROW(ParseOptions(arguments), UsageError) << ::testing::PrintToString(arguments);
  }
  const Options options = ParseOptions({"--timeout", "0.25", "--jobs", "3", "--line-ends", "any", "--input",
                                        "file", "--", "student", "--timeout"});
  EXPECT_EQ(options.timeLimit, std::chrono::milliseconds(250));
  EXPECT_EQ(options.jobs, 3u);
  EXPECT_EQ(options.lineEnds, LineEnds::Any);
  EXPECT_EQ(options.inputKind, process::InputKind::File);
  EXPECT_EQ(options.command, (std::vector<std::string>{"student", "--timeout"}));
}

TEST(OptionsTest, CasesAreSelectedByName) {
  Options options = ParseOptions({"--no-built-in", "--random", "3", "--seed", "9", "--list"});
  EXPECT_EQ(SelectCases(options).size(), 3u);
  options = ParseOptions({"--case", "count_zero", "--case", "worked_example", "--list"});
  const std::vector<Case> selected = SelectCases(options);
  ASSERT_EQ(selected.size(), 2u);
  EXPECT_EQ(selected[0].name, "worked_example");
  options.selected = {"no_such_case"};
  EXPECT_THROW(SelectCases(options), UsageError);
}

}  // namespace
}  // namespace prumer::check
