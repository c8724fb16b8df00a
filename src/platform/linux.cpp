// The platform layer on Linux. Standard handle n is file descriptor n; the
// narrow code page, for dialogue and report alike, is UTF-8; errno values are
// translated to the system error codes the console channel speaks.
#include <dlfcn.h>
#include <fcntl.h>
#include <fenv.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/platform.h"
#include "platform/utf8_code_page.h"

#if defined(__x86_64__) || defined(__i386__)
#include <fpu_control.h>
#endif

namespace prumer::platform {

namespace {

std::int32_t SystemErrorCode(int error, int descriptor) {
  switch (error) {
    case ENOENT: return ErrorFileNotFound;
    case EMFILE:
    case ENFILE: return ErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS: return ErrorAccessDenied;
    // An open descriptor refused for the direction asked is an access fault.
    case EBADF: return fcntl(descriptor, F_GETFL) != -1 ? ErrorAccessDenied : ErrorInvalidHandle;
    case ENOSPC:
    case EDQUOT: return ErrorDiskFull;
    case EPIPE: return ErrorPipeClosing;
    case EISDIR: return ErrorInvalidFunction;
    case EINVAL: return ErrorInvalidParameter;
    case EFBIG: return ErrorFileTooLarge;
    case EIO: return ErrorIoDevice;
    default: return ErrorDeviceFailure;
  }
}

// A descriptor in non-blocking mode, shared with a program that set it so,
// has no data or no room yet: that is a wait, not a failure.
bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Waits until the descriptor is ready for `events`; false, with errno set,
// when it cannot be waited for.
bool AwaitReady(int descriptor, short events) {
  pollfd watched{descriptor, events, 0};
  while (poll(&watched, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

class LinuxPlatform final : public Platform {
 public:
  Handle GetStdHandle(StandardStream stream) override {
    switch (stream) {
      case StandardStream::Input: return STDIN_FILENO;
      case StandardStream::Output: return STDOUT_FILENO;
      case StandardStream::Error: return STDERR_FILENO;
    }
    return InvalidHandleValue;
  }

  FileType GetFileType(Handle handle) override {
    struct stat status;
    if (fstat(static_cast<int>(handle), &status) != 0) return FileType::Unknown;
    return S_ISCHR(status.st_mode) ? FileType::Character : FileType::Other;
  }

  bool ReadFile(Handle handle, std::uint8_t* buffer, std::uint32_t size,
                std::uint32_t& bytesRead) override {
    const int descriptor = static_cast<int>(handle);
    ssize_t result;
    while ((result = read(descriptor, buffer, size)) < 0) {
      if (errno == EINTR || (WouldBlock(errno) && AwaitReady(descriptor, POLLIN))) continue;
      lastError_ = SystemErrorCode(errno, descriptor);
      bytesRead = 0;
      return false;
    }
    bytesRead = static_cast<std::uint32_t>(result);
    return true;
  }

  // Writes every byte, as the system's write call to a blocking stream does
  // elsewhere: a short write here is continued, the one place it is.
  bool WriteFile(Handle handle, const std::uint8_t* data, std::uint32_t size,
                 std::uint32_t& bytesWritten) override {
    const int descriptor = static_cast<int>(handle);
    bytesWritten = 0;
    while (bytesWritten < size) {
      const ssize_t result = write(descriptor, data + bytesWritten, size - bytesWritten);
      if (result < 0) {
        if (errno == EINTR || (WouldBlock(errno) && AwaitReady(descriptor, POLLOUT))) continue;
        lastError_ = SystemErrorCode(errno, descriptor);
        return false;
      }
      // A stream that takes no byte without failing is full: asking again
      // would never end.
      if (result == 0) {
        lastError_ = ErrorDiskFull;
        return false;
      }
      bytesWritten += static_cast<std::uint32_t>(result);
    }
    return true;
  }

  std::int32_t GetLastError() override { return lastError_; }

 private:
  std::int32_t lastError_ = 0;
};

LinuxPlatform systemPlatform;

ModuleName NameInPath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  // Each character takes a byte at least: the first Capacity bytes hold the
  // first Capacity characters.
  char16_t units[ModuleName::Capacity];
  const std::size_t length =
      MultiByteToWideChar(Utf8CodePage, path.substr(0, ModuleName::Capacity), units);
  ModuleName name;
  name.length = std::u16string_view(units, length).copy(name.units, ModuleName::Capacity);
  return name;
}

}  // namespace

Platform& SystemPlatform() noexcept { return systemPlatform; }

void PrepareProcess() {
  // A reader that has gone, or a file grown to its size limit, is a failed
  // write, not the end of the process.
  signal(SIGPIPE, SIG_IGN);  // NOLINT(cert-err33-c): fails only for a bad signal or handler
  signal(SIGXFSZ, SIG_IGN);  // NOLINT(cert-err33-c): fails only for a bad signal or handler
}

void SetFloatingPointEnvironment() {
#if defined(__x86_64__) || defined(__i386__)
  // The x87: 64-bit significand, round to nearest.
  fpu_control_t control;
  _FPU_GETCW(control);
  control = (control & ~(_FPU_EXTENDED | _FPU_RC_ZERO)) | _FPU_EXTENDED | _FPU_RC_NEAREST;
  _FPU_SETCW(control);
#endif
  // Round to nearest, ties to even: on x86 in the x87 and SSE units alike,
  // elsewhere in the processor's one floating-point unit.
  fesetround(FE_TONEAREST);
  // Invalid operation, division by zero and overflow trap; the others only
  // give their default results. Processors without floating-point traps (most
  // ARM cores) refuse the enabling: the program's extended arithmetic is done
  // in integers, and its few double operations are exact, so none of them
  // can raise these exceptions anywhere.
  fedisableexcept(FE_ALL_EXCEPT);
  feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
}

void* AllocateStoreBlock(std::size_t size) {
  constexpr int Protection = PROT_READ | PROT_WRITE;
  constexpr int Kind = MAP_PRIVATE | MAP_ANONYMOUS;
  if (size % LargePageSize != 0) {
    // cppcheck-suppress invalidFunctionArg ; an anonymous mapping takes -1 for its descriptor
    void* const block = mmap(nullptr, size, Protection, Kind, -1, 0);
    if (block == MAP_FAILED) return nullptr;
#if defined(MADV_POPULATE_WRITE)
    // Each page first written costs a fault, which costs a virtualised
    // system far more than mapping the pages in one call. A kernel without
    // the call maps them as they are written.
    madvise(block, size, MADV_POPULATE_WRITE);
#endif
    return block;
  }
  // Large pages back only whole aligned ranges: a large page's worth more is
  // reserved, and the parts outside the aligned block given back.
  if (size > SIZE_MAX - LargePageSize) return nullptr;
  // cppcheck-suppress invalidFunctionArg ; an anonymous mapping takes -1 for its descriptor
  void* const reserved = mmap(nullptr, size + LargePageSize, Protection, Kind, -1, 0);
  if (reserved == MAP_FAILED) return nullptr;
  // The block is reached from the reserved pointer, not made from an integer.
  const auto start = reinterpret_cast<std::uintptr_t>(reserved);
  const std::uintptr_t skipped = ((start + LargePageSize - 1) & ~(LargePageSize - 1)) - start;
  char* const block = static_cast<char*>(reserved) + skipped;
  if (skipped != 0) munmap(reserved, skipped);
  munmap(block + size, LargePageSize - skipped);
  madvise(block, size, MADV_HUGEPAGE);
  return block;
}

void ReleaseStoreBlock(void* block, std::size_t size) { munmap(block, size); }

std::uint32_t GetACP() { return Utf8CodePage; }

std::optional<Module> ModuleOf(const void* address) {
  struct Search {
    std::uintptr_t address;
    std::optional<Module> found;
  } search{reinterpret_cast<std::uintptr_t>(address), std::nullopt};

  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) -> int {
        auto& search = *static_cast<Search*>(data);
        bool holds = false;
        std::uintptr_t start = UINTPTR_MAX;
        for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          if (segment.p_type != PT_LOAD) continue;
          const std::uintptr_t segmentStart = info->dlpi_addr + segment.p_vaddr;
          start = std::min(start, segmentStart);
          if (search.address >= segmentStart && search.address - segmentStart < segment.p_memsz)
            holds = true;
        }
        if (!holds) return 0;
        // An image that is not position-independent is loaded where its
        // first segment names, not at 0: its offsets count from there all the same.
        Module& module = search.found.emplace();
        module.start = start;
        // The program itself is listed without a name.
        const bool isProgram = info->dlpi_name == nullptr || info->dlpi_name[0] == '\0';
        module.name = isProgram ? ExecutableName() : NameInPath(info->dlpi_name);
        return 1;
      },
      &search);
  return search.found;
}

ModuleName ExecutableName() {
  // Static, as the report's other buffers: a stack that cannot grow when
  // memory has run out must not stop the report.
  static char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  return NameInPath(length <= 0 ? std::string_view("prumer")
                                : std::string_view(path, static_cast<std::size_t>(length)));
}

// There is no last-chance handling to offer a failure to.
bool OfferToLastChanceFilter(const void*) { return true; }

}  // namespace prumer::platform
