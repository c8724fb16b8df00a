// The whole program on arbitrary standard input. It runs in-process over the
// fake platform, the way the program entry runs it (the dialogue, the last
// write, the failure report), rather than by starting the built binary for
// each input: that would be far slower and give the fuzzer no coverage to
// follow. The end-to-end and large-input tests run the binary itself.
//
// Standard output is a pipe whose reader goes away after OutputBlockLimit
// blocks, which also bounds the runs with huge counts.
//
// Whatever the input: the exit status is 0 or 1; standard error is empty
// after 0 and holds exactly one well-formed report after 1; standard output
// is the start of a well-formed dialogue, all of it after 0, with the mean
// of the numbers it lists.
#include <fenv.h>

#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "console/code_page.h"
#include "console/console_input.h"
#include "console/console_output.h"
#include "console/failure.h"
#include "console/failure_report.h"
#include "console/io_check.h"
#include "dialogue/averaging.h"
#include "number/fixed_format.h"
#include "fake_platform.h"
#include "fuzz/fuzz_check.h"
#include "platform/platform.h"

namespace {

constexpr std::size_t OutputBlockLimit = 128;
constexpr std::int32_t ErrorPipeReaderGone = 232;

struct Run {
  int status;
  std::string output;
  std::vector<std::string> errorWrites;
};

Run RunProgram(const std::string& input) {
  prumer::test_support::FakePlatform system;
  system.ScriptInput(input);
  system.writeErrors.assign(OutputBlockLimit, 0);
  // Once gone, the reader stays gone.
  system.writeErrors.insert(system.writeErrors.end(), 4, ErrorPipeReaderGone);

  prumer::StandardInput = prumer::ConsoleInput{&system};
  prumer::StandardOutput = prumer::ConsoleOutput{&system};
  prumer::IoErrorCode = 0;

  fenv_t saved;
  fegetenv(&saved);
  prumer::platform::SetFloatingPointEnvironment();
  prumer::RecordAnsiCodePage();
  const int status =
      prumer::RunReportingFailures(prumer::RunUntilNormalEnd, prumer::StandardOutput, system);
  fesetenv(&saved);

  prumer::StandardInput = prumer::ConsoleInput{&prumer::platform::SystemPlatform()};
  prumer::StandardOutput = prumer::ConsoleOutput{&prumer::platform::SystemPlatform()};
  return {status, system.Output(), system.errorWrites};
}

// Takes the dialogue's pieces from the front of a text that may stop
// anywhere: a piece that the text ends inside still matches, and `ended`
// tells that nothing more is there to check.
class TranscriptReader {
 public:
  explicit TranscriptReader(std::string_view text) : rest_(text) {}

  bool ended() const { return ended_; }
  bool empty() const { return rest_.empty(); }
  char peek() const { return rest_.front(); }

  bool Literal(std::string_view expected) {
    const std::size_t length = std::min(rest_.size(), expected.size());
    if (rest_.substr(0, length) != expected.substr(0, length)) return false;
    rest_.remove_prefix(length);
    ended_ = length < expected.size();
    return true;
  }

  // The longest run of characters from `set`; at the end of the text the
  // run may be cut short.
  std::string_view Span(std::string_view set) {
    const std::size_t length = std::min(rest_.find_first_not_of(set), rest_.size());
    const std::string_view span = rest_.substr(0, length);
    rest_.remove_prefix(length);
    ended_ = rest_.empty();
    return span;
  }

 private:
  std::string_view rest_;
  bool ended_ = false;
};

struct Transcript {
  bool complete = false;
  std::vector<std::int64_t> listed;
  std::string meanText;
};

bool IsListedNumber(std::string_view text) {
  static const std::regex form("-?(0|[1-9][0-9]{0,9})");
  if (!std::regex_match(text.begin(), text.end(), form) || text == "-0") return false;
  const long long value = std::stoll(std::string(text));
  return value >= INT32_MIN && value <= INT32_MAX;
}

Transcript ReadTranscript(std::string_view output) {
  Transcript transcript;
  TranscriptReader reader(output);
  FUZZ_REQUIRE(reader.Literal("Zadej pocet: Zadej cisla\r\nVektor\r\n"));
  if (reader.ended()) return transcript;

  while (!reader.empty() && reader.peek() != '\r') {
    const std::string_view number = reader.Span("-0123456789");
    if (reader.ended()) return transcript;
    FUZZ_REQUIRE(IsListedNumber(number));
    transcript.listed.push_back(std::stoll(std::string(number)));
    FUZZ_REQUIRE(reader.Literal(", "));
    if (reader.ended()) return transcript;
  }

  FUZZ_REQUIRE(reader.Literal("\r\nPrumer je: "));
  if (reader.ended()) return transcript;
  const std::string_view mean = reader.Span(" -0123456789.");
  if (reader.ended()) return transcript;
  FUZZ_REQUIRE(reader.Literal("\r\n"));
  if (reader.ended()) return transcript;
  FUZZ_REQUIRE(reader.empty());

  static const std::regex meanForm(" *-?[0-9]+\\.[0-9]{2}");
  FUZZ_REQUIRE(std::regex_match(mean.begin(), mean.end(), meanForm) && mean.size() >= 6);
  transcript.meanText = mean;
  transcript.complete = true;
  return transcript;
}

// The mean of the listed numbers (the count is their number). Below 2^53
// both conversions are exact and the division rounds once, correctly.
std::string ExpectedMeanText(const std::vector<std::int64_t>& listed) {
  std::int64_t sum = 0;
  for (const std::int64_t value : listed) sum += value;
  FUZZ_REQUIRE(sum > -(std::int64_t{1} << 53) && sum < (std::int64_t{1} << 53));
  const double mean = listed.empty() ? 0.0
                                     : static_cast<double>(sum) /
                                           static_cast<double>(listed.size());
  char text[prumer::FixedTextCapacity];
  return std::string(text, prumer::FormatFixed(mean, 6, 2, text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Run run = RunProgram(std::string(reinterpret_cast<const char*>(data), size));
  const bool outputCut = run.output.size() == OutputBlockLimit * prumer::OutputBufferSize;

  FUZZ_REQUIRE(run.status == 0 || run.status == 1);
  const Transcript transcript = ReadTranscript(run.output);
  if (run.status == 0) {
    FUZZ_REQUIRE(run.errorWrites.empty());
    FUZZ_REQUIRE(transcript.complete);
    FUZZ_REQUIRE(transcript.meanText == ExpectedMeanText(transcript.listed));
    return 0;
  }

  FUZZ_REQUIRE(run.errorWrites.size() == 2 && run.errorWrites[1] == "\r\n");
  static const std::regex reportForm(
      "Exception EInOutError in module [^ \r\n]+ at [0-9A-F]{8}\\.\r\n(.*)\r\n");
  std::smatch report;
  FUZZ_REQUIRE(std::regex_match(run.errorWrites[0], report, reportForm));
  if (report[1] == "Invalid numeric input.") {
    // A word that is not a number stops the dialogue at its first check.
    FUZZ_REQUIRE(run.output == "Zadej pocet: " || run.output == "Zadej pocet: Zadej cisla\r\n");
  } else {
    FUZZ_REQUIRE(report[1] == "I/O error 232.");
    FUZZ_REQUIRE(outputCut && !transcript.complete);
  }
  return 0;
}
