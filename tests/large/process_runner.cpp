#include "process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

#include "e2e/patience.h"

namespace prumer::test_support {

namespace {

struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe MakePipe() {
  int ends[2];
  // Without close-on-exec the child would keep a write end of its own standard input and never see
  // end of file. The copies dup2 makes lack the flag, so they survive execl.
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  return {ends[0], ends[1]};
}

void Close(int& descriptor) {
  if (descriptor >= 0) close(descriptor);
  descriptor = -1;
}

void SetNonBlocking(int descriptor) {
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK);
}

}  // namespace

ProcessResult RunProcess(const std::string& path, const InputSource& input,
                         const OutputSink& output) {
  // A child that stops reading must not kill the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  Pipe in = MakePipe();
  Pipe out = MakePipe();
  Pipe err = MakePipe();

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    dup2(in.read, STDIN_FILENO);
    dup2(out.write, STDOUT_FILENO);
    dup2(err.write, STDERR_FILENO);
    signal(SIGPIPE, SIG_DFL);
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  Close(in.read);
  Close(out.write);
  Close(err.write);
  SetNonBlocking(in.write);
  SetNonBlocking(out.read);
  SetNonBlocking(err.read);

  ProcessResult result;
  const e2e::WaitTimer timer;
  const auto deadline = e2e::Clock::now() + e2e::Patience();
  std::string pending = input();
  std::size_t written = 0;
  if (pending.empty()) Close(in.write);
  std::vector<char> buffer(1 << 16);

  while (in.write >= 0 || out.read >= 0 || err.read >= 0) {
    if (e2e::Clock::now() > deadline) {
      kill(child, SIGKILL);
      result.timedOut = true;
      ADD_FAILURE() << path << " did not end within the patience (" << e2e::Patience().count() / 1000
                    << " s) and was killed";
      break;
    }
    pollfd watched[3];
    nfds_t count = 0;
    if (in.write >= 0) watched[count++] = {in.write, POLLOUT, 0};
    if (out.read >= 0) watched[count++] = {out.read, POLLIN, 0};
    if (err.read >= 0) watched[count++] = {err.read, POLLIN, 0};
    if (poll(watched, count, 100) < 0 && errno != EINTR) break;

    if (in.write >= 0) {
      const ssize_t n = write(in.write, pending.data() + written, pending.size() - written);
      if (n > 0) {
        written += static_cast<std::size_t>(n);
        if (written == pending.size()) {
          pending = input();
          written = 0;
          if (pending.empty()) Close(in.write);
        }
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        Close(in.write);  // The program has stopped reading.
      }
    }
    if (out.read >= 0) {
      const ssize_t n = read(out.read, buffer.data(), buffer.size());
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        Close(out.read);
      } else if (n > 0 && !output(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
        Close(out.read);
      }
    }
    if (err.read >= 0) {
      const ssize_t n = read(err.read, buffer.data(), buffer.size());
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        Close(err.read);
      } else if (n > 0) {
        result.errorOutput.append(buffer.data(), static_cast<std::size_t>(n));
      }
    }
  }
  Close(in.write);
  Close(out.read);
  Close(err.read);

  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  if (!result.timedOut) timer.Done();
  result.peakMemoryKib = usage.ru_maxrss;
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.terminatingSignal = WTERMSIG(status);
  return result;
}

}  // namespace prumer::test_support
