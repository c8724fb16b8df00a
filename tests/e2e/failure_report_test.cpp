// Runs that fail: the dialogue's text written so far, then exactly one report
// on standard error naming the failed statement, and exit status 1.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/report_form.h"
#include "e2e/run_program.h"
#include "e2e/target_platform.h"
#include "e2e/worked_example.h"

namespace e2e {
namespace {

const std::string InvalidNumericInput = "Invalid numeric input";

void ExpectFailure(const Outcome& outcome, const std::string& output, const std::string& message) {
  EXPECT_EQ(outcome.output, output);
  EXPECT_TRUE(IsReport(outcome.error, message));
  EXPECT_EQ(outcome.ending, ExitedWith(1));
}

struct BadInputCase {
  const char* name;
  std::string input;
  // Everything the dialogue wrote before the failed statement.
  std::string output;

  friend void PrintTo(const BadInputCase& which, std::ostream* out) { *out << which.name; }
};

class BadInput : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(BadInput, EndsTheDialogueWithAReport) {
  ExpectFailure(RunToEnd(GetParam().input), GetParam().output, InvalidNumericInput);
}

const std::string BeforeCount = "Zadej pocet: ";
const std::string BeforeNumbers = "Zadej pocet: Zadej cisla\r\n";

INSTANTIATE_TEST_SUITE_P(
    Inputs, BadInput,
    ::testing::Values(
        BadInputCase{"CountNotANumber", "abc\n", BeforeCount},
        BadInputCase{"CountAboveRange", "2147483648\n1\n1\n\n", BeforeCount},
        BadInputCase{"CountAfterByteOrderMark", "\xEF\xBB\xBF" "1\n1\n\n", BeforeCount},
        BadInputCase{"NumberNotWhole", "3\n4\n1.5\n16\n\n", BeforeNumbers},
        BadInputCase{"NumberBelowRange", "2\n4\n-2147483649\n\n", BeforeNumbers},
        // The first 32 of the 33 digits are already out of range.
        BadInputCase{"NumberOf33Digits", "1\n" + std::string(33, '1') + "\n\n", BeforeNumbers}),
    [](const ::testing::TestParamInfo<BadInputCase>& info) { return info.param.name; });

TEST(BrokenStream, OutputDeviceFull) {
  const UniqueFd full = OpenOrThrow("/dev/full", O_WRONLY);
  ExpectFailure(RunToEnd(WorkedExampleInput, {.output = Stream::Descriptor(full.Get())}), "",
                Target().diskFullMessage);
}

TEST(BrokenStream, OutputClosed) {
  if (!Target().closedStreamsReplaced.empty()) GTEST_SKIP() << Target().closedStreamsReplaced;
  ExpectFailure(RunToEnd(WorkedExampleInput, {.output = Stream::Closed()}),
                "", Target().closedOutputMessage);
}

TEST(BrokenStream, InputClosed) {
  if (!Target().closedStreamsReplaced.empty()) GTEST_SKIP() << Target().closedStreamsReplaced;
  ExpectFailure(RunToEnd("", {.input = Stream::Closed()}), BeforeCount,
                Target().closedInputMessage);
}

TEST(BrokenStream, InputDirectory) {
  const UniqueFd directory = OpenOrThrow(".", O_RDONLY | O_DIRECTORY);
  ExpectFailure(RunToEnd("", {.input = Stream::Descriptor(directory.Get())}), BeforeCount,
                Target().directoryInputMessage);
}

TEST(BrokenStream, OutputReadOnlyDevice) {
  const UniqueFd readOnly = OpenOrThrow("/dev/null", O_RDONLY);
  ExpectFailure(RunToEnd(WorkedExampleInput, {.output = Stream::Descriptor(readOnly.Get())}), "",
                Target().accessDeniedMessage);
}

// A file is written only at the end, so the whole dialogue runs and the last
// write fails: lost output must not pass for success.
TEST(BrokenStream, OutputReadOnlyFile) {
  const TemporaryFile file;
  const UniqueFd readOnly = file.Open(O_RDONLY);
  ExpectFailure(RunToEnd(WorkedExampleInput, {.output = Stream::Descriptor(readOnly.Get())}), "",
                Target().accessDeniedMessage);
  EXPECT_EQ(file.Content(), "");
}

TEST(BrokenStream, OutputReaderGone) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  close(ends[0]);
  const UniqueFd writeEnd(ends[1]);
  ExpectFailure(RunToEnd(WorkedExampleInput, {.output = Stream::Descriptor(writeEnd.Get())}), "",
                Target().readerGoneMessage);
}

TEST(BrokenStream, MissingErrorStreamLosesOnlyTheReport) {
  if (!Target().closedStreamsReplaced.empty()) GTEST_SKIP() << Target().closedStreamsReplaced;
  const Outcome outcome = RunToEnd("abc\n", {.error = Stream::Closed()});
  EXPECT_EQ(outcome.output, BeforeCount);
  EXPECT_EQ(outcome.ending, ExitedWith(1));
}

TEST(SharedOutputFile, DialogueTextStandsBeforeTheReport) {
  const TemporaryFile file;
  const UniqueFd output = file.Open(O_WRONLY | O_TRUNC);
  const Outcome outcome = RunToEnd(
      "3\n4\nabc\n",
      {.output = Stream::Descriptor(output.Get()), .error = Stream::Descriptor(output.Get())});

  EXPECT_EQ(outcome.ending, ExitedWith(1));
  const std::string content = file.Content();
  ASSERT_TRUE(content.starts_with(BeforeNumbers)) << ::testing::PrintToString(content);
  EXPECT_TRUE(IsReport(content.substr(BeforeNumbers.size()), InvalidNumericInput));
}

// The address binutils give the place at `offset` in `binary`: offsets count
// from the image's start, which a Windows image's headers name as its image
// base, and an ELF program's as the address of its lowest loaded segment (0
// unless the program is not position-independent).
std::string AddressOf(const std::string& binary, const std::string& offset) {
  if (!Target().separateDebugInformation.empty()) return "0x" + offset;
  const std::string& prefix = Target().binutilsPrefix;
  if (prefix.empty()) {
    const Outcome segments = RunToEnd("", {}, {"readelf", "-lW", binary});
    EXPECT_EQ(segments.ending, ExitedWith(0)) << segments.error;
    std::istringstream lines(segments.output);
    unsigned long long start = ~0ull;
    for (std::string line; std::getline(lines, line);) {
      std::istringstream fields(line);
      std::string type, fileOffset, address;
      if (fields >> type >> fileOffset >> address && type == "LOAD")
        start = std::min(start, std::stoull(address, nullptr, 16));
    }
    EXPECT_NE(start, ~0ull) << "no loaded segment in " << binary;
    std::ostringstream address;
    address << "0x" << std::hex << start + std::stoull(offset, nullptr, 16);
    return address.str();
  }
  const Outcome headers = RunToEnd("", {}, {prefix + "objdump", "-p", binary});
  EXPECT_EQ(headers.ending, ExitedWith(0)) << headers.error;
  std::istringstream lines(headers.output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string name, base;
    if (!(fields >> name >> base) || name != "ImageBase") continue;
    std::ostringstream address;
    address << "0x" << std::hex
            << std::stoull(base, nullptr, 16) + std::stoull(offset, nullptr, 16);
    return address.str();
  }
  ADD_FAILURE() << "no ImageBase in the headers of " << binary;
  return "";
}

// The addr2line that reads the program's debug information: the target's own
// unless PRUMER_ADDR2LINE names another (a cross build's).
std::string Addr2line() {
  const char* given = std::getenv("PRUMER_ADDR2LINE");
  if (given != nullptr && *given != '\0') return given;
  return Target().addr2line;
}

// The file that holds the debug information of the program under test.
std::string DebugInformation() {
  const std::string program = ProgramCommand().back();
  const std::string& separate = Target().separateDebugInformation;
  if (separate.empty()) return program;
  return program.substr(0, program.rfind('/') + 1) + separate;
}

// Where addr2line places `offset` in `binary`: a path as the program records
// it, relative to the source tree, and a line number.
struct SourcePlace {
  std::string path;
  int line = 0;
};

SourcePlace SourcePlaceOf(const std::string& binary, const std::string& offset) {
  const Outcome lookup =
      RunToEnd("", {}, {Addr2line(), "-e", binary, AddressOf(binary, offset)});
  EXPECT_EQ(lookup.ending, ExitedWith(0)) << lookup.error;
  // addr2line may append " (discriminator N)".
  const std::string place = lookup.output.substr(0, lookup.output.find_first_of(" \n"));
  const std::size_t colon = place.rfind(':');
  if (colon == std::string::npos || colon + 1 == place.size()) {
    ADD_FAILURE() << "addr2line gave no line: " << lookup.output;
    return {};
  }
  return {place.substr(0, colon), std::stoi(place.substr(colon + 1))};
}

std::string InSourceTree(const std::string& path) {
  return std::string(PRUMER_SOURCE_DIR) + "/" + path;
}

std::string LineOfFile(const std::string& path, int number) {
  std::ifstream file(InSourceTree(path));
  std::string line;
  for (int read = 0; read < number; ++read)
    if (!std::getline(file, line)) return "";
  return line;
}

// A source line's code, without its indent and its trailing comment.
std::string CodeOf(const std::string& line) {
  const std::string code = line.substr(0, line.find("//"));
  const std::size_t first = code.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return code.substr(first, code.find_last_not_of(" \t") + 1 - first);
}

TEST(FailureOffset, LeadsToTheFailedCheckInTheSource) {
  const std::string binary = DebugInformation();
  const std::string inputs[] = {"abc\n", "3\n4\nabc\n"};

  std::set<int> placesFound;
  for (const std::string& input : inputs) {
    SCOPED_TRACE(::testing::PrintToString(input));
    const std::optional<std::string> offset =
        ReportedOffset(RunToEnd(input).error, InvalidNumericInput);
    ASSERT_TRUE(offset);

    const SourcePlace place = SourcePlaceOf(binary, *offset);
    EXPECT_EQ(place.path, "src/dialogue/averaging.cpp");
    EXPECT_EQ(CodeOf(LineOfFile(place.path, place.line)), "CheckIo();") << place.line;
    placesFound.insert(place.line);
  }
  EXPECT_EQ(placesFound.size(), std::size(inputs)) << "two failed statements share one place";
}

// The statements of a run, each failed in turn by failing one read of its
// standard input or one write of its standard output (strace injects the
// failure into the n-th such call on the stream's path). The input "2, 5, 7,
// blank" has lines of one block each, so every statement that reads makes a
// read of its own; standard output is a character device, so every statement
// that writes makes a write of its own.
struct FailedStatement {
  const char* name;
  // "read" or "write", the n-th on the stream's path.
  const char* call;
  int occurrence;
  // The statement's check is marked "// statement: " and this name.
  const char* statement;
  // Standard output a file rather than a device: it is written at the end.
  bool outputToFile;

  friend void PrintTo(const FailedStatement& which, std::ostream* out) { *out << which.name; }
};

const FailedStatement FailedStatements[] = {
    {"CountPrompt", "write", 1, "count prompt", false},
    {"Count", "read", 1, "count", false},
    {"NumbersHeader", "write", 2, "numbers header", false},
    {"FirstNumber", "read", 2, "number", false},
    {"SecondNumber", "read", 3, "number", false},
    {"ListingHeader", "write", 3, "listing header", false},
    {"FirstListed", "write", 4, "listed number", false},
    {"SecondListed", "write", 5, "listed number", false},
    {"ListingEnd", "write", 6, "listing end", false},
    {"ResultLine", "write", 7, "result line", false},
    {"FinalWait", "read", 4, "final wait", false},
    {"NormalEnd", "write", 1, "normal end", true},
};

// The offset in a report of EInOutError, whatever its message.
std::optional<std::string> InOutErrorOffset(const std::string& error) {
  const std::string head = "Exception EInOutError in module " + Target().moduleName + " at ";
  constexpr std::size_t OffsetDigits = 8;
  if (!error.starts_with(head) || error.size() < head.size() + OffsetDigits) return std::nullopt;
  const std::string message = error.substr(head.size() + OffsetDigits + 3);
  const std::size_t lineEnd = message.find("\r\n");
  if (lineEnd == std::string::npos || lineEnd == 0) return std::nullopt;
  return ReportedOffset(error, message.substr(0, lineEnd - 1));
}

// The line number of the check that `which` names, in the source at `path`:
// the one line that carries its marker, which must be a check.
int CheckLineOf(const std::string& path, const FailedStatement& which) {
  const std::string marker = std::string("// statement: ") + which.statement;
  std::ifstream file(InSourceTree(path));
  std::vector<int> marked;
  int number = 0;
  for (std::string line; std::getline(file, line);) {
    ++number;
    if (!line.ends_with(marker)) continue;
    EXPECT_EQ(CodeOf(line), "CheckIo();") << path << ":" << number;
    marked.push_back(number);
  }
  if (marked.size() != 1) {
    ADD_FAILURE() << marked.size() << " lines marked " << marker << " in " << path;
    return 0;
  }
  return marked.front();
}

// A line that fills a read block of the program's input to its end.
std::string BlockLine(const std::string& word) {
  constexpr std::size_t BlockSize = 128;
  return word + std::string(BlockSize - 1 - word.size(), ' ') + "\n";
}

class FailedStatementOffset : public ::testing::TestWithParam<FailedStatement> {};

TEST_P(FailedStatementOffset, LeadsToThatStatementsCheck) {
  const FailedStatement& which = GetParam();
  const TemporaryFile input(BlockLine("2") + BlockLine("5") + BlockLine("7") + BlockLine("")),
      outputFile;
  const std::string device = "/dev/zero";
  const UniqueFd inputFd = input.Open(O_RDONLY);
  const UniqueFd outputFd =
      which.outputToFile ? outputFile.Open(O_WRONLY | O_TRUNC) : OpenOrThrow(device, O_WRONLY);
  const std::string failedPath = std::string_view(which.call) == "read" ? input.Path()
                                 : which.outputToFile                    ? outputFile.Path()
                                                                         : device;

  // A sanitized program's leak check cannot run under a tracer.
  const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
  const std::string noLeakCheck =
      sanitizerOptions != nullptr && *sanitizerOptions != '\0'
          ? std::string(sanitizerOptions) + ":detect_leaks=0"
          : "detect_leaks=0";
  std::vector<std::string> command = {
      "strace", "-f", "-qq", "-o", "/dev/null", "-E", "ASAN_OPTIONS=" + noLeakCheck,
      "-P", failedPath,
      "-e", std::string("inject=") + which.call + ":error=EIO:when=" +
                std::to_string(which.occurrence)};
  for (std::string& word : ProgramCommand()) command.push_back(std::move(word));
  RunningProgram program(
      {.input = Stream::Descriptor(inputFd.Get()), .output = Stream::Descriptor(outputFd.Get())},
      command);
  const Outcome outcome = program.Finish();
  ASSERT_EQ(outcome.ending, ExitedWith(1)) << outcome.error;
  const std::optional<std::string> offset = InOutErrorOffset(outcome.error);
  ASSERT_TRUE(offset) << ::testing::PrintToString(outcome.error);

  const SourcePlace place = SourcePlaceOf(DebugInformation(), *offset);
  ASSERT_EQ(place.path, "src/dialogue/averaging.cpp");
  EXPECT_EQ(place.line, CheckLineOf(place.path, which));
}

INSTANTIATE_TEST_SUITE_P(
    EachInTurn, FailedStatementOffset, ::testing::ValuesIn(FailedStatements),
    [](const ::testing::TestParamInfo<FailedStatement>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
