// prumer-check, built for the same target as the program under test and
// beside it, checking that program and stand-in students made from it:
// prumer with its output or its status filtered or wrapped by the shell.
// Under an emulator prumer-check runs through the launcher and so does every
// program it runs.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/patience.h"
#include "e2e/run_program.h"
#include "e2e/target_platform.h"

namespace e2e {
namespace {

bool WindowsTarget() { return Target().moduleName == "prumer.exe"; }

// A path as the program under test takes it: Wine's Windows programs see
// the Unix tree as drive Z.
std::string ProgramPath(const std::filesystem::path& path) {
  if (!WindowsTarget()) return path.string();
  std::string windows = "Z:" + std::filesystem::absolute(path).string();
  for (char& c : windows) c = c == '/' ? '\\' : c;
  return windows;
}

std::filesystem::path ProgramBinary() { return std::getenv("PRUMER_BINARY"); }

// prumer-check beside the program, through the launcher, and its arguments.
std::vector<std::string> CheckCommand(const std::vector<std::string>& arguments) {
  std::vector<std::string> command = ProgramCommand();
  const std::filesystem::path binary = ProgramBinary();
  command.back() = (binary.parent_path() / ("prumer-check" + binary.extension().string())).string();
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

// The program under test as prumer-check's COMMAND: through the launcher
// under an emulator, which starts no foreign program itself; under Wine as a
// Windows program, which Wine's prumer-check starts as one.
std::vector<std::string> ProgramAsCommand() {
  if (WindowsTarget()) return {ProgramPath(ProgramBinary())};
  return ProgramCommand();
}

std::string ShellQuoted(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A student's program: a shell script in which P runs prumer.
std::vector<std::string> StandIn(const std::string& script) {
  std::string program;
  for (const std::string& word : ProgramCommand()) program += ShellQuoted(word) + " ";
  return {"/bin/sh", "-c", "P() { " + program + "; }\n" + script};
}

std::string Seconds(std::chrono::milliseconds time) {
  return std::to_string((time.count() + 999) / 1000);
}

// prumer-check's options, then -- and the command.
Outcome Check(std::vector<std::string> options, const std::vector<std::string>& command,
              std::string_view input = {}) {
#if defined(PRUMER_SANITIZED)
  // A sanitized program maps terabytes of shadow memory.
  options.insert(options.end(), {"--memory", "0"});
#endif
  options.push_back("--");
  options.insert(options.end(), command.begin(), command.end());
  return RunToEnd(input, {}, CheckCommand(options));
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// A process that has ended but is not yet reaped (by init, say) runs no more.
bool Running(pid_t pid) {
  if (kill(pid, 0) != 0) return errno != ESRCH;
  const std::string stat = ReadWhole("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t nameEnd = stat.rfind(')');
  return nameEnd == std::string::npos || stat.substr(nameEnd + 2, 1) != "Z";
}

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "prumer-check-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) FailSystemCall("mkdtemp");
    path_ = pattern;
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// prumer-check is a native program: the WebAssembly build has none beside
// its prumer.js.
class PrumerCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path checker = CheckCommand({}).back();
    if (!std::filesystem::exists(checker)) GTEST_SKIP() << "there is no " << checker << " beside the program";
  }
};

TEST_F(PrumerCheckTest, PrumerPassesEveryCaseBuiltInAndGenerated) {
  const std::string timeout = Seconds(Patience());
  for (const char* input : {"pipe", "file"}) {
    const Outcome run = Check({"--random", "100", "--seed", "7", "--jobs", "2", "--input", input,
                               "--timeout", timeout},
                              ProgramAsCommand());
    EXPECT_EQ(run.ending, ExitedWith(0)) << run.output << run.error;
    const std::vector<std::string> lines = Lines(run.output);
    // One line for each case, in the cases' order whatever the order the runs end in.
    const std::vector<std::string> names =
        Lines(RunToEnd("", {}, CheckCommand({"--list", "--random", "100", "--seed", "7"})).output);
    ASSERT_EQ(lines.size(), names.size() + 1) << run.output;
    for (std::size_t k = 0; k < names.size(); ++k) EXPECT_EQ(lines[k], "PASS " + names[k]);
    EXPECT_EQ(lines.back(), std::to_string(names.size()) + " passed, 0 failed");
  }
}

TEST_F(PrumerCheckTest, ExportedAnswersAreThePrograms) {
  const ScratchFolder folder;
  const Outcome exported =
      RunToEnd("", {}, CheckCommand({"--export", ProgramPath(folder.Path()), "--random", "20", "--seed", "3"}));
  ASSERT_EQ(exported.ending, ExitedWith(0)) << exported.error;
  std::size_t cases = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    if (entry.path().extension() != ".in") continue;
    ++cases;
    std::filesystem::path answer = entry.path();
    answer.replace_extension(".ans");
    EXPECT_EQ(RunToEnd(ReadWhole(entry.path())).output, ReadWhole(answer)) << entry.path();
  }
  EXPECT_EQ(cases, Lines(RunToEnd("", {}, CheckCommand({"--list", "--random", "20", "--seed", "3"})).output).size());
}

TEST_F(PrumerCheckTest, ValidatorAcceptsPrumersOutputAndExplainsAnother) {
  const ScratchFolder folder;
  const std::string input = "3\n4\n8\n16\n\n";
  const std::string answer = RunToEnd(input).output;
  std::ofstream(folder.Path() / "worked.in", std::ios::binary) << input;
  std::ofstream(folder.Path() / "worked.ans", std::ios::binary) << answer;
  const std::vector<std::string> validate = CheckCommand(
      {"--validate", ProgramPath(folder.Path() / "worked.in"), ProgramPath(folder.Path() / "worked.ans"),
       ProgramPath(folder.Path())});

  EXPECT_EQ(RunToEnd(answer, {}, validate).ending, ExitedWith(42));
  EXPECT_EQ(ReadWhole(folder.Path() / "judgemessage.txt"), "PASS worked\n");

  std::string lineFeedsOnly = answer;
  std::erase(lineFeedsOnly, '\r');
  EXPECT_EQ(RunToEnd(lineFeedsOnly, {}, validate).ending, ExitedWith(43));
  const std::string message = ReadWhole(folder.Path() / "judgemessage.txt");
  EXPECT_TRUE(message.starts_with("FAIL worked: standard output differs at byte 25 (line 1, column 25)"))
      << message;
  EXPECT_NE(message.find("the CR of the line end CR LF after the header \"Zadej cisla\""), std::string::npos);
}

TEST_F(PrumerCheckTest, RefusesAWrongCommandLineAndACommandThatCannotStart) {
  const ScratchFolder folder;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"--jobs", "0", "--", "x"}, {"--case", "no_such_case", "--", "x"},
        {"--", ProgramPath(folder.Path() / "missing-program")}}) {
    const Outcome run = RunToEnd("", {}, CheckCommand(arguments));
    EXPECT_EQ(run.ending, ExitedWith(2));
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(Lines(run.error).size(), 1u) << run.error;
    EXPECT_TRUE(run.error.starts_with("prumer-check: ")) << run.error;
  }
}

// Each stand-in student is reported at its first difference, in words.
struct StandInCase {
  const char* name;
  const char* script;
  const char* checkedCase;
  const char* reported;
};

void PrintTo(const StandInCase& c, std::ostream* out) { *out << c.name; }

class StandInTest : public PrumerCheckTest {
 protected:
  void SetUp() override {
    PrumerCheckTest::SetUp();
    if (IsSkipped()) return;
    if (WindowsTarget()) GTEST_SKIP() << "the stand-ins are shell scripts, which Windows runs none of";
  }
};

class StandInStudentTest : public StandInTest, public ::testing::WithParamInterface<StandInCase> {};

TEST_P(StandInStudentTest, IsReportedAtItsFirstDifference) {
  const StandInCase& c = GetParam();
  const Outcome run = Check({"--case", c.checkedCase, "--timeout", Seconds(Patience())}, StandIn(c.script));
  EXPECT_EQ(run.ending, ExitedWith(1)) << run.error;
  const std::vector<std::string> lines = Lines(run.output);
  ASSERT_GE(lines.size(), 2u) << run.output;
  EXPECT_TRUE(lines.front().starts_with("FAIL " + std::string(c.checkedCase) + ": ")) << run.output;
  EXPECT_NE(run.output.find(c.reported), std::string::npos) << run.output;
  EXPECT_EQ(lines.back(), "0 passed, 1 failed");
}

INSTANTIATE_TEST_SUITE_P(
    Students, StandInStudentTest,
    ::testing::Values(
        StandInCase{"LineFeeds", "P | tr -d '\\r'", "worked_example",
                    "at byte 25 (line 1, column 25): expected \"\\r\", the CR of the line end CR LF "
                    "after the header \"Zadej cisla\", got \"\\n\""},
        StandInCase{"LastSeparatorDropped", "P | sed 's/, \\r$/\\r/'", "worked_example",
                    "expected \",\", the separator \", \" after the 3rd and last number, got \"\\r\""},
        StandInCase{"MeanNotPadded", "P | sed 's/je: */je: /'", "worked_example",
                    "expected \" \" (a blank), the mean's field of six characters, \"  9.33\", got \"9\""},
        StandInCase{"ExitZeroAfterAFailure", "P; exit 0", "word_at_a_number_fails",
                    "exit status 0, expected 1: prumer ends with 1 after it reports a failure"},
        StandInCase{"ReportOnStandardOutput", "P 2>&1", "word_at_a_number_fails",
                    "The failure report belongs on standard error, not on standard output."},
        StandInCase{"IgnoresItsInput", "printf '3\\n4\\n8\\n16\\n\\n' | P", "count_zero",
                    "expected \"\\r\", the CR of the line end CR LF after the listing, got \"4\""},
        StandInCase{"Floods", "P; yes", "worked_example", "bytes, far more than prumer's"},
        StandInCase{"KilledBySignal", "P; kill -SEGV $$", "worked_example", "was ended by signal"}),
    [](const auto& info) { return std::string(info.param.name); });

// A program that never ends is stopped at the time limit with every process
// it started, and one that leaves a child holding its output ends the case
// when it ends itself, the child stopped and said to have been left.
TEST_F(StandInTest, LeavesNoProcessBehind) {
  const ScratchFolder folder;
  const std::string pidFile = (folder.Path() / "pid").string();
  struct Left {
    const char* script;
    std::string timeout;
    const char* reported;
  };
  for (const Left& left :
       {Left{"echo $$ > PIDS; P; exec sleep 3600", "2", "FAIL worked_example: did not end within 2 s"},
        Left{"P; sleep 3600 & echo $! > PIDS", Seconds(Patience()),
             "PASS worked_example\n"
             "  also: it ended but left a process it started running; prumer-check stopped it\n"
             "1 passed, 0 failed"}}) {
    std::string script = left.script;
    script.replace(script.find("PIDS"), 4, ShellQuoted(pidFile));
    std::filesystem::remove(pidFile);
    const Outcome run = Check({"--case", "worked_example", "--timeout", left.timeout}, StandIn(script));
    EXPECT_NE(run.output.find(left.reported), std::string::npos) << run.output;
    ASSERT_TRUE(std::filesystem::exists(pidFile)) << run.output;
    const pid_t pid = std::stoi(ReadWhole(pidFile));
    EXPECT_FALSE(Running(pid)) << "process " << pid << " of '" << left.script << "' is still there";
  }
}

}  // namespace
}  // namespace e2e
