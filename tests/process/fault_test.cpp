// The unit's system calls failed one at a time by strace, in the process
// that runs the child (the probe), or, where strace follows children, in the
// shepherd and the child before its exec. A hard fault must end the run with
// a one-line reason; a transient one (an interrupted call, a pipe not ready)
// must change nothing. Either way nothing of the run is left: no descriptor
// or child in the probe, and no stand-in running.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const std::string Echoed = "3\\n4\\n8\\n16\\n\\n";

struct Fault {
  const char* name;
  std::vector<std::string> strace;
  std::vector<std::string> probeOptions;
  std::string ending;
  // For NotStarted, the reason; else the output.
  std::string said;

  friend void PrintTo(const Fault& which, std::ostream* out) { *out << which.name; }
};

std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// What the probe printed, by its lines' first words.
std::map<std::string, std::string> RunProbe(const std::vector<std::string>& command) {
  std::string line;
  for (const std::string& word : command) line += Quoted(word) + " ";
  std::map<std::string, std::string> said;
  std::FILE* probe = popen((line + "2>&1").c_str(), "r");
  if (probe == nullptr) return said;
  std::string text;
  char buffer[4096];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, probe)) > 0) text.append(buffer, count);
  const int status = pclose(probe);
  std::istringstream lines(text);
  for (std::string each; std::getline(lines, each);) {
    const std::size_t space = each.find(' ');
    said[each.substr(0, space)] = space == std::string::npos ? "" : each.substr(space + 1);
  }
  said["probe-status"] = std::to_string(status);
  said["text"] = text;
  return said;
}

const std::string StandIn = PRUMER_STAND_IN_PATH;

const Fault Faults[] = {
    {"FirstPipe", {"-e", "inject=pipe2:error=EMFILE:when=1"}, {}, "NotStarted",
     "cannot make a pipe: Too many open files"},
    {"LastPipe", {"-e", "inject=pipe2:error=ENFILE:when=5"}, {}, "NotStarted",
     "cannot make a pipe: Too many open files in system"},
    {"InputFile", {"-e", "inject=memfd_create:error=ENOMEM"}, {"--file"}, "NotStarted",
     "cannot make the input file: Cannot allocate memory"},
    {"Fork", {"-e", "inject=clone:error=EAGAIN:when=1"}, {}, "NotStarted",
     "cannot start a process: Resource temporarily unavailable"},
    {"ShepherdsFork", {"-f", "-e", "inject=clone:error=EAGAIN:when=1"}, {"--spend-fork"}, "NotStarted",
     "cannot start a process: Resource temporarily unavailable"},
    {"SubreaperRefused", {"-f", "-e", "inject=prctl:error=EPERM:when=1"}, {}, "NotStarted",
     "cannot start a process: Operation not permitted"},
    // A system without one: the run goes on.
    {"SubreaperUnknown", {"-f", "-e", "inject=prctl:error=EINVAL:when=1"}, {}, "Exited", Echoed},
    {"Exec", {"-f", "-P", StandIn, "-e", "inject=execve:error=EACCES"}, {}, "NotStarted",
     "cannot run " + StandIn + ": Permission denied"},
    {"InputWrite", {"-e", "inject=write:error=EIO:when=1"}, {}, "NotStarted",
     "cannot write the command's input: Input/output error"},
    {"Poll", {"-e", "inject=poll:error=ENOMEM:when=1"}, {}, "NotStarted",
     "cannot wait for the command: Cannot allocate memory"},
    {"PollInterrupted", {"-e", "inject=poll:error=EINTR:when=1..3"}, {}, "Exited", Echoed},
    {"InputWriteNotReady", {"-e", "inject=write:error=EAGAIN:when=1"}, {}, "Exited", Echoed},
    {"InputWriteInterrupted", {"-e", "inject=write:error=EINTR:when=1"}, {}, "Exited", Echoed},
    {"WaitInterrupted", {"-e", "inject=wait4:error=EINTR:when=1"}, {}, "Exited", Echoed},
};

class InjectedFault : public ::testing::TestWithParam<Fault> {};

TEST_P(InjectedFault, EndsClearlyAndLeavesNothing) {
  const Fault& fault = GetParam();
  const std::filesystem::path pidFile = std::filesystem::temp_directory_path() /
                                        ("prumer-process-fault-" + std::to_string(getpid()));
  std::filesystem::remove(pidFile);

  // A sanitized probe's leak check cannot run under a tracer.
  const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
  std::vector<std::string> command = {
      "strace", "-qq", "-o", "/dev/null", "-E",
      "ASAN_OPTIONS=" + (sanitizerOptions != nullptr && *sanitizerOptions != '\0'
                             ? std::string(sanitizerOptions) + ":detect_leaks=0"
                             : std::string("detect_leaks=0"))};
  command.insert(command.end(), fault.strace.begin(), fault.strace.end());
  command.push_back(PRUMER_PROCESS_PROBE);
  command.insert(command.end(), fault.probeOptions.begin(), fault.probeOptions.end());
  // The stand-in echoes its input; after a hard fault it hangs, so that it
  // would be seen if it were left running.
  for (const std::string& word : {StandIn, std::string("pid-file"), pidFile.string(), std::string("echo")})
    command.push_back(word);
  if (fault.ending != "Exited") command.push_back("hang");

  std::map<std::string, std::string> said = RunProbe(command);
  SCOPED_TRACE(said["text"]);
  ASSERT_EQ(said["probe-status"], "0");
  EXPECT_EQ(said["ending"], fault.ending);
  EXPECT_EQ(fault.ending == "NotStarted" ? said["reason"] : said["output"], fault.said);
  EXPECT_EQ(said["descriptors-left"], "0");
  EXPECT_EQ(said["children-left"], "0");
  // Started or not, the stand-in is not running.
  long pid = 0;
  if (std::ifstream(pidFile) >> pid) {
    EXPECT_NE(kill(static_cast<pid_t>(pid), 0), 0) << "stand-in " << pid << " left running";
    EXPECT_EQ(errno, ESRCH);
  }
  std::filesystem::remove(pidFile);
}

INSTANTIATE_TEST_SUITE_P(Table, InjectedFault, ::testing::ValuesIn(Faults),
                         [](const ::testing::TestParamInfo<Fault>& info) { return info.param.name; });

// Checks `done` every few milliseconds until it holds, for a few minutes
// at most: a wait for an event that another process makes.
template <typename Done>
bool Await(Done done) {
  const auto patience = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > patience) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The process that runs the child killed outright in the middle of a run:
// its shepherd sees the control pipe close and stops the run all the same.
TEST(RunnerKilled, LeavesNoChildRunning) {
  const std::filesystem::path pidFile = std::filesystem::temp_directory_path() /
                                        ("prumer-process-killed-" + std::to_string(getpid()));
  std::filesystem::remove(pidFile);
  std::vector<std::string> words = {PRUMER_PROCESS_PROBE, StandIn, "pid-file", pidFile.string(), "grandchild",
                                    "hang"};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t probe;
  ASSERT_EQ(posix_spawn(&probe, argv[0], nullptr, nullptr, argv.data(), environ), 0);

  long standIn = 0;
  ASSERT_TRUE(Await([&] { return static_cast<bool>(std::ifstream(pidFile) >> standIn); }))
      << "the stand-in never started";
  kill(probe, SIGKILL);
  waitpid(probe, nullptr, 0);
  EXPECT_TRUE(Await([&] { return kill(static_cast<pid_t>(standIn), 0) != 0 && errno == ESRCH; }))
      << "stand-in " << standIn << " left running";
  std::filesystem::remove(pidFile);
}

}  // namespace
