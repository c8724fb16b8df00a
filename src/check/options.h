// prumer-check's command line.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "check/judgement.h"
#include "process/child_process.h"

namespace prumer::check {

enum class Task {
  Check,     // run COMMAND on every case
  Export,    // write every case as NAME.in and NAME.ans
  Validate,  // judge one output given on standard input
  List,      // print the cases' names
  Help,
  Version,
};

struct Options {
  Task task = Task::Check;
  bool builtIn = true;
  std::vector<std::filesystem::path> caseDirectories;
  std::uint64_t randomCount = 0;
  std::uint64_t seed = 1;
  // Only the cases of these names, when any are given.
  std::vector<std::string> selected;
  LineEnds lineEnds = LineEnds::Exact;
  std::chrono::milliseconds timeLimit{5000};
  unsigned jobs = 1;
  process::InputKind inputKind = process::InputKind::Pipe;
  // MiB a case's program may take; 0 for no limit.
  std::uint64_t memoryLimit = 2048;
  std::vector<std::string> command;
  std::filesystem::path exportDirectory;
  std::filesystem::path validateInput;
  std::filesystem::path validateAnswer;
  std::filesystem::path feedbackDirectory;
};

// The arguments after the program's name. Throws UsageError, whose text says
// what is wrong, for a command line that asks nothing sensible.
Options ParseOptions(const std::vector<std::string>& arguments);

struct UsageError {
  std::string text;
};

// --help's text, lines ending with LF.
extern const char* const HelpText;

}  // namespace prumer::check
