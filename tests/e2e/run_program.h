// Runs the built program with chosen standard streams (pipes, files, a
// pseudo-terminal, broken or closed descriptors) and collects its standard
// output, its standard error and how it ended. Every wait for the program is
// bounded by the suites' patience, so a program that hangs fails its test
// instead of blocking the suite.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/patience.h"

namespace e2e {

[[noreturn]] inline void FailSystemCall(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

inline UniqueFd OpenOrThrow(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC, 0600);
  if (fd < 0) FailSystemCall(("open " + path).c_str());
  return UniqueFd(fd);
}

// A file in the temporary directory, removed with the object.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string_view content = {}) {
    const char* directory = std::getenv("TMPDIR");
    path_ = std::string(directory != nullptr && *directory != '\0' ? directory : "/tmp") +
            "/prumer-e2e-XXXXXX";
    const UniqueFd file(mkostemp(path_.data(), O_CLOEXEC));
    if (!file.IsOpen()) FailSystemCall("mkostemp");
    if (write(file.Get(), content.data(), content.size()) != static_cast<ssize_t>(content.size()))
      FailSystemCall("write");
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() { unlink(path_.c_str()); }

  const std::string& Path() const { return path_; }
  UniqueFd Open(int flags) const { return OpenOrThrow(path_, flags); }

  std::string Content() const {
    const UniqueFd file = Open(O_RDONLY);
    std::string content;
    char block[4096];
    ssize_t got;
    while ((got = read(file.Get(), block, sizeof block)) > 0)
      content.append(block, static_cast<std::size_t>(got));
    return content;
  }

 private:
  std::string path_;
};

// How a run ended. A death by signal is always a fault of the program.
struct Ending {
  enum class Kind { Exited, Signalled, TimedOut };
  Kind kind;
  int value;
  bool operator==(const Ending&) const = default;
};

inline Ending ExitedWith(int status) { return {Ending::Kind::Exited, status}; }

inline void PrintTo(const Ending& ending, std::ostream* out) {
  switch (ending.kind) {
    case Ending::Kind::Exited: *out << "exit status " << ending.value; break;
    case Ending::Kind::Signalled: *out << "killed by signal " << ending.value; break;
    case Ending::Kind::TimedOut: *out << "no end within the patience"; break;
  }
}

struct Outcome {
  std::string output;
  std::string error;
  Ending ending;
};

// One standard stream of the program.
struct Stream {
  enum class Kind { Pipe, Terminal, Descriptor, Closed };
  Kind kind;
  int descriptor = -1;

  // Fed (input) or captured (output) by the harness.
  static Stream Pipe() { return {Kind::Pipe}; }
  // The slave side of one pseudo-terminal shared by every stream that asks
  // for it; raw mode, so bytes pass unchanged and nothing is echoed.
  static Stream Terminal() { return {Kind::Terminal}; }
  // A descriptor the test owns and keeps open until the run has ended.
  static Stream Descriptor(int fd) { return {Kind::Descriptor, fd}; }
  static Stream Closed() { return {Kind::Closed}; }
};

struct Streams {
  Stream input = Stream::Pipe();
  Stream output = Stream::Pipe();
  Stream error = Stream::Pipe();
};

// The program under test, run through the launcher when one is given.
inline std::vector<std::string> ProgramCommand() {
  std::vector<std::string> command;
  if (const char* launcher = std::getenv("PRUMER_LAUNCHER")) {
    std::istringstream words(launcher);
    for (std::string word; words >> word;) command.push_back(word);
  }
  const char* binary = std::getenv("PRUMER_BINARY");
  if (binary == nullptr || *binary == '\0')
    throw std::runtime_error("PRUMER_BINARY must name the program under test");
  command.emplace_back(binary);
  return command;
}

// A new pseudo-terminal in raw mode, so bytes pass unchanged and nothing is
// echoed.
inline void OpenRawTerminal(UniqueFd& master, UniqueFd& slave) {
  int masterFd, slaveFd;
  if (openpty(&masterFd, &slaveFd, nullptr, nullptr, nullptr) != 0) FailSystemCall("openpty");
  master.Reset(masterFd);
  slave.Reset(slaveFd);
  fcntl(masterFd, F_SETFD, FD_CLOEXEC);
  fcntl(slaveFd, F_SETFD, FD_CLOEXEC);
  termios settings;
  if (tcgetattr(slaveFd, &settings) != 0) FailSystemCall("tcgetattr");
  cfmakeraw(&settings);
  if (tcsetattr(slaveFd, TCSANOW, &settings) != 0) FailSystemCall("tcsetattr");
}

namespace detail {

inline void SetNonBlocking(int fd) {
  if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) FailSystemCall("fcntl");
}

// Feeding a program that has already ended must fail the write, not kill the
// test process.
inline void IgnoreBrokenPipesInTests() {
  static const bool ignored = signal(SIGPIPE, SIG_IGN) != SIG_ERR;
  if (!ignored) FailSystemCall("signal");
}

// Runs in the forked child: only async-signal-safe calls.
[[noreturn]] inline void BecomeProgram(const int (&descriptors)[3], char* const* argv) {
  // Move every source above 2 first, so that placing one stream cannot
  // overwrite the source of another.
  int moved[3];
  for (int stream = 0; stream < 3; ++stream)
    moved[stream] = descriptors[stream] < 0 ? -1 : fcntl(descriptors[stream], F_DUPFD, 3);
  for (int stream = 0; stream < 3; ++stream) {
    if (moved[stream] < 0) {
      close(stream);
    } else {
      dup2(moved[stream], stream);
    }
  }
  for (const int fd : moved)
    if (fd >= 0) close(fd);
  // An ignored SIGPIPE would be inherited across exec and hide whether the
  // program protects itself.
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &defaultAction, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execvp(argv[0], argv);
  _exit(127);
}

}  // namespace detail

// A started program: input can be typed and output awaited while it runs.
class RunningProgram {
 public:
  explicit RunningProgram(const Streams& streams = {},
                          const std::vector<std::string>& command = ProgramCommand()) {
    detail::IgnoreBrokenPipesInTests();
    const Stream* requested[3] = {&streams.input, &streams.output, &streams.error};

    UniqueFd master, slave;
    for (const Stream* stream : requested) {
      if (stream->kind != Stream::Kind::Terminal || master.IsOpen()) continue;
      OpenRawTerminal(master, slave);
    }

    int childDescriptors[3];
    UniqueFd childEnds[3];
    UniqueFd* parentEnds[3] = {&input_, &output_, &error_};
    for (int index = 0; index < 3; ++index) {
      const Stream& stream = *requested[index];
      switch (stream.kind) {
        case Stream::Kind::Pipe: {
          int ends[2];
          if (pipe2(ends, O_CLOEXEC) != 0) FailSystemCall("pipe2");
          const bool isInput = index == 0;
          childEnds[index].Reset(isInput ? ends[0] : ends[1]);
          parentEnds[index]->Reset(isInput ? ends[1] : ends[0]);
          childDescriptors[index] = childEnds[index].Get();
          break;
        }
        case Stream::Kind::Terminal:
          childDescriptors[index] = slave.Get();
          if (index < 2) parentEnds[index]->Reset(fcntl(master.Get(), F_DUPFD_CLOEXEC, 3));
          break;
        case Stream::Kind::Descriptor: childDescriptors[index] = stream.descriptor; break;
        case Stream::Kind::Closed: childDescriptors[index] = -1; break;
      }
      if (parentEnds[index]->IsOpen()) detail::SetNonBlocking(parentEnds[index]->Get());
    }

    std::vector<std::string> arguments = command;
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_ = fork();
    if (pid_ < 0) FailSystemCall("fork");
    if (pid_ == 0) detail::BecomeProgram(childDescriptors, argv.data());
  }

  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  ~RunningProgram() {
    if (ending_) return;
    kill(pid_, SIGKILL);
    int status;
    waitpid(pid_, &status, 0);
  }

  pid_t Pid() const { return pid_; }

  // Queues bytes for standard input and waits until the program has taken
  // them into the pipe or terminal (or can take no more). A program that
  // takes none of them within the patience fails the test.
  void Type(std::string_view bytes) {
    if (!input_.IsOpen()) return;
    pendingInput_ += bytes;
    const WaitTimer timer;
    if (Pump(Clock::now() + Patience(), [this] { return pendingInput_.empty(); })) {
      timer.Done();
    } else {
      ADD_FAILURE() << "the program did not take its input within the patience ("
                    << Patience().count() / 1000 << " s): " << pendingInput_.size()
                    << " bytes left; its output so far: " << ::testing::PrintToString(outputBytes_);
    }
  }

  // Standard output so far, once at least `size` bytes have arrived.
  const std::string& AwaitOutput(std::size_t size) {
    return AwaitOutputUntil([size](const std::string& output) { return output.size() >= size; },
                            "the first " + std::to_string(size) + " bytes of output");
  }

  // Standard output so far, once `enough` holds for it. Output that ends, or
  // a patience that runs out, before it does fails the test, naming `what`
  // was awaited and what came.
  template <typename Enough>
  const std::string& AwaitOutputUntil(Enough enough, std::string_view what = "the output awaited") {
    const WaitTimer timer;
    if (Pump(Clock::now() + Patience(), [this, &enough] { return enough(std::as_const(outputBytes_)); })) {
      timer.Done();
    } else {
      ADD_FAILURE() << what << " did not come within the patience (" << Patience().count() / 1000
                    << " s)" << (output_.IsOpen() ? "" : ": the output ended first")
                    << "; the output so far: " << ::testing::PrintToString(outputBytes_);
    }
    return outputBytes_;
  }

  // Standard output so far, after `period` in which the program has been
  // free to write: only for showing that nothing more arrives.
  const std::string& OutputAfter(std::chrono::milliseconds period) {
    Pump(Clock::now() + period, [] { return false; });
    return outputBytes_;
  }

  // Ends standard input, collects the rest of the output and waits for the
  // program to end; kills it once the patience has run out.
  Outcome Finish() {
    const WaitTimer timer;
    const Clock::time_point deadline = Clock::now() + Patience();
    Pump(deadline, [this] { return pendingInput_.empty(); });
    input_.Reset();
    Pump(deadline, [] { return false; });
    ending_ = Wait(deadline);
    if (ending_->kind != Ending::Kind::TimedOut) {
      timer.Done();
    } else {
      ADD_FAILURE() << "the program did not end within the patience (" << Patience().count() / 1000
                    << " s) and was killed; its output: " << ::testing::PrintToString(outputBytes_);
    }
    return {outputBytes_, errorBytes_, *ending_};
  }

 private:
  // Moves bytes until `done` holds (true) or the deadline has passed or no
  // stream is left open (false).
  template <typename Done>
  bool Pump(Clock::time_point deadline, Done done) {
    while (!done()) {
      pollfd watched[3];
      nfds_t count = 0;
      if (input_.IsOpen() && !pendingInput_.empty()) watched[count++] = {input_.Get(), POLLOUT, 0};
      if (output_.IsOpen()) watched[count++] = {output_.Get(), POLLIN, 0};
      if (error_.IsOpen()) watched[count++] = {error_.Get(), POLLIN, 0};
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (count == 0 || left <= 0) return false;
      if (poll(watched, count, static_cast<int>(left)) < 0) {
        if (errno == EINTR) continue;
        FailSystemCall("poll");
      }
      for (nfds_t i = 0; i < count; ++i) {
        if (watched[i].revents == 0) continue;
        if (watched[i].fd == input_.Get()) {
          FeedInput();
        } else {
          const bool isOutput = watched[i].fd == output_.Get();
          Drain(isOutput ? output_ : error_, isOutput ? outputBytes_ : errorBytes_);
        }
      }
    }
    return true;
  }

  void FeedInput() {
    const ssize_t written = write(input_.Get(), pendingInput_.data(), pendingInput_.size());
    if (written >= 0) {
      pendingInput_.erase(0, static_cast<std::size_t>(written));
    } else if (errno != EAGAIN && errno != EINTR) {
      // The program no longer reads: what it did not take is dropped.
      pendingInput_.clear();
      input_.Reset();
    }
  }

  // A terminal's master reports EIO once the program has closed its side:
  // that, like an empty read, is the end of the stream.
  static void Drain(UniqueFd& from, std::string& into) {
    char block[4096];
    const ssize_t got = read(from.Get(), block, sizeof block);
    if (got > 0) {
      into.append(block, static_cast<std::size_t>(got));
    } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
      from.Reset();
    }
  }

  Ending Wait(Clock::time_point deadline) {
    int status;
    for (;;) {
      const pid_t reaped = waitpid(pid_, &status, WNOHANG);
      if (reaped == pid_) break;
      if (reaped < 0 && errno != EINTR) FailSystemCall("waitpid");
      if (Clock::now() >= deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        return {Ending::Kind::TimedOut, 0};
      }
      std::this_thread::sleep_for(5ms);
    }
    if (WIFSIGNALED(status)) return {Ending::Kind::Signalled, WTERMSIG(status)};
    return ExitedWith(WEXITSTATUS(status));
  }

  pid_t pid_;
  UniqueFd input_, output_, error_;
  std::string pendingInput_, outputBytes_, errorBytes_;
  std::optional<Ending> ending_;
};

// Runs the program (or another command) with `input` as the whole of its
// standard input.
inline Outcome RunToEnd(std::string_view input, const Streams& streams = {},
                   const std::vector<std::string>& command = ProgramCommand()) {
  RunningProgram program(streams, command);
  program.Type(input);
  return program.Finish();
}

}  // namespace e2e
