// Runs a program with its three standard streams on pipes: standard input
// fed and standard output taken piece by piece, so neither has to be held
// whole, standard error collected.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace prumer::test_support {

// The next piece of standard input; an empty piece closes it.
using InputSource = std::function<std::string()>;
// Takes a piece of standard output; returning false closes the pipe, as a
// reader that goes away does.
using OutputSink = std::function<bool(std::string_view)>;

struct ProcessResult {
  // The exit status, or -1 when a signal ended the process.
  int exitStatus = -1;
  int terminatingSignal = 0;
  bool timedOut = false;
  // ru_maxrss of the process, in KiB.
  long peakMemoryKib = 0;
  std::string errorOutput;
};

// The test process forks while holding no large buffers: a forked child's
// peak memory starts from what the parent had resident at the fork. A run
// that outlasts the suites' patience is killed.
ProcessResult RunProcess(const std::string& path, const InputSource& input,
                         const OutputSink& output);

}  // namespace prumer::test_support
