// Runs one command under Run, on "3\n4\n8\n16\n\n" as its input, and prints
// how the run ended and what it left in this process:
//
//   ending <Exited|Signalled|TimedOut|OutputTooLarge|NotStarted>
//   status <exit status or signal>
//   output <standard output's bytes, line ends as \n>
//   reason <startError>
//   descriptors-left <descriptors open after the run less those before>
//   children-left <children of this process after the run>
//
//   process_probe [--file] [--time-limit MS] [--spend-fork] COMMAND...
//
// --spend-fork makes one fork of its own first, and reaps it: strace counts
// each process's calls apart, so a fault injected into the first fork then
// meets this one, or, when strace follows children, the shepherd's.
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "process/child_process.h"

namespace {

using prumer::process::Ending;

// The C library's calls rather than the C++ library's, here and below: the
// sanitizers' checks of those make pipes and writes of their own, which
// would meet the faults injected for the run.
long OpenDescriptors() {
  DIR* directory = opendir("/proc/self/fd");
  if (directory == nullptr) return -1;
  long count = 0;
  while (readdir(directory) != nullptr) ++count;
  closedir(directory);
  return count;
}

const char* Name(Ending ending) {
  switch (ending) {
    case Ending::Exited: return "Exited";
    case Ending::Signalled: return "Signalled";
    case Ending::TimedOut: return "TimedOut";
    case Ending::OutputTooLarge: return "OutputTooLarge";
    case Ending::NotStarted: return "NotStarted";
  }
  return "?";
}

std::string Escaped(const std::string& bytes) {
  std::string text;
  for (char c : bytes) text += c == '\n' ? std::string("\\n") : std::string(1, c);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  prumer::process::RunRequest request;
  request.input = "3\n4\n8\n16\n\n";
  request.timeLimit = std::chrono::minutes(10);
  int next = 1;
  for (; next < argc && std::string(argv[next]).starts_with("--"); ++next) {
    const std::string option = argv[next];
    if (option == "--file") {
      request.inputKind = prumer::process::InputKind::File;
    } else if (option == "--time-limit" && next + 1 < argc) {
      request.timeLimit = std::chrono::milliseconds(std::stol(argv[++next]));
    } else if (option == "--spend-fork") {
      const pid_t spent = fork();
      if (spent == 0) _exit(0);
      if (spent > 0) waitpid(spent, nullptr, 0);
    } else {
      std::fprintf(stderr, "process_probe: unknown option %s\n", option.c_str());
      return 2;
    }
  }
  request.command.assign(argv + next, argv + argc);
#if defined(PRUMER_SANITIZED)
  request.memoryLimit = 0;
#endif

  const long descriptors = OpenDescriptors();
  const prumer::process::RunResult result = prumer::process::Run(request);
  const long descriptorsLeft = OpenDescriptors() - descriptors;
  // Ended ones not reaped, and one more for any still running.
  long children = 0;
  for (;;) {
    int status;
    const pid_t child = waitpid(-1, &status, WNOHANG);
    if (child > 0) {
      ++children;
      continue;
    }
    if (child == 0) ++children;
    break;
  }

  std::printf("ending %s\nstatus %lld\noutput %s\nreason %s\ndescriptors-left %ld\nchildren-left %ld\n",
              Name(result.ending),
              static_cast<long long>(result.ending == Ending::Signalled ? result.signal : result.exitStatus),
              Escaped(result.standardOutput).c_str(), result.startError.c_str(), descriptorsLeft, children);
  return 0;
}
