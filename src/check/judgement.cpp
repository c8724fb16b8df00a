#include "check/judgement.h"

#include <algorithm>
#include <csignal>
#include <iterator>
#include <cstdint>
#include <optional>
#include <string_view>

#include "check/output_parts.h"
#include "check/visible_bytes.h"

namespace prumer::check {

namespace {

// How much of a long line is shown around its first difference.
constexpr std::size_t ShownBefore = 48;
constexpr std::size_t ShownAfter = 24;
// How much of what the student wrote beyond prumer's output is quoted.
constexpr std::size_t QuotedExtra = 24;

constexpr std::string_view ExpectedLabel = "  expected: ";
constexpr std::string_view ActualLabel = "  actual:   ";

struct Difference {
  std::size_t expected;
  std::size_t actual;
};

// The first byte at which the outputs part, or nothing when they agree.
std::optional<Difference> FirstDifference(std::string_view expected, std::string_view actual,
                                          LineEnds lineEnds) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < expected.size() && j < actual.size()) {
    if (expected[i] == actual[j]) {
      ++i;
      ++j;
    } else if (lineEnds == LineEnds::Any && expected.substr(i, 2) == "\r\n" && actual[j] == '\n') {
      i += 2;
      ++j;
    } else {
      break;
    }
  }
  if (i == expected.size() && j == actual.size()) return std::nullopt;
  return Difference{i, j};
}

std::size_t LineStart(std::string_view text, std::size_t offset) {
  const std::size_t lineFeed = offset == 0 ? std::string_view::npos : text.rfind('\n', offset - 1);
  return lineFeed == std::string_view::npos ? 0 : lineFeed + 1;
}

std::string_view LineFrom(std::string_view text, std::size_t start) {
  const std::size_t lineFeed = text.find('\n', start);
  return text.substr(start, lineFeed == std::string_view::npos ? std::string_view::npos
                                                               : lineFeed + 1 - start);
}

std::string Join(const std::vector<std::string>& pieces, std::size_t from, std::size_t to) {
  std::string joined;
  for (std::size_t k = from; k < std::min(to, pieces.size()); ++k) joined += pieces[k];
  return joined;
}

// The expected and the actual line, each shown from the same byte on and
// cut around the difference at `column`, and a caret under it.
std::vector<std::string> ShowLines(std::string_view expectedLine, std::string_view actualLine,
                                   std::size_t column) {
  const std::size_t expectedTrailing = TrailingBlanksStart(expectedLine);
  const std::vector<std::string> expectedPieces = ShowLine(expectedLine, expectedTrailing);
  // Over the shared start the actual line is shown as the expected one is.
  std::vector<std::string> actualPieces = ShowLine(actualLine.substr(0, column), expectedTrailing);
  const std::size_t actualTrailing = TrailingBlanksStart(actualLine);
  const std::vector<std::string> actualRest = ShowLine(
      actualLine.substr(column), actualTrailing > column ? actualTrailing - column : 0);
  actualPieces.insert(actualPieces.end(), actualRest.begin(), actualRest.end());

  const std::size_t from = column > ShownBefore ? column - ShownBefore : 0;
  const std::string lead = from > 0 ? "..." : "";
  const auto shown = [&](const std::vector<std::string>& pieces) {
    const std::size_t to = column + ShownAfter;
    return lead + Join(pieces, from, to) + (pieces.size() > to ? "..." : "");
  };
  const std::size_t caret = lead.size() + Join(expectedPieces, from, column).size();
  // Nothing is expected here: the output ends.
  const std::string expectedShown =
      expectedLine.empty() ? "(the end of the output)" : shown(expectedPieces);
  return {std::string(ExpectedLabel) + expectedShown,
          std::string(ActualLabel) + shown(actualPieces),
          std::string(ActualLabel.size() + caret, ' ') + "^"};
}

std::string QuotedByte(char byte) {
  if (byte == ' ') return "\" \" (a blank)";
  return "\"" + Visible(std::string_view(&byte, 1)) + "\"";
}

std::string Seconds(std::chrono::milliseconds time) {
  const auto count = time.count();
  std::string text = std::to_string(count / 1000);
  if (count % 1000 != 0) {
    std::string fraction = std::to_string(1000 + count % 1000).substr(1);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    text += "." + fraction;
  }
  return text + " s";
}

std::string SignalName(int signal) {
  struct Named {
    int number;
    // cppcheck-suppress unusedStructMember ; read through the entry that find_if gives
    const char* name;
  };
  static constexpr Named Names[] = {
    {SIGSEGV, "SIGSEGV, a bad memory access"},
    {SIGABRT, "SIGABRT, an abort"},
    {SIGFPE, "SIGFPE, an arithmetic fault such as a division by zero"},
    {SIGILL, "SIGILL, an illegal instruction"},
    {SIGTERM, "SIGTERM"},
    {SIGINT, "SIGINT"},
#if defined(SIGKILL)
    {SIGKILL, "SIGKILL"},
#endif
#if defined(SIGBUS)
    {SIGBUS, "SIGBUS, a bad memory access"},
#endif
#if defined(SIGPIPE)
    {SIGPIPE, "SIGPIPE, a write to a pipe nobody reads"},
#endif
  };
  const auto* const named = std::find_if(std::begin(Names), std::end(Names),
                                         [signal](const Named& n) { return n.number == signal; });
  if (named == std::end(Names)) return std::to_string(signal);
  return std::to_string(signal) + " (" + named->name + ")";
}

// The first difference of standard output as a reason, and the lines that show it.
std::string OutputDifference(const Expectation& expected, const process::RunResult& actual,
                             const Difference& difference, const JudgeSettings& settings,
                             std::vector<std::string>& lines) {
  const std::string_view want = expected.standardOutput;
  const std::string_view got = actual.standardOutput;
  const std::size_t actualStart = LineStart(got, difference.actual);
  const std::size_t column = difference.actual - actualStart;
  const std::size_t line =
      1 + static_cast<std::size_t>(std::count(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(actualStart), '\n'));

  const OutputPart part = PartAt(want, difference.expected);
  const PartWords words = DescribePart(want, part, difference.expected);
  std::string reason = "standard output differs at byte " + std::to_string(difference.actual + 1) +
                       " (line " + std::to_string(line) + ", column " +
                       std::to_string(column + 1) + "): expected ";
  if (difference.expected < want.size()) reason += QuotedByte(want[difference.expected]) + ", ";
  reason += words.what + ", got ";
  std::string rule = words.rule;
  if (difference.actual >= got.size()) {
    reason += "the end of the output";
  } else if (part.kind == PartKind::Beyond) {
    const std::string_view extra = got.substr(difference.actual);
    reason += "\"" + Visible(extra.substr(0, QuotedExtra)) + "\"" +
              (extra.size() > QuotedExtra ? " and more" : "");
    if (expected.exitStatus != 0 && extra.starts_with("Exception ")) {
      rule = "The failure report belongs on standard error, not on standard output.";
    }
  } else {
    reason += QuotedByte(got[difference.actual]);
    if (part.kind == PartKind::LineEnd && got[difference.actual] == '\n' &&
        settings.lineEnds == LineEnds::Exact) {
      rule += " LF alone is accepted with --line-ends any.";
    }
  }
  if (!rule.empty()) reason += ". " + rule;

  const std::size_t expectedStart = difference.expected - column;
  const std::vector<std::string> shown =
      ShowLines(LineFrom(want, expectedStart), LineFrom(got, actualStart), column);
  lines.insert(lines.end(), shown.begin(), shown.end());
  return reason;
}

std::string EndingReason(const Expectation& expected, const process::RunResult& actual,
                         const JudgeSettings& settings) {
  switch (actual.ending) {
    case process::Ending::TimedOut: {
      std::string reason = "did not end within " + Seconds(settings.timeLimit) +
                           " and was stopped, with every process it started";
      if (actual.standardOutput == expected.standardOutput) {
        reason += "; its output was complete, so it may be waiting for the final Enter: prumer "
                  "ends when its input ends, the final wait too";
      }
      return reason;
    }
    case process::Ending::OutputTooLarge:
      return "wrote more than " + std::to_string(settings.outputLimit) +
             " bytes, far more than prumer's " +
             std::to_string(expected.standardOutput.size() + expected.failureMessage.size()) +
             " here, and was stopped";
    case process::Ending::Signalled: return "was ended by signal " + SignalName(actual.signal);
    case process::Ending::NotStarted: return "could not be started: " + actual.startError;
    case process::Ending::Exited: break;
  }
  return {};
}

std::string StatusReason(const Expectation& expected, std::int64_t status) {
  std::string reason = "exit status " + std::to_string(status) + ", expected " +
                       std::to_string(expected.exitStatus);
  if (expected.exitStatus == 1) reason += ": prumer ends with 1 after it reports a failure";
  if (expected.exitStatus == 0) reason += ": prumer ends normally here";
  return reason;
}

std::string MessageReason(const Expectation& expected, const std::string& standardError) {
  const std::string message = ReportMessageLine(standardError);
  const std::string want = "\"" + Visible(expected.failureMessage) + "\"";
  if (message.empty()) {
    std::string reason = "standard error holds no failure report with its message line " + want +
                         " as the second line";
    if (!standardError.empty()) {
      reason += "; it holds \"" + Visible(std::string_view(standardError).substr(0, QuotedExtra)) +
                "\"" + (standardError.size() > QuotedExtra ? " and more" : "");
    }
    return reason;
  }
  return "the failure report's message line is \"" + Visible(message) + "\", expected " + want;
}

}  // namespace

std::string ReportMessageLine(const std::string& standardError) {
  const std::size_t firstEnd = standardError.find('\n');
  if (firstEnd == std::string::npos) return {};
  const std::size_t secondEnd = standardError.find('\n', firstEnd + 1);
  std::string line = standardError.substr(firstEnd + 1, secondEnd == std::string::npos
                                                            ? std::string::npos
                                                            : secondEnd - firstEnd - 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

Judgement Judge(const Expectation& expected, const process::RunResult& actual,
                const JudgeSettings& settings) {
  // Each reason with the lines that show it.
  struct Found {
    std::string reason;
    std::vector<std::string> lines;
  };
  std::vector<Found> found;
  if (actual.ending != process::Ending::Exited) {
    found.push_back({EndingReason(expected, actual, settings), {}});
  }
  if (const std::optional<Difference> difference =
          FirstDifference(expected.standardOutput, actual.standardOutput, settings.lineEnds)) {
    Found output;
    output.reason = OutputDifference(expected, actual, *difference, settings, output.lines);
    found.push_back(std::move(output));
  }
  if (actual.ending == process::Ending::Exited) {
    if (actual.exitStatus != expected.exitStatus) {
      found.push_back({StatusReason(expected, actual.exitStatus), {}});
    }
    if (!expected.failureMessage.empty() &&
        ReportMessageLine(actual.standardError) != expected.failureMessage) {
      found.push_back({MessageReason(expected, actual.standardError), {}});
    }
  }

  Judgement judgement;
  judgement.passed = found.empty();
  for (std::size_t k = 0; k < found.size(); ++k) {
    if (k == 0) {
      judgement.reason = found[k].reason;
    } else {
      judgement.details.push_back("  also: " + found[k].reason);
    }
    judgement.details.insert(judgement.details.end(), found[k].lines.begin(), found[k].lines.end());
  }
  // Said, but not judged: the output is what is held against prumer's.
  if (actual.descendantsLeftRunning) {
    judgement.details.emplace_back("  also: it ended but left a process it started running; prumer-check stopped it");
  }
  if (!judgement.passed && actual.inputLeftUnread) {
    judgement.details.emplace_back("  note: it left part of its input unread");
  }
  return judgement;
}

}  // namespace prumer::check
