// Runs of the stand-in child (stand_in.cpp) under every way a run can end:
// how Run says it ended, the bytes it captured, and that nothing of the run
// is left afterwards, neither a process nor a descriptor.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "process/child_process.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using namespace std::chrono_literals;
using prumer::process::Ending;
using prumer::process::InputKind;
using prumer::process::RunRequest;
using prumer::process::RunResult;

// A run that ends by itself is given so long that reaching it means it hung.
constexpr std::chrono::milliseconds Patience = 10min;
// A child that never ends is stopped at this, whatever the machine's speed.
constexpr std::chrono::milliseconds HangLimit = 200ms;

std::filesystem::path OwnDirectory() {
#if defined(_WIN32)
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::filesystem::path(path).parent_path();
#else
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
#endif
}

std::string StandIn() { return (OwnDirectory() / PRUMER_STAND_IN).string(); }

RunRequest StandInRequest(const std::vector<std::string>& actions, std::string input = "") {
  RunRequest request;
  request.command = {StandIn()};
  request.command.insert(request.command.end(), actions.begin(), actions.end());
  request.input = std::move(input);
  request.timeLimit = Patience;
#if defined(PRUMER_SANITIZED)
  request.memoryLimit = 0;
#endif
  return request;
}

// Bytes of a recognisable pattern, more than a pipe holds at once.
std::string Pattern(std::size_t size, char seed = 0) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(seed)) % 251);
  return bytes;
}

// The descriptors or handles this process holds.
long OpenDescriptors() {
#if defined(_WIN32)
  DWORD count = 0;
  GetProcessHandleCount(GetCurrentProcess(), &count);
  return static_cast<long>(count);
#else
  // The C library's listing: the sanitizers take the C++ library's
  // directory iterator for a wrongly typed object.
  DIR* directory = opendir("/proc/self/fd");
  if (directory == nullptr) return -1;
  long count = 0;
  while (readdir(directory) != nullptr) ++count;
  closedir(directory);
  return count;
#endif
}

// No child of this process, running or unreaped.
void ExpectNoChild() {
#if !defined(_WIN32)
  int status;
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << "a child is left";
  EXPECT_EQ(errno, ECHILD);
#endif
}

// The process of that id has ended.
bool ProcessGone(long pid) {
#if defined(_WIN32)
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return true;
  const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
#else
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
#endif
}

struct Case {
  const char* name;
  std::vector<std::string> actions{};
  std::string input{};
  Ending ending = Ending::Exited;
  std::int64_t status = 0;  // the exit status, or the signal
  std::string output{};
  std::string error{};
  bool inputLeftUnread = false;
  InputKind inputKind = InputKind::Pipe;
  std::chrono::milliseconds timeLimit = Patience;
  std::size_t outputLimit = 1 << 20;

  friend void PrintTo(const Case& which, std::ostream* out) { *out << which.name; }
};

const std::string Echoed = Pattern(300000);
const std::string Unread = Pattern(4 << 20, 1);

#if defined(_WIN32)
// abort() ends a Windows program with status 3.
const Case Aborts{.name = "Aborts", .actions = {"print", "before", "abort"}, .ending = Ending::Exited,
                  .status = 3, .output = "before\n"};
#else
const Case Aborts{.name = "Aborts", .actions = {"print", "before", "abort"}, .ending = Ending::Signalled,
                  .status = SIGABRT, .output = "before\n"};
#endif

const Case Cases[] = {
    {.name = "EchoesAPipe", .actions = {"input-kind", "echo"}, .input = Echoed, .ending = Ending::Exited,
     .output = "pipe\n" + Echoed},
    {.name = "EchoesAFile", .actions = {"input-kind", "echo"}, .input = Echoed, .ending = Ending::Exited,
     .output = "file\n" + Echoed, .inputKind = InputKind::File},
    {.name = "EmptyInputEndsAtOnce", .actions = {"echo"}, .ending = Ending::Exited},
    {.name = "EmptyFile", .actions = {"input-kind", "echo"}, .ending = Ending::Exited, .output = "file\n",
     .inputKind = InputKind::File},
    {.name = "ExitStatus", .actions = {"exit", "7"}, .ending = Ending::Exited, .status = 7},
    {.name = "BothStreamsApart", .actions = {"print", "out", "error", "err", "exit", "1"},
     .ending = Ending::Exited, .status = 1, .output = "out\n", .error = "err\n"},
    {.name = "HangsTimedOut", .actions = {"hang"}, .ending = Ending::TimedOut, .timeLimit = HangLimit},
    {.name = "HangsReadingNothing", .actions = {"hang"}, .input = Unread, .ending = Ending::TimedOut,
     .timeLimit = HangLimit},
    {.name = "FloodsCutAtLimit", .actions = {"flood"}, .ending = Ending::OutputTooLarge,
     .output = std::string(100000, 'x'), .outputLimit = 100000},
    {.name = "ExactlyTheLimit", .actions = {"bytes", "100000"}, .ending = Ending::Exited,
     .output = std::string(100000, 'y'), .outputLimit = 100000},
    Aborts,
    {.name = "ClosesItsInput", .actions = {"close-input", "print", "closed"}, .input = Unread,
     .ending = Ending::Exited, .output = "closed\n", .inputLeftUnread = true},
    {.name = "NeverReadsItsInput", .actions = {"print", "ignored"}, .input = Unread, .ending = Ending::Exited,
     .output = "ignored\n", .inputLeftUnread = true},
};

class Endings : public ::testing::TestWithParam<Case> {};

TEST_P(Endings, EndsAsItShouldWithItsBytesAndLeavesNothing) {
  const Case& which = GetParam();
  const long descriptors = OpenDescriptors();
  RunRequest request = StandInRequest(which.actions, which.input);
  request.inputKind = which.inputKind;
  request.timeLimit = which.timeLimit;
  request.outputLimit = which.outputLimit;

  const RunResult result = prumer::process::Run(request);

  EXPECT_EQ(result.startError, "");
  EXPECT_EQ(result.ending, which.ending);
  EXPECT_EQ(result.ending == Ending::Signalled ? result.signal : result.exitStatus, which.status);
  // Compared as sizes first: a difference in megabytes would print them all.
  ASSERT_EQ(result.standardOutput.size(), which.output.size());
  EXPECT_TRUE(result.standardOutput == which.output);
  EXPECT_EQ(result.standardError, which.error);
  EXPECT_EQ(result.inputLeftUnread, which.inputLeftUnread);
  EXPECT_FALSE(result.descendantsLeftRunning) << "none of these children starts a process";
  EXPECT_EQ(OpenDescriptors(), descriptors);
  ExpectNoChild();
}

INSTANTIATE_TEST_SUITE_P(Table, Endings, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// Runs `request` with its time limit doubled each time until the child has
// written something before it was stopped: a child that never ends shows
// what it wrote however slowly it starts.
RunResult RunUntilItHasWritten(RunRequest request) {
  for (request.timeLimit = HangLimit;; request.timeLimit *= 2) {
    RunResult result = prumer::process::Run(request);
    if (!result.standardOutput.empty() || request.timeLimit > Patience) return result;
  }
}

// What a child wrote before it was stopped at the time limit is kept.
TEST(TimeLimit, KeepsWhatWasWritten) {
  const RunResult result = RunUntilItHasWritten(StandInRequest({"error", "also", "print", "before", "hang"}));
  EXPECT_EQ(result.ending, Ending::TimedOut) << result.startError;
  EXPECT_EQ(result.standardOutput, "before\n");
  EXPECT_EQ(result.standardError, "also\n");
  ExpectNoChild();
}

// The limit holds standard output and error together, each cut where the
// limit fell, whichever was read first.
TEST(OutputLimit, CountsBothStreamsTogether) {
  RunRequest request = StandInRequest({"error-bytes", "60000", "bytes", "50000", "hang"});
  request.outputLimit = 100000;
  const RunResult result = prumer::process::Run(request);
  EXPECT_EQ(result.ending, Ending::OutputTooLarge) << result.startError;
  EXPECT_EQ(result.standardOutput.size() + result.standardError.size(), 100000u);
  EXPECT_EQ(result.standardError, std::string(result.standardError.size(), 'e'));
  EXPECT_EQ(result.standardOutput, std::string(result.standardOutput.size(), 'y'));
}

// A child whose own child holds its output and lives on: the run ends with
// the child, says that it left the grandchild running, and the grandchild
// (on Linux in a session of its own, its parent gone) is no longer there
// when Run returns. A child stopped at its limit left nothing by itself.
TEST(Descendants, AreStoppedWhenTheChildEndsOrIsStopped) {
#if !defined(_WIN32)
  int subreaper = 0;
  if (prctl(PR_GET_CHILD_SUBREAPER, &subreaper) != 0)
    GTEST_SKIP() << "no child subreaper here (a user-mode emulator): a process in a session of its own escapes";
#endif
  struct Ends {
    const char* name;
    std::vector<std::string> actions;
    Ending ending;
    bool leftRunning;
  };
  for (const Ends& ends : {Ends{"ExitsLeavingIt", {"grandchild"}, Ending::Exited, true},
                           Ends{"HangsBesideIt", {"grandchild", "hang"}, Ending::TimedOut, false}}) {
    SCOPED_TRACE(ends.name);
    const RunRequest request = StandInRequest(ends.actions);
    const RunResult result = ends.ending == Ending::TimedOut ? RunUntilItHasWritten(request)
                                                             : prumer::process::Run(request);
    EXPECT_EQ(result.ending, ends.ending) << result.startError;
    EXPECT_EQ(result.descendantsLeftRunning, ends.leftRunning);
    ASSERT_FALSE(result.standardOutput.empty()) << result.standardError;
    const long grandchild = std::stol(result.standardOutput);
    EXPECT_TRUE(ProcessGone(grandchild)) << "grandchild " << grandchild << " left running";
    ExpectNoChild();
  }
}

// Runs side by side, each with its own input: none holds another's pipes
// open (which would leave a child waiting for the end of its input until its
// time limit), and each gets its own bytes back.
TEST(Parallel, RunsShareNothing) {
  const long descriptors = OpenDescriptors();
  constexpr int Threads = 8;
  constexpr int RunsEach = 4;
  std::atomic<int> right{0};
  std::vector<std::thread> threads;
  std::vector<std::string> failures(Threads);
  for (int t = 0; t < Threads; ++t) {
    threads.emplace_back([t, &right, &failures] {
      for (int r = 0; r < RunsEach; ++r) {
        const std::string input = Pattern(200000, static_cast<char>(t * RunsEach + r));
        RunRequest request = StandInRequest({"echo"}, input);
        request.outputLimit = input.size();
        request.inputKind = r % 2 == 0 ? InputKind::Pipe : InputKind::File;
        const RunResult result = prumer::process::Run(request);
        if (result.ending == Ending::Exited && result.exitStatus == 0 && result.standardOutput == input)
          ++right;
        else
          failures[t] += "run " + std::to_string(r) + ": ending " +
                         std::to_string(static_cast<int>(result.ending)) + " " + result.startError + "\n";
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& failure : failures) EXPECT_EQ(failure, "");
  EXPECT_EQ(right, Threads * RunsEach);
  EXPECT_EQ(OpenDescriptors(), descriptors);
  ExpectNoChild();
}

// A command that cannot run is said in one line, naming it.
TEST(NotStarted, SaysWhyInOneLine) {
  const std::filesystem::path notProgram = OwnDirectory() / "process_not_a_program.txt";
  std::ofstream(notProgram) << "not a program\n";
  struct Refused {
    std::vector<std::string> command;
    std::string start;
  };
  for (const Refused& refused : {Refused{{"prumer-no-such-command"}, "cannot run prumer-no-such-command: "},
                                 Refused{{notProgram.string()}, "cannot run " + notProgram.string() + ": "},
                                 Refused{{}, "no command given"}}) {
    SCOPED_TRACE(refused.start);
    RunRequest request;
    request.command = refused.command;
    request.input = "3\n";
    const long descriptors = OpenDescriptors();
    const RunResult result = prumer::process::Run(request);
    EXPECT_EQ(result.ending, Ending::NotStarted);
    EXPECT_TRUE(result.startError.starts_with(refused.start)) << result.startError;
    if (refused.start.ends_with(": ")) {
      EXPECT_GT(result.startError.size(), refused.start.size()) << "no reason given";
    }
    EXPECT_EQ(result.startError.find('\n'), std::string::npos) << result.startError;
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(OpenDescriptors(), descriptors);
    ExpectNoChild();
  }
  std::filesystem::remove(notProgram);
}

// The memory a child may take.
TEST(Limits, HoldTheChildsMemory) {
#if defined(_WIN32)
  if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr)
    GTEST_SKIP() << "Wine takes a job's memory limit but does not hold its processes to it";
#endif
#if defined(PRUMER_SANITIZED)
  GTEST_SKIP() << "a sanitized child maps more memory than any limit allows";
#else
  RunRequest taker = StandInRequest({"allocate", "256"});
  taker.memoryLimit = 64 << 20;
  EXPECT_EQ(prumer::process::Run(taker).exitStatus, 3) << "256 MiB taken under a limit of 64 MiB";
  taker.memoryLimit = RunRequest{}.memoryLimit;
  const RunResult allowed = prumer::process::Run(taker);
  EXPECT_EQ(allowed.ending, Ending::Exited);
  EXPECT_EQ(allowed.exitStatus, 0) << "256 MiB refused under the default limit";
#endif
}

#if !defined(_WIN32)
// The size of a file a child may write: the disk cannot be filled by it.
TEST(Limits, HoldTheChildsFiles) {
  const std::filesystem::path file = OwnDirectory() / "process_limit_file";
  RunRequest writer = StandInRequest({"write-file", file.string(), std::to_string(2 << 20)});
  writer.fileSizeLimit = 1 << 20;
  const RunResult written = prumer::process::Run(writer);
  EXPECT_EQ(written.ending, Ending::Signalled) << written.startError;
  EXPECT_EQ(written.signal, SIGXFSZ);
  EXPECT_EQ(std::filesystem::file_size(file), std::uintmax_t{1} << 20);
  std::filesystem::remove(file);
}
#endif

}  // namespace
