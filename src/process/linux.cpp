// Process control on Linux. Each run forks a shepherd: a process of ours that
// makes itself a child subreaper and forks the command. Every process the
// command starts, also one that calls setsid or forks twice, stays below the
// shepherd, and an orphan among them becomes the shepherd's child. When the
// command ends, or when this process closes the run's control pipe (or dies),
// the shepherd kills every process below it and reaps each, and ends only
// when none is left: so the run is over once the shepherd is.
//
// The shepherd is forked from a program that may run other threads, so up to
// the command's exec it calls only async-signal-safe functions and allocates
// nothing: whatever it needs is made before the fork.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "process/child_process.h"

namespace prumer::process {

namespace {

using Clock = std::chrono::steady_clock;

// Where the shepherd puts each descriptor, for itself and for the command.
constexpr int ControlSlot = 3;
constexpr int StatusSlot = 4;
constexpr int FirstFreeSlot = 5;

// What the shepherd and the command, until its exec, tell this process, one
// record per write (less than PIPE_BUF: never interleaved). LeftRunning,
// when sent, comes just before Ended.
enum class Report : int { ExecFailed, ForkFailed, LeftRunning, Ended };
struct StatusRecord {
  Report report;
  // An errno, or the command's wait status.
  int value;
};

std::string SystemMessage(int error) { return std::system_category().message(error); }

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    Reset(std::exchange(other.fd_, -1));
    return *this;
  }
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

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

// A pipe whose ends no exec'd program inherits; nullopt with errno set.
std::optional<Pipe> MakePipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  return Pipe{UniqueFd(ends[0]), UniqueFd(ends[1])};
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// The file the command's name leads to, as execvp would find it: the name
// itself when it holds a slash, else the first executable file of that name
// on PATH, else the first such file at all (its exec then says why it
// cannot run). nullopt when there is none.
std::optional<std::string> FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  const std::string directories = path != nullptr ? path : "/bin:/usr/bin";
  std::optional<std::string> present;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(directories.find(':', start), directories.size());
    std::string directory = directories.substr(start, end - start);
    const std::string candidate = (directory.empty() ? "." : directory) + "/" + name;
    struct stat status;
    if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
      if (!present) present = candidate;
    }
    if (end == directories.size()) break;
    start = end + 1;
  }
  return present;
}

// Everything the shepherd and the command need, made before the fork.
struct Launch {
  std::string program;
  std::vector<std::string> arguments;
  std::vector<char*> argv;
  int input = -1;
  int output = -1;
  int error = -1;
  int control = -1;
  int status = -1;
  std::uint64_t memoryLimit = 0;
  std::uint64_t fileSizeLimit = 0;
};

// --- The shepherd: async-signal-safe calls only from here to the exec. ---

void SendRecord(Report report, int value) {
  const StatusRecord record{report, value};
  while (write(StatusSlot, &record, sizeof record) < 0 && errno == EINTR) {
  }
}

void CloseFrom(int first) {
  if (syscall(SYS_close_range, first, ~0u, 0) == 0) return;
  // Kernels before 5.9: every descriptor up to the limit.
  rlimit limit{};
  const rlim_t last = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                          ? limit.rlim_cur
                          : 65536;
  for (rlim_t fd = static_cast<rlim_t>(first); fd < last; ++fd) close(static_cast<int>(fd));
}

// Lowers a limit to `value`, never raising it above what is in force.
void Limit(int resource, std::uint64_t value) {
  if (value == 0) return;
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0) return;
  const rlim_t wanted = static_cast<rlim_t>(value);
  if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > wanted) limit.rlim_max = wanted;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(resource, &limit);
}

// The command, in the shepherd's child: a session of its own (so no terminal
// and no signal from one), every signal at its default, the limits, and the
// exec; a failed exec is reported through the status pipe, which the exec
// closes.
[[noreturn]] void StartCommand(const Launch& launch, pid_t shepherd) {
  // Killed if the shepherd is; the check covers a shepherd gone before the call.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != shepherd) _exit(127);
  setsid();
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &standard, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // Limits: no core file; files of at most fileSizeLimit bytes (64 MiB by
  // default: the disk cannot be filled by one file, and more than this
  // dialogue ever writes), data of at most memoryLimit bytes (2 GiB by
  // default; RLIMIT_DATA rather than RLIMIT_AS, which would refuse the
  // address space that runtimes such as a JavaScript engine reserve and
  // never use).
  rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  Limit(RLIMIT_FSIZE, launch.fileSizeLimit);
  Limit(RLIMIT_DATA, launch.memoryLimit);
  execve(launch.program.c_str(), launch.argv.data(), environ);
  SendRecord(Report::ExecFailed, errno);
  _exit(127);
}

void NoteChild(int) {}

// Text without the C library's formatting, which is not async-signal-safe.
char* Put(char* out, const char* text) {
  while (*text != '\0') *out++ = *text++;
  return out;
}

char* Put(char* out, long number) {
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

// Calls `each` with every number in the file at `path`; false when it
// cannot be opened.
template <typename Each>
bool ForEachNumberIn(const char* path, Each each) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[512];
  long number = 0;
  bool inNumber = false;
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      if (buffer[i] >= '0' && buffer[i] <= '9') {
        number = number * 10 + (buffer[i] - '0');
        inNumber = true;
      } else if (inNumber) {
        each(static_cast<pid_t>(number));
        number = 0;
        inNumber = false;
      }
    }
  }
  if (inNumber) each(static_cast<pid_t>(number));
  close(fd);
  return true;
}

// The parent of the process /proc/<pid>/stat describes, 0 when unknown.
pid_t ParentOf(const char* statPath) {
  const int fd = open(statPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buffer[1024];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer - 1)) < 0 && errno == EINTR) {
  }
  close(fd);
  if (got <= 0) return 0;
  // "<pid> (<name>) <state> <parent> ...": the name may hold ')' itself.
  ssize_t at = got - 1;
  while (at >= 0 && buffer[at] != ')') --at;
  if (at < 0 || at + 4 >= got) return 0;
  at += 4;
  long parent = 0;
  for (; at < got && buffer[at] >= '0' && buffer[at] <= '9'; ++at) parent = parent * 10 + (buffer[at] - '0');
  return static_cast<pid_t>(parent);
}

// Calls `each` with every child of the shepherd.
template <typename Each>
void ForEachChild(pid_t self, Each each) {
  char path[64];
  char* end = Put(Put(Put(Put(Put(path, "/proc/"), self), "/task/"), self), "/children");
  *end = '\0';
  if (ForEachNumberIn(path, each)) return;
  // A kernel without that file: the parent of every process in /proc.
  const int directory = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return;
  alignas(8) char entries[4096];
  long got;
  while ((got = syscall(SYS_getdents64, directory, entries, sizeof entries)) > 0) {
    for (long offset = 0; offset < got;) {
      // struct linux_dirent64: inode (8 bytes), offset (8), length (2), type (1), name.
      unsigned short length;
      std::memcpy(&length, entries + offset + 16, sizeof length);
      const char* name = entries + offset + 19;
      offset += length;
      if (*name < '1' || *name > '9') continue;
      long pid = 0;
      for (const char* c = name; *c >= '0' && *c <= '9'; ++c) pid = pid * 10 + (*c - '0');
      end = Put(Put(Put(path, "/proc/"), pid), "/stat");
      *end = '\0';
      if (ParentOf(path) == self) each(static_cast<pid_t>(pid));
    }
  }
  close(directory);
}

// Kills every process below the shepherd and reaps them all. Each round
// kills the command's session and each child of the shepherd, then waits for
// one of them to end; its orphans, now the shepherd's children, are killed
// the next round. A descendant still alive always has a child of the
// shepherd above it, which was killed: so the wait always ends, and the
// rounds end when the shepherd has no child left.
void KillDescendants(pid_t self, pid_t command) {
  for (;;) {
    kill(-command, SIGKILL);
    ForEachChild(self, [](pid_t child) { kill(child, SIGKILL); });
    int status;
    const pid_t ended = waitpid(-1, &status, 0);
    if (ended < 0 && errno == ECHILD) return;
  }
}

// Whether, the command reaped, a process it started still runs. Those that
// ended are reaped first: an orphan not yet reaped ran no more. Without a
// subreaper an orphan is init's, and only the command's process group is
// seen.
bool DescendantsRunning(pid_t command) {
  int status;
  pid_t ended;
  while ((ended = waitpid(-1, &status, WNOHANG)) > 0) {
  }
  return ended == 0 || kill(-command, 0) == 0;
}

[[noreturn]] void Shepherd(const Launch& launch) {
  // The command's descriptors as 0, 1 and 2, the control pipe and the
  // status pipe in their slots; first moved out of the way of one another.
  const int sources[] = {launch.input, launch.output, launch.error, launch.control, launch.status};
  int moved[5];
  for (int i = 0; i < 5; ++i) {
    moved[i] = fcntl(sources[i], F_DUPFD_CLOEXEC, FirstFreeSlot);
    if (moved[i] < 0) _exit(0);
  }
  for (int slot = 0; slot < 5; ++slot) {
    const int flags = slot >= ControlSlot ? O_CLOEXEC : 0;
    if (dup3(moved[slot], slot, flags) < 0) _exit(0);
  }
  // Nothing of another run's: a pipe end kept here would hold that run open.
  CloseFrom(FirstFreeSlot);
  // Its place in the tree: the subreaper of everything the command starts.
  // A system that has none (EINVAL: a user-mode emulator) still has the
  // command's session killed, and this process stops reading the output
  // once the shepherd is gone; a descendant that left the session then
  // escapes. Any other refusal refuses the run.
  if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0 && errno != EINVAL) {
    SendRecord(Report::ForkFailed, errno);
    _exit(0);
  }

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  // The shepherd must outlive a terminal's signals and a closed status pipe:
  // with this process gone, it still has to clean up.
  for (int signal : {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM}) sigaction(signal, &ignore, nullptr);
  struct sigaction childEnded {};
  childEnded.sa_handler = NoteChild;
  childEnded.sa_flags = SA_NOCLDSTOP;
  sigaction(SIGCHLD, &childEnded, nullptr);
  sigset_t childSignal;
  sigemptyset(&childSignal);
  sigaddset(&childSignal, SIGCHLD);
  sigprocmask(SIG_BLOCK, &childSignal, nullptr);

  const pid_t self = getpid();
  const pid_t command = fork();
  if (command < 0) {
    SendRecord(Report::ForkFailed, errno);
    _exit(0);
  }
  if (command == 0) StartCommand(launch, self);
  for (int slot = 0; slot < 3; ++slot) close(slot);

  sigset_t waiting;
  sigemptyset(&waiting);
  int status = 0;
  bool ended = false;
  while (!ended) {
    int childStatus;
    pid_t child;
    while (!ended && (child = waitpid(-1, &childStatus, WNOHANG)) > 0) {
      if (child == command) {
        status = childStatus;
        ended = true;
      }
    }
    if (ended) break;
    pollfd control{ControlSlot, POLLIN, 0};
    // Readable only when closed: this process stops the run, or is gone.
    if (ppoll(&control, 1, nullptr, &waiting) > 0) break;
  }
  if (ended) {
    if (DescendantsRunning(command)) SendRecord(Report::LeftRunning, 0);
    SendRecord(Report::Ended, status);
  }
  KillDescendants(self, command);
  _exit(0);
}

// --- This process's side. ---

// SIGPIPE held back in the calling thread while it writes to the child, and
// one that a write raised taken away: a child that leaves its input unread
// is no failure, and other threads' signals are left as they are.
class HeldBrokenPipe {
 public:
  HeldBrokenPipe() {
    sigemptyset(&signal_);
    sigaddset(&signal_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &signal_, &previous_);
    sigset_t pending;
    sigpending(&pending);
    alreadyPending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  HeldBrokenPipe(const HeldBrokenPipe&) = delete;
  HeldBrokenPipe& operator=(const HeldBrokenPipe&) = delete;
  ~HeldBrokenPipe() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

  void TakeRaised() {
    if (alreadyPending_) return;
    const timespec now{};
    while (sigtimedwait(&signal_, nullptr, &now) < 0 && errno == EINTR) {
    }
  }

 private:
  sigset_t signal_;
  sigset_t previous_;
  bool alreadyPending_ = false;
};

enum class Stop { None, Time, Output, Failure };

class Watch {
 public:
  Watch(const RunRequest& request, RunResult& result) : request_(request), result_(result) {}

  // Feeds the input and reads the output until the shepherd and everything
  // below it are gone.
  void Follow(pid_t shepherd, UniqueFd input, UniqueFd output, UniqueFd error, UniqueFd status,
              UniqueFd control, Clock::time_point deadline) {
    shepherd_ = shepherd;
    input_ = std::move(input);
    output_ = std::move(output);
    error_ = std::move(error);
    status_ = std::move(status);
    control_ = std::move(control);
    HeldBrokenPipe heldBrokenPipe;
    while (output_.IsOpen() || error_.IsOpen() || status_.IsOpen()) {
      std::array<pollfd, 4> watched{};
      std::array<UniqueFd*, 4> owners{};
      nfds_t count = 0;
      for (UniqueFd* fd : {&output_, &error_, &status_}) {
        if (!fd->IsOpen()) continue;
        watched[count] = {fd->Get(), POLLIN, 0};
        owners[count++] = fd;
      }
      if (input_.IsOpen()) {
        watched[count] = {input_.Get(), POLLOUT, 0};
        owners[count++] = &input_;
      }
      int timeout = -1;
      if (!ended_ && stop_ == Stop::None) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
          StopRun(Stop::Time);
          continue;
        }
        timeout = static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), 1 << 30));
      }
      const int ready = poll(watched.data(), count, timeout);
      if (ready < 0) {
        if (errno != EINTR) Fail("cannot wait for the command: " + SystemMessage(errno));
        continue;
      }
      for (nfds_t i = 0; i < count; ++i) {
        if (watched[i].revents == 0) continue;
        UniqueFd* owner = owners[i];
        // Closed by an earlier one: the run was stopped.
        if (!owner->IsOpen()) continue;
        if (owner == &input_) {
          WriteInput(heldBrokenPipe);
        } else if (owner == &status_) {
          ReadStatus();
        } else {
          ReadOutput(*owner, owner == &output_ ? result_.standardOutput : result_.standardError);
        }
      }
    }
    int shepherdStatus;
    while (waitpid(shepherd_, &shepherdStatus, 0) < 0 && errno == EINTR) {
    }
  }

  void Conclude() {
    if (stop_ == Stop::Failure) {
      Refuse(failure_);
    } else if (execError_ != 0) {
      Refuse("cannot run " + request_.command.front() + ": " + SystemMessage(execError_));
    } else if (forkError_ != 0) {
      Refuse("cannot start a process: " + SystemMessage(forkError_));
    } else if (stop_ == Stop::Output) {
      result_.ending = Ending::OutputTooLarge;
    } else if (stop_ == Stop::Time) {
      result_.ending = Ending::TimedOut;
    } else if (!ended_) {
      Refuse("the command's end was not learnt: its watching process ended first");
    } else if (WIFSIGNALED(endStatus_)) {
      result_.ending = Ending::Signalled;
      result_.signal = WTERMSIG(endStatus_);
      result_.descendantsLeftRunning = leftRunning_;
    } else {
      result_.ending = Ending::Exited;
      result_.exitStatus = WEXITSTATUS(endStatus_);
      result_.descendantsLeftRunning = leftRunning_;
    }
  }

  void Refuse(const std::string& why) {
    result_ = RunResult{};
    result_.ending = Ending::NotStarted;
    result_.startError = why;
  }

 private:
  void StopRun(Stop why) {
    if (stop_ != Stop::None) return;
    stop_ = why;
    control_.Reset();
    // Nothing more is wanted from it: a child blocked on a full pipe is
    // stopped all the same.
    input_.Reset();
    output_.Reset();
    error_.Reset();
  }

  void Fail(const std::string& why) {
    if (stop_ == Stop::None) failure_ = why;
    StopRun(Stop::Failure);
  }

  void WriteInput(HeldBrokenPipe& heldBrokenPipe) {
    const std::string& input = request_.input;
    while (written_ < input.size()) {
      const ssize_t count = write(input_.Get(), input.data() + written_, input.size() - written_);
      if (count >= 0) {
        written_ += static_cast<std::size_t>(count);
        continue;
      }
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      if (errno == EPIPE) {
        heldBrokenPipe.TakeRaised();
        result_.inputLeftUnread = true;
        input_.Reset();
        return;
      }
      Fail("cannot write the command's input: " + SystemMessage(errno));
      return;
    }
    input_.Reset();
  }

  // Reads what the pipe holds, closing it at its end; false when it holds
  // nothing yet.
  bool ReadOutput(UniqueFd& fd, std::string& kept) {
    std::array<char, 65536> buffer;
    const ssize_t count = read(fd.Get(), buffer.data(), buffer.size());
    if (count < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) return false;
      if (errno != EINTR) Fail("cannot read the command's output: " + SystemMessage(errno));
      return true;
    }
    if (count == 0) {
      fd.Reset();
      return true;
    }
    const std::size_t taken = result_.standardOutput.size() + result_.standardError.size();
    const std::size_t room = request_.outputLimit - std::min(taken, request_.outputLimit);
    const std::size_t got = static_cast<std::size_t>(count);
    kept.append(buffer.data(), std::min(got, room));
    if (got > room) StopRun(Stop::Output);
    return true;
  }

  // Reads what the pipe holds without waiting for more, and closes it.
  void Drain(UniqueFd& fd, std::string& kept) {
    if (!fd.IsOpen()) return;
    fcntl(fd.Get(), F_SETFL, fcntl(fd.Get(), F_GETFL) | O_NONBLOCK);
    while (fd.IsOpen() && ReadOutput(fd, kept)) {
    }
    fd.Reset();
  }

  void ReadStatus() {
    char* end = reinterpret_cast<char*>(&pending_) + pendingBytes_;
    const ssize_t count = read(status_.Get(), end, sizeof pending_ - pendingBytes_);
    if (count < 0) {
      if (errno != EINTR && errno != EAGAIN) {
        Fail("cannot learn how the command fares: " + SystemMessage(errno));
        status_.Reset();
      }
      return;
    }
    if (count == 0) {
      // The shepherd is gone, and with it every process it could stop:
      // what the output holds now is all of it.
      status_.Reset();
      Drain(output_, result_.standardOutput);
      Drain(error_, result_.standardError);
      return;
    }
    pendingBytes_ += static_cast<std::size_t>(count);
    if (pendingBytes_ < sizeof pending_) return;
    pendingBytes_ = 0;
    switch (pending_.report) {
      case Report::ExecFailed: execError_ = pending_.value; break;
      case Report::ForkFailed: forkError_ = pending_.value; break;
      case Report::LeftRunning: leftRunning_ = true; break;
      case Report::Ended:
        ended_ = true;
        endStatus_ = pending_.value;
        // The input's rest is not for anyone.
        if (input_.IsOpen() && written_ < request_.input.size()) result_.inputLeftUnread = true;
        input_.Reset();
        break;
    }
  }

  const RunRequest& request_;
  RunResult& result_;
  pid_t shepherd_ = -1;
  UniqueFd input_, output_, error_, status_, control_;
  std::size_t written_ = 0;
  Stop stop_ = Stop::None;
  std::string failure_;
  bool ended_ = false;
  bool leftRunning_ = false;
  int endStatus_ = 0;
  int execError_ = 0;
  int forkError_ = 0;
  StatusRecord pending_{};
  std::size_t pendingBytes_ = 0;
};

RunResult NotStarted(const std::string& why) {
  RunResult result;
  result.startError = why;
  return result;
}

// The command's standard input: the read end of a pipe, or a file in memory
// holding the input, read from its start.
std::optional<UniqueFd> InputFile(const std::string& input, std::string& why) {
  UniqueFd file(memfd_create("prumer-input", MFD_CLOEXEC));
  if (!file.IsOpen() || !WriteAll(file.Get(), input.data(), input.size()) ||
      lseek(file.Get(), 0, SEEK_SET) != 0) {
    why = "cannot make the input file: " + SystemMessage(errno);
    return std::nullopt;
  }
  return file;
}

}  // namespace

RunResult Run(const RunRequest& request) {
  if (request.command.empty() || request.command.front().empty()) return NotStarted("no command given");
  const std::optional<std::string> program = FindProgram(request.command.front());
  if (!program) return NotStarted("cannot run " + request.command.front() + ": command not found");

  Launch launch;
  launch.program = *program;
  launch.arguments = request.command;
  for (std::string& argument : launch.arguments) launch.argv.push_back(argument.data());
  launch.argv.push_back(nullptr);
  launch.memoryLimit = request.memoryLimit;
  launch.fileSizeLimit = request.fileSizeLimit;

  UniqueFd childInput;
  UniqueFd input;
  if (request.inputKind == InputKind::File) {
    std::string why;
    std::optional<UniqueFd> file = InputFile(request.input, why);
    if (!file) return NotStarted(why);
    childInput = std::move(*file);
  }
  std::optional<Pipe> inputPipe;
  std::optional<Pipe> output;
  std::optional<Pipe> error;
  std::optional<Pipe> status;
  std::optional<Pipe> control;
  if ((request.inputKind == InputKind::Pipe && !(inputPipe = MakePipe())) || !(output = MakePipe()) ||
      !(error = MakePipe()) || !(status = MakePipe()) || !(control = MakePipe()))
    return NotStarted("cannot make a pipe: " + SystemMessage(errno));
  if (inputPipe) {
    childInput = std::move(inputPipe->read);
    input = std::move(inputPipe->write);
    if (fcntl(input.Get(), F_SETFL, fcntl(input.Get(), F_GETFL) | O_NONBLOCK) != 0)
      return NotStarted("cannot make a pipe: " + SystemMessage(errno));
  }
  launch.input = childInput.Get();
  launch.output = output->write.Get();
  launch.error = error->write.Get();
  launch.control = control->read.Get();
  launch.status = status->write.Get();

  const Clock::time_point deadline = Clock::now() + request.timeLimit;
  const pid_t shepherd = fork();
  if (shepherd < 0) return NotStarted("cannot start a process: " + SystemMessage(errno));
  if (shepherd == 0) Shepherd(launch);
  childInput.Reset();
  output->write.Reset();
  error->write.Reset();
  control->read.Reset();
  status->write.Reset();
  if (request.input.empty()) input.Reset();

  RunResult result;
  Watch watch(request, result);
  watch.Follow(shepherd, std::move(input), std::move(output->read), std::move(error->read),
               std::move(status->read), std::move(control->write), deadline);
  watch.Conclude();
  return result;
}

}  // namespace prumer::process
