// Runs another program as a child under limits: its standard input from a
// pipe or a file, its standard output and error captured, a time limit and
// an output limit, and at the end no process of its left running. Each
// system has a file of its own (linux.cpp, windows.cpp).
//
// Run may be called from several threads at once: two runs share nothing.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace prumer::process {

// A pipe, written while the output is read; or a file of the input's bytes
// (on Linux an anonymous file in memory, on Windows a temporary file deleted
// when the child ends), as a grader redirecting a file would give it.
enum class InputKind { Pipe, File };

struct RunRequest {
  // The program and its arguments; the program is looked up on PATH when it
  // names no directory.
  std::vector<std::string> command;
  std::string input;
  InputKind inputKind = InputKind::Pipe;
  // Counted from the start of the child; at the limit the child and every
  // process it started are stopped.
  std::chrono::milliseconds timeLimit{5000};
  // Standard output and standard error together; a child that writes more
  // is stopped.
  std::size_t outputLimit = std::size_t{1} << 20;
  // The memory the child may take (Linux: its data, each process; Windows:
  // the committed memory of the child and its descendants together), and the
  // largest file it may write (Linux only). 0 for no limit, which a child
  // built with the address sanitizer needs: it maps terabytes of shadow.
  std::uint64_t memoryLimit = std::uint64_t{2} << 30;
  std::uint64_t fileSizeLimit = std::uint64_t{64} << 20;
};

enum class Ending {
  Exited,          // exitStatus holds its status (on Windows: the process's exit code)
  Signalled,       // signal holds the signal (on Windows: never)
  TimedOut,        // stopped at the time limit
  OutputTooLarge,  // stopped at the output limit; the output kept is the first outputLimit bytes
  // The run could not be made: the command was not found or is not
  // executable, or this process could not make its pipes, start the child,
  // write its input or watch it. startError says why, in one line.
  NotStarted,
};

struct RunResult {
  Ending ending = Ending::NotStarted;
  std::int64_t exitStatus = 0;
  int signal = 0;
  // What the child wrote before it ended or was stopped.
  std::string standardOutput;
  std::string standardError;
  // Set when the child's standard input was closed by the child, or the
  // child ended, before all of the input was written: not a failure.
  bool inputLeftUnread = false;
  // Set when the child ended by itself (Exited or Signalled) while processes
  // it had started were still running; they were stopped with the run.
  bool descendantsLeftRunning = false;
  std::string startError;
};

// Waits for the child; when it ends, or is stopped, every process it started
// is stopped too, and Run returns only once none of them is left. A
// descendant still holding the child's output does not keep the run going:
// the run ends with the child itself.
RunResult Run(const RunRequest& request);

}  // namespace prumer::process
