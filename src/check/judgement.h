// A student's run held against prumer's: standard output byte for byte, the
// exit status and, after a failure, the report's message line; the first
// difference shown and explained in words.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "process/child_process.h"

namespace prumer::check {

// What prumer does on a case's input.
struct Expectation {
  std::string standardOutput;
  int exitStatus = 0;
  // The failure report's second line, its line end aside; empty after a
  // normal end. The first line names the module and an offset in its code,
  // which differ between builds, and is not compared.
  std::string failureMessage;
};

enum class LineEnds {
  Exact,  // CR LF wherever prumer writes it
  Any,    // LF alone accepted for CR LF
};

struct JudgeSettings {
  LineEnds lineEnds = LineEnds::Exact;
  // As the run was limited, to say so in words.
  std::chrono::milliseconds timeLimit{5000};
  std::size_t outputLimit = 0;
};

struct Judgement {
  bool passed = false;
  // What went wrong first, in one line; empty when passed.
  std::string reason;
  // Lines that show it: the expected and the actual line, and what else
  // differs; a passed case may have lines too, of what it did beside its
  // output.
  std::vector<std::string> details;
};

Judgement Judge(const Expectation& expected, const process::RunResult& actual,
                const JudgeSettings& settings);

// The second line of a failure report on standard error, its line end aside;
// empty when there is none.
std::string ReportMessageLine(const std::string& standardError);

}  // namespace prumer::check
