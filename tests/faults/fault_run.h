// Runs of the built program for the fault suites: standard input a file,
// standard output a file or a pipe, the program started through a command
// that prepares its process (a preloaded library, a resource limit).
#pragma once

#include <fcntl.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/run_program.h"

namespace faults {

using e2e::Outcome;

enum class OutputKind { File, Pipe };

// `prefix` (an argument list) followed by the program under test.
inline std::vector<std::string> Through(std::vector<std::string> prefix) {
  for (std::string& word : e2e::ProgramCommand()) prefix.push_back(std::move(word));
  return prefix;
}

// Runs `command` on `input` to its end; the output is the whole of standard
// output whichever kind it was.
inline Outcome RunOn(const e2e::TemporaryFile& input, OutputKind kind,
                     const std::vector<std::string>& command) {
  const e2e::UniqueFd inputFd = input.Open(O_RDONLY);
  if (kind == OutputKind::Pipe) {
    e2e::RunningProgram program({.input = e2e::Stream::Descriptor(inputFd.Get())}, command);
    return program.Finish();
  }
  const e2e::TemporaryFile output;
  const e2e::UniqueFd outputFd = output.Open(O_WRONLY | O_TRUNC);
  e2e::RunningProgram program({.input = e2e::Stream::Descriptor(inputFd.Get()),
                               .output = e2e::Stream::Descriptor(outputFd.Get())},
                              command);
  Outcome outcome = program.Finish();
  outcome.output = output.Content();
  return outcome;
}

// The preloaded injector and the address-space limits would meet the
// sanitizers' own run-time library and its vast reservations.
#if defined(PRUMER_SANITIZED)
#define PRUMER_SKIP_WHEN_SANITIZED()                                                   \
  GTEST_SKIP() << "a sanitized program can neither take a preloaded library before " \
                  "its run-time library nor run under an address-space limit"
#else
#define PRUMER_SKIP_WHEN_SANITIZED() static_cast<void>(0)
#endif

}  // namespace faults
