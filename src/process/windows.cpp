// Process control on Windows. The child starts suspended and is put into a
// job object of its run's own before it runs: every process it starts
// belongs to the job too (none may break away), the job's processes share
// one memory limit, and a process still in the job when the run ends, or
// when this process ends, is killed with it. A thread of the run reads each
// output stream, and another writes the input, so that a full pipe in one
// direction never stops the other.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "process/child_process.h"

namespace prumer::process {

namespace {

class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  ~UniqueHandle() { Reset(); }

  HANDLE Get() const { return handle_; }
  bool IsOpen() const { return handle_ != nullptr; }
  HANDLE Release() {
    HANDLE handle = handle_;
    handle_ = nullptr;
    return handle;
  }
  void Reset(HANDLE handle = nullptr) {
    if (handle_ != nullptr) CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_ = nullptr;
};

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string Narrow(const wchar_t* text, int size) {
  if (size <= 0) return {};
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, size, narrow.data(), bytes, nullptr, nullptr);
  return narrow;
}

// The system's own message for an error code, on one line.
std::string SystemMessage(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD size = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = Narrow(text, static_cast<int>(size));
  LocalFree(text);
  std::replace_if(message.begin(), message.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  while (!message.empty() && message.back() == ' ') message.pop_back();
  return message.empty() ? "error " + std::to_string(error) : message;
}

// One argument as the C runtime's parser (CommandLineToArgvW's rules) reads
// it back: quoted when it holds a blank or a quote or is empty, a quote
// escaped by a backslash, and the backslashes before a quote doubled.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

std::wstring CommandLine(const std::vector<std::string>& command) {
  std::wstring line;
  for (const std::string& argument : command) {
    if (!line.empty()) line += L' ';
    AppendQuoted(line, Wide(argument));
  }
  return line;
}

RunResult NotStarted(const std::string& why) {
  RunResult result;
  result.startError = why;
  return result;
}

// What the run's threads share with it.
class Shared {
 public:
  Shared(std::size_t limit, HANDLE limitReached) : limit_(limit), limitReached_(limitReached) {}

  // Keeps what fits under the limit; false once the limit is passed.
  bool Keep(std::string RunResult::*stream, const char* bytes, std::size_t count) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::size_t taken = result_.standardOutput.size() + result_.standardError.size();
    const std::size_t room = limit_ - std::min(taken, limit_);
    (result_.*stream).append(bytes, std::min(count, room));
    if (count <= room) return true;
    SetEvent(limitReached_);
    return false;
  }

  void Fail(const std::string& why) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (failure_.empty()) failure_ = why;
    SetEvent(limitReached_);
  }

  void InputLeftUnread() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!stopped_) result_.inputLeftUnread = true;
  }

  void Stop() {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }

  bool Stopped() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return stopped_;
  }

  // Once the threads are done.
  RunResult& Result() { return result_; }
  const std::string& Failure() const { return failure_; }

 private:
  std::mutex mutex_;
  std::size_t limit_;
  HANDLE limitReached_;
  RunResult result_;
  std::string failure_;
  bool stopped_ = false;
};

void ReadStream(HANDLE pipe, Shared& shared, std::string RunResult::*stream) {
  std::vector<char> buffer(65536);
  for (;;) {
    DWORD count = 0;
    if (!ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), &count, nullptr)) {
      const DWORD error = GetLastError();
      if (error != ERROR_BROKEN_PIPE && !shared.Stopped())
        shared.Fail("cannot read the command's output: " + SystemMessage(error));
      return;
    }
    if (count > 0 && !shared.Keep(stream, buffer.data(), count)) return;
  }
}

// Closes the pipe when done, so that the child sees the input's end.
void WriteInput(HANDLE pipe, const std::string& input, Shared& shared) {
  const UniqueHandle closedAtTheEnd(pipe);
  std::size_t written = 0;
  while (written < input.size()) {
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(input.size() - written, 1 << 20));
    DWORD count = 0;
    if (!WriteFile(pipe, input.data() + written, size, &count, nullptr)) {
      const DWORD error = GetLastError();
      // The child closed its input or ended: not a failure.
      if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE) {
        shared.InputLeftUnread();
      } else if (!shared.Stopped()) {
        shared.Fail("cannot write the command's input: " + SystemMessage(error));
      }
      return;
    }
    written += count;
  }
}

// Waits until no process of the job is left: each killed one ends a moment
// after TerminateJobObject. False when the system cannot list them.
bool AwaitEmptyJob(HANDLE job) {
  constexpr DWORD Listed = 256;
  std::vector<unsigned char> buffer(sizeof(JOBOBJECT_BASIC_PROCESS_ID_LIST) + Listed * sizeof(ULONG_PTR));
  auto* list = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(buffer.data());
  for (;;) {
    if (!QueryInformationJobObject(job, JobObjectBasicProcessIdList, list, static_cast<DWORD>(buffer.size()),
                                   nullptr) &&
        GetLastError() != ERROR_MORE_DATA)
      return false;
    if (list->NumberOfAssignedProcesses == 0 || list->NumberOfProcessIdsInList == 0) return true;
    for (DWORD i = 0; i < list->NumberOfProcessIdsInList; ++i) {
      UniqueHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE,
                                       static_cast<DWORD>(list->ProcessIdList[i])));
      BOOL inJob = FALSE;
      // A process gone since the list was made may have left its id to
      // another. (Wine answers IsProcessInJob only with the full query right.)
      if (process.IsOpen() && IsProcessInJob(process.Get(), job, &inJob) && inJob)
        WaitForSingleObject(process.Get(), INFINITE);
    }
  }
}

// The console host that the system starts for the child's console belongs
// to the job too, and lives as long as a process of the console does: it is
// none of the child's own.
bool IsConsoleHost(HANDLE process) {
  wchar_t image[MAX_PATH];
  DWORD size = MAX_PATH;
  if (!QueryFullProcessImageNameW(process, 0, image, &size)) return false;
  const std::wstring_view path(image, size);
  const std::wstring_view name = path.substr(path.find_last_of(L'\\') + 1);
  constexpr std::wstring_view ConsoleHost = L"conhost.exe";
  return CompareStringOrdinal(name.data(), static_cast<int>(name.size()), ConsoleHost.data(),
                              static_cast<int>(ConsoleHost.size()), TRUE) == CSTR_EQUAL;
}

// Whether a process of the job other than `own` and the console host still
// runs.
bool OthersRunning(HANDLE job, DWORD own) {
  constexpr DWORD Listed = 256;
  std::vector<unsigned char> buffer(sizeof(JOBOBJECT_BASIC_PROCESS_ID_LIST) + Listed * sizeof(ULONG_PTR));
  auto* list = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(buffer.data());
  if (!QueryInformationJobObject(job, JobObjectBasicProcessIdList, list, static_cast<DWORD>(buffer.size()),
                                 nullptr) &&
      GetLastError() != ERROR_MORE_DATA)
    return false;
  // More than the list holds: others, whatever the list shows.
  if (list->NumberOfAssignedProcesses > list->NumberOfProcessIdsInList) return true;
  for (DWORD i = 0; i < list->NumberOfProcessIdsInList; ++i) {
    const DWORD id = static_cast<DWORD>(list->ProcessIdList[i]);
    if (id == own) continue;
    // Wine answers IsProcessInJob only with the full query right.
    UniqueHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, id));
    BOOL inJob = FALSE;
    if (process.IsOpen() && IsProcessInJob(process.Get(), job, &inJob) && inJob &&
        WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT && !IsConsoleHost(process.Get()))
      return true;
  }
  return false;
}

// Handle inheritance is the process's: while one run's child-side handles
// are inheritable, another run's CreateProcess must not hand them to its own
// child, where they would hold this run's pipes open.
std::mutex& InheritanceLock() {
  static std::mutex lock;
  return lock;
}

struct Pipe {
  UniqueHandle read;
  UniqueHandle write;
};

bool MakePipe(Pipe& pipe) {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!CreatePipe(&read, &write, nullptr, 0)) return false;
  pipe.read.Reset(read);
  pipe.write.Reset(write);
  return true;
}

// A temporary file of the input, read from its start, deleted when the last
// handle to it, the child's, is closed.
UniqueHandle InputFile(const std::string& input) {
  wchar_t directory[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, directory);
  if (length == 0 || length > MAX_PATH || GetTempFileNameW(directory, L"prm", 0, name) == 0) return {};
  UniqueHandle file(CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  if (!file.IsOpen()) {
    DeleteFileW(name);
    return {};
  }
  std::size_t written = 0;
  while (written < input.size()) {
    DWORD count = 0;
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(input.size() - written, 1 << 20));
    if (!WriteFile(file.Get(), input.data() + written, size, &count, nullptr)) return {};
    written += count;
  }
  if (SetFilePointer(file.Get(), 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return {};
  return file;
}

}  // namespace

RunResult Run(const RunRequest& request) {
  if (request.command.empty() || request.command.front().empty()) return NotStarted("no command given");

  UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  if (!job.IsOpen()) return NotStarted("cannot make a job for the command: " + SystemMessage(GetLastError()));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  // No error dialog that would wait for a click: a crash ends the process.
  limits.BasicLimitInformation.LimitFlags =
      JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  if (request.memoryLimit != 0) {
    limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_JOB_MEMORY;
    limits.JobMemoryLimit = static_cast<SIZE_T>(
        std::min<std::uint64_t>(request.memoryLimit, std::numeric_limits<SIZE_T>::max()));
  }
  if (!SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits))
    return NotStarted("cannot make a job for the command: " + SystemMessage(GetLastError()));

  Pipe input, output, error;
  UniqueHandle childInput;
  if (request.inputKind == InputKind::File) {
    childInput = InputFile(request.input);
    if (!childInput.IsOpen()) return NotStarted("cannot make the input file: " + SystemMessage(GetLastError()));
  } else {
    if (!MakePipe(input)) return NotStarted("cannot make a pipe: " + SystemMessage(GetLastError()));
    childInput = std::move(input.read);
  }
  if (!MakePipe(output) || !MakePipe(error))
    return NotStarted("cannot make a pipe: " + SystemMessage(GetLastError()));

  std::wstring commandLine = CommandLine(request.command);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childInput.Get();
  startup.hStdOutput = output.write.Get();
  startup.hStdError = error.write.Get();
  PROCESS_INFORMATION started{};
  const ULONGLONG startTime = GetTickCount64();
  {
    const std::lock_guard<std::mutex> lock(InheritanceLock());
    for (HANDLE handle : {childInput.Get(), output.write.Get(), error.write.Get()})
      SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    const BOOL created = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                                        CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup, &started);
    const DWORD createError = GetLastError();
    childInput.Reset();
    output.write.Reset();
    error.write.Reset();
    if (!created) return NotStarted("cannot run " + request.command.front() + ": " + SystemMessage(createError));
  }
  UniqueHandle process(started.hProcess);
  UniqueHandle thread(started.hThread);
  if (!AssignProcessToJobObject(job.Get(), process.Get())) {
    const DWORD assignError = GetLastError();
    TerminateProcess(process.Get(), 1);
    WaitForSingleObject(process.Get(), INFINITE);
    return NotStarted("cannot watch the command: " + SystemMessage(assignError));
  }
  ResumeThread(thread.Get());

  UniqueHandle limitReached(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  Shared shared(request.outputLimit, limitReached.Get());
  std::thread outputReader(ReadStream, output.read.Get(), std::ref(shared), &RunResult::standardOutput);
  std::thread errorReader(ReadStream, error.read.Get(), std::ref(shared), &RunResult::standardError);
  std::thread inputWriter;
  if (input.write.IsOpen() && !request.input.empty())
    inputWriter = std::thread(WriteInput, input.write.Release(), std::cref(request.input), std::ref(shared));
  else
    input.write.Reset();

  const ULONGLONG limit = static_cast<ULONGLONG>(std::max<std::chrono::milliseconds::rep>(request.timeLimit.count(), 0));
  Ending ending = Ending::Exited;
  bool ended = false;
  for (;;) {
    const ULONGLONG spent = GetTickCount64() - startTime;
    if (spent >= limit) {
      ending = Ending::TimedOut;
      break;
    }
    const HANDLE awaited[] = {process.Get(), limitReached.Get()};
    const DWORD waited = WaitForMultipleObjects(
        2, awaited, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(limit - spent, INFINITE - 1)));
    if (waited == WAIT_OBJECT_0) {
      ended = true;
      break;
    }
    if (waited == WAIT_OBJECT_0 + 1) {
      ending = Ending::OutputTooLarge;
      break;
    }
    if (waited == WAIT_FAILED) {
      shared.Fail("cannot wait for the command: " + SystemMessage(GetLastError()));
      break;
    }
  }
  DWORD exitCode = 0;
  bool othersLeftRunning = false;
  if (ended) {
    GetExitCodeProcess(process.Get(), &exitCode);
    othersLeftRunning = OthersRunning(job.Get(), started.dwProcessId);
  } else {
    // What fails from now on is of the stopping.
    shared.Stop();
  }
  // Its descendants, or the child itself with them, and then nothing left.
  TerminateJobObject(job.Get(), 1);
  if (!AwaitEmptyJob(job.Get())) WaitForSingleObject(process.Get(), INFINITE);
  // With every writer of the output gone, and the input's reader, each
  // thread's pipe is broken and the thread ends.
  outputReader.join();
  errorReader.join();
  if (inputWriter.joinable()) inputWriter.join();

  if (!shared.Failure().empty()) return NotStarted(shared.Failure());
  // Passed while the output was read to its end.
  if (WaitForSingleObject(limitReached.Get(), 0) == WAIT_OBJECT_0) ending = Ending::OutputTooLarge;
  RunResult result = std::move(shared.Result());
  result.ending = ending;
  if (ending == Ending::Exited) {
    result.exitStatus = static_cast<std::int64_t>(exitCode);
    result.descendantsLeftRunning = othersLeftRunning;
  }
  return result;
}

}  // namespace prumer::process
