// The child that the process-control tests run: it does what its arguments
// say, one action after another, and exits with status 0 after the last.
//
//   echo               copies standard input to standard output, to its end
//   hang               waits for ever
//   flood              writes to standard output for ever
//   abort              dies by abort()
//   close-input        closes standard input without reading it
//   print TEXT         writes TEXT and a line end to standard output
//   error TEXT         writes TEXT and a line end to standard error
//   bytes N            writes N bytes to standard output
//   error-bytes N      writes N bytes to standard error
//   exit N             exits with status N
//   grandchild         starts a process that keeps standard output open and
//                      waits for ever (on POSIX systems in a session of its
//                      own, its parent gone), and prints its pid
//   input-kind         prints "file" or "pipe", what standard input is
//   pid-file PATH      writes its own pid to PATH
//   allocate MIB       takes MIB MiB of memory and touches every page; exits
//                      with status 3 when it cannot
//   write-file PATH N  writes N bytes to the file at PATH
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

[[noreturn]] void Hang() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

void WriteOut(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

long ProcessId() {
#if defined(_WIN32)
  return static_cast<long>(GetCurrentProcessId());
#else
  return static_cast<long>(getpid());
#endif
}

void StartGrandchild(const char* self) {
#if defined(_WIN32)
  std::string commandLine = std::string("\"") + self + "\" hang";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &started)) {
    std::fprintf(stderr, "stand_in: cannot start a grandchild\n");
    std::exit(4);
  }
  WriteOut(std::to_string(started.dwProcessId) + "\n");
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
#else
  static_cast<void>(self);
  int report[2];
  if (pipe(report) != 0) std::exit(4);
  const pid_t middle = fork();
  if (middle < 0) std::exit(4);
  if (middle == 0) {
    setsid();
    const pid_t grandchild = fork();
    if (grandchild == 0) {
      close(report[0]);
      close(report[1]);
      Hang();
    }
    const long pid = grandchild;
    _exit(write(report[1], &pid, sizeof pid) == sizeof pid ? 0 : 4);
  }
  close(report[1]);
  long pid = 0;
  const bool reported = read(report[0], &pid, sizeof pid) == sizeof pid;
  close(report[0]);
  waitpid(middle, nullptr, 0);
  if (!reported || pid <= 0) std::exit(4);
  WriteOut(std::to_string(pid) + "\n");
#endif
}

bool InputIsFile() {
#if defined(_WIN32)
  return GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_DISK;
#else
  struct stat status;
  return fstat(0, &status) == 0 && S_ISREG(status.st_mode);
#endif
}

void CloseInput() {
#if defined(_WIN32)
  CloseHandle(GetStdHandle(STD_INPUT_HANDLE));
#else
  close(0);
#endif
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
  // Bytes as they are, no line ends translated.
  for (std::FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
#endif
  std::vector<std::string> actions(argv + 1, argv + argc);
  std::size_t next = 0;
  const auto argument = [&]() -> const std::string& {
    if (next >= actions.size()) {
      std::fprintf(stderr, "stand_in: an action lacks its argument\n");
      std::exit(5);
    }
    return actions[next++];
  };
  while (next < actions.size()) {
    const std::string action = actions[next++];
    if (action == "echo") {
      char buffer[65536];
      std::size_t count;
      while ((count = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) std::fwrite(buffer, 1, count, stdout);
      std::fflush(stdout);
    } else if (action == "hang") {
      Hang();
    } else if (action == "flood") {
      const std::string block(65536, 'x');
      for (;;) std::fwrite(block.data(), 1, block.size(), stdout);
    } else if (action == "abort") {
      std::abort();
    } else if (action == "close-input") {
      CloseInput();
    } else if (action == "print") {
      WriteOut(argument() + "\n");
    } else if (action == "error") {
      const std::string text = argument() + "\n";
      std::fwrite(text.data(), 1, text.size(), stderr);
      std::fflush(stderr);
    } else if (action == "error-bytes") {
      const std::string text(std::stoul(argument()), 'e');
      std::fwrite(text.data(), 1, text.size(), stderr);
      std::fflush(stderr);
    } else if (action == "bytes") {
      WriteOut(std::string(std::stoul(argument()), 'y'));
    } else if (action == "exit") {
      std::exit(std::stoi(argument()));
    } else if (action == "grandchild") {
      StartGrandchild(argv[0]);
    } else if (action == "input-kind") {
      WriteOut(InputIsFile() ? "file\n" : "pipe\n");
    } else if (action == "pid-file") {
      std::ofstream(argument()) << ProcessId() << "\n";
    } else if (action == "allocate") {
      const std::size_t size = std::stoul(argument()) << 20;
      char* memory = static_cast<char*>(std::malloc(size));
      if (memory == nullptr) std::exit(3);
      // Volatile: the pages are touched, not optimised away with the block.
      for (std::size_t at = 0; at < size; at += 4096) static_cast<volatile char*>(memory)[at] = 1;
      std::free(memory);
    } else if (action == "write-file") {
      const std::string path = argument();
      const std::string block(std::stoul(argument()), 'z');
      std::FILE* file = std::fopen(path.c_str(), "wb");
      if (file == nullptr || std::fwrite(block.data(), 1, block.size(), file) != block.size() ||
          std::fclose(file) != 0)
        std::exit(3);
    } else {
      std::fprintf(stderr, "stand_in: no action %s\n", action.c_str());
      return 5;
    }
  }
  return 0;
}
