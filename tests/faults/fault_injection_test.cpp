// One read of standard input or one write of standard output disturbed at a
// time, at the first, second, middle and last such call of a run of a few
// thousand numbers. A transient fault (an interrupted call, a descriptor not
// ready, a short transfer) changes nothing the user sees; a hard one ends the
// run with the report of its code, the output written so far being a byte
// prefix of the undisturbed run's.
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "e2e/report_form.h"
#include "faults/fault_run.h"

namespace faults {
namespace {

enum class Transfer { Read, Write };
enum class Position { First, Second, Middle, Last };

struct Fault {
  const char* name;
  // Empty for a transient fault.
  const char* message;
};

const Fault Faults[] = {{"EINTR", ""},
                        {"EAGAIN", ""},
                        {"short", ""},
                        {"EIO", "I/O error 1117"},
                        {"ENOSPC", "I/O error 112"},
                        {"EPIPE", "I/O error 232"}};

const e2e::TemporaryFile& Input() {
  static const e2e::TemporaryFile input([] {
    constexpr int Count = 3000;
    std::string text = std::to_string(Count) + "\n";
    for (int i = 0; i < Count; ++i) text += std::to_string(i * 7919 % 200001 - 100000) + "\n";
    return text + "\n";
  }());
  return input;
}

// A run with the injector preloaded, and the calls it counted.
struct InjectedRun {
  Outcome outcome;
  long reads = 0;
  long writes = 0;
};

InjectedRun RunInjected(OutputKind kind, const std::string& fault) {
  const e2e::TemporaryFile counts;
  std::vector<std::string> prefix = {"env", std::string("LD_PRELOAD=") + PRUMER_FAULT_INJECTOR,
                                     "PRUMER_FAULT_COUNTS=" + counts.Path()};
  if (!fault.empty()) prefix.push_back("PRUMER_FAULT=" + fault);
  InjectedRun run{RunOn(Input(), kind, Through(prefix))};
  std::ifstream(counts.Path()) >> run.reads >> run.writes;
  return run;
}

const InjectedRun& Undisturbed(OutputKind kind) {
  static std::map<OutputKind, InjectedRun> runs;
  auto found = runs.find(kind);
  if (found == runs.end()) found = runs.emplace(kind, RunInjected(kind, "")).first;
  return found->second;
}

long CallIndex(Position position, long calls) {
  switch (position) {
    case Position::First: return 1;
    case Position::Second: return 2;
    case Position::Middle: return (calls + 1) / 2;
    case Position::Last: return calls;
  }
  return 0;
}

// The second line of a report, "no report" when there is none.
std::string ReportedMessage(const std::string& error) {
  const std::size_t start = error.find("\r\n");
  if (start == std::string::npos) return error.empty() ? "no report" : error;
  return error.substr(start + 2, error.find("\r\n", start + 2) - start - 2);
}

using Case = std::tuple<OutputKind, Transfer, Position, Fault>;

std::string CaseName(const Case& which) {
  const auto& [kind, transfer, position, fault] = which;
  static const char* const Positions[] = {"First", "Second", "Middle", "Last"};
  return std::string(kind == OutputKind::File ? "File" : "Pipe") +
         (transfer == Transfer::Read ? "Read" : "Write") +
         Positions[static_cast<int>(position)] + "_" + fault.name;
}

// Names the case where a failure is reported, rather than its bytes; found
// through the namespace of the tuple's own types.
void PrintTo(const Case& which, std::ostream* out) { *out << CaseName(which); }

class FaultInjection : public ::testing::TestWithParam<Case> {};

TEST_P(FaultInjection, TransientChangesNothingHardEndsWithItsReport) {
  PRUMER_SKIP_WHEN_SANITIZED();
  const auto& [kind, transfer, position, fault] = GetParam();
  const InjectedRun& undisturbed = Undisturbed(kind);
  ASSERT_EQ(undisturbed.outcome.ending, e2e::ExitedWith(0)) << undisturbed.outcome.error;
  ASSERT_GE(std::min(undisturbed.reads, undisturbed.writes), 2) << "too few calls to disturb";

  const long k = CallIndex(position, transfer == Transfer::Read ? undisturbed.reads
                                                                : undisturbed.writes);
  const std::string setting = std::string(transfer == Transfer::Read ? "read " : "write ") +
                              std::to_string(k) + " " + fault.name;
  const InjectedRun disturbed = RunInjected(kind, setting);
  const Outcome& outcome = disturbed.outcome;
  const std::string& expected = undisturbed.outcome.output;

  std::cout << "[ outcome  ] " << CaseName(GetParam()) << " (call " << k << "): "
            << ::testing::PrintToString(outcome.ending) << ", " << outcome.output.size() << " of "
            << expected.size() << " bytes, " << ReportedMessage(outcome.error) << "\n";
  if (*fault.message == '\0') {
    // The call was disturbed: what it did not transfer took one more call.
    EXPECT_GT(transfer == Transfer::Read ? disturbed.reads : disturbed.writes, k);
    EXPECT_GT(disturbed.reads + disturbed.writes, undisturbed.reads + undisturbed.writes);
    EXPECT_TRUE(outcome.output == expected) << "output differs from the undisturbed run's";
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.ending, e2e::ExitedWith(0));
  } else {
    EXPECT_TRUE(expected.starts_with(outcome.output))
        << "output is no prefix of the undisturbed run's";
    EXPECT_TRUE(e2e::IsReport(outcome.error, fault.message));
    EXPECT_EQ(outcome.ending, e2e::ExitedWith(1));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Matrix, FaultInjection,
    ::testing::Combine(::testing::Values(OutputKind::File, OutputKind::Pipe),
                       ::testing::Values(Transfer::Read, Transfer::Write),
                       ::testing::Values(Position::First, Position::Second, Position::Middle,
                                         Position::Last),
                       ::testing::ValuesIn(Faults)),
    [](const ::testing::TestParamInfo<Case>& info) { return CaseName(info.param); });

struct SystemError {
  const char* name;
  const char* message;

  friend void PrintTo(const SystemError& which, std::ostream* out) { *out << which.name; }
};

class SystemErrors : public ::testing::TestWithParam<SystemError> {};

// Every error a read or a write may meet is reported with its message, the
// system's own code where the program gives it no meaning of its own.
TEST_P(SystemErrors, AFailedReadOrWriteIsReportedWithItsMessage) {
  PRUMER_SKIP_WHEN_SANITIZED();
  for (const char* call : {"read", "write"}) {
    SCOPED_TRACE(call);
    const Outcome outcome =
        RunInjected(OutputKind::File, std::string(call) + " 1 " + GetParam().name).outcome;
    EXPECT_TRUE(e2e::IsReport(outcome.error, GetParam().message));
    EXPECT_EQ(outcome.ending, e2e::ExitedWith(1));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SystemErrors,
    ::testing::Values(SystemError{"ENOENT", "File not found"},
                      SystemError{"EMFILE", "Too many open files"},
                      SystemError{"ENFILE", "Too many open files"},
                      SystemError{"EACCES", "File access denied"},
                      SystemError{"EPERM", "File access denied"},
                      SystemError{"EROFS", "File access denied"},
                      SystemError{"ENOSPC", "I/O error 112"}, SystemError{"EDQUOT", "I/O error 112"},
                      SystemError{"EPIPE", "I/O error 232"}, SystemError{"EISDIR", "I/O error 1"},
                      SystemError{"EINVAL", "I/O error 87"}, SystemError{"EFBIG", "I/O error 223"},
                      SystemError{"EIO", "I/O error 1117"}, SystemError{"ENXIO", "I/O error 31"}),
    [](const ::testing::TestParamInfo<SystemError>& info) { return info.param.name; });

}  // namespace
}  // namespace faults
