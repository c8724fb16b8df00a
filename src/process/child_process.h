// Runs another program as a child under limits: its standard input from a
// pipe or a file, its standard output and error captured, a time limit and
// an output limit, and at the end no process of its left running. Each
// system has a file of its own (linux.cpp, windows.cpp).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace prumer::process {

enum class InputKind { Pipe, File };

struct RunRequest {
  // The program and its arguments; the program is looked up on PATH when it
  // names no directory.
  std::vector<std::string> command;
  std::string input;
  InputKind inputKind = InputKind::Pipe;
  std::chrono::milliseconds timeLimit{5000};
  // Standard output and standard error together; a child that writes more
  // is stopped.
  std::size_t outputLimit = std::size_t{1} << 20;
};

enum class Ending {
  Exited,          // exitStatus holds its status
  Signalled,       // signal holds the signal (on Windows: never)
  TimedOut,        // stopped at the time limit
  OutputTooLarge,  // stopped at the output limit
  NotStarted,      // startError says why
};

struct RunResult {
  Ending ending = Ending::NotStarted;
  std::int64_t exitStatus = 0;
  int signal = 0;
  std::string standardOutput;
  std::string standardError;
  // Set when the child's standard input was closed by the child, or the
  // child ended, before all of the input was written: not a failure.
  bool inputLeftUnread = false;
  std::string startError;
};

// Waits for the child and for every process it started; a child that leaves
// a descendant holding its output is taken as ended when the child itself
// has ended, and the descendants are stopped.
RunResult Run(const RunRequest& request);

}  // namespace prumer::process
