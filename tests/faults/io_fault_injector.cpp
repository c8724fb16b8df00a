// Preloaded into the program under test: counts its reads of standard input
// and its writes of standard output, and disturbs one of them.
//
//   PRUMER_FAULT="<read|write> <k> <fault>"  disturbs the k-th such call (from 1);
//     <fault> is an error name such as EINTR, EIO or ENOSPC (the call fails with
//     that error and transfers nothing; the table below lists them) or short
//     (it transfers one byte at most).
//   PRUMER_FAULT_COUNTS=<file>  receives "<reads> <writes>" when the program ends.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum class Call { None, Read, Write };

struct Fault {
  Call call = Call::None;
  long index = 0;
  // 0 for a short transfer.
  int error = 0;
};

Fault fault;
long reads = 0;
long writes = 0;

int ErrorNamed(const char* name) {
  static const struct {
    const char* name;
    int error;
  } errors[] = {{"EINTR", EINTR},   {"EAGAIN", EAGAIN}, {"EIO", EIO},       {"ENOSPC", ENOSPC},
                {"EPIPE", EPIPE},   {"ENOENT", ENOENT}, {"EMFILE", EMFILE}, {"ENFILE", ENFILE},
                {"EACCES", EACCES}, {"EPERM", EPERM},   {"EROFS", EROFS},   {"EDQUOT", EDQUOT},
                {"EISDIR", EISDIR}, {"EINVAL", EINVAL}, {"EFBIG", EFBIG},   {"ENXIO", ENXIO},
                {"short", 0}};
  for (const auto& entry : errors)
    if (std::strcmp(name, entry.name) == 0) return entry.error;
  std::fprintf(stderr, "io_fault_injector: unknown fault %s\n", name);
  std::abort();
}

[[gnu::constructor]] void ReadFault() {
  const char* setting = std::getenv("PRUMER_FAULT");
  if (setting == nullptr) return;
  char call[8], kind[8];
  if (std::sscanf(setting, "%7s %ld %7s", call, &fault.index, kind) != 3) {
    std::fprintf(stderr, "io_fault_injector: cannot read PRUMER_FAULT=%s\n", setting);
    std::abort();
  }
  fault.call = std::strcmp(call, "read") == 0 ? Call::Read : Call::Write;
  fault.error = ErrorNamed(kind);
}

[[gnu::destructor]] void WriteCounts() {
  const char* path = std::getenv("PRUMER_FAULT_COUNTS");
  if (path == nullptr) return;
  if (FILE* file = std::fopen(path, "w")) {
    std::fprintf(file, "%ld %ld\n", reads, writes);
    std::fclose(file);
  }
}

// Whether this call is the one to fail; a short one gets its new size.
bool Disturb(Call call, long count, std::size_t& size) {
  if (fault.call != call || fault.index != count) return false;
  if (fault.error != 0) {
    errno = fault.error;
    return true;
  }
  if (size > 1) size = 1;
  return false;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t read(int descriptor, void* buffer, std::size_t size) {
  static const auto next = Next<ssize_t (*)(int, void*, std::size_t)>("read");
  if (descriptor == STDIN_FILENO && Disturb(Call::Read, ++reads, size)) return -1;
  return next(descriptor, buffer, size);
}

extern "C" ssize_t write(int descriptor, const void* data, std::size_t size) {
  static const auto next = Next<ssize_t (*)(int, const void*, std::size_t)>("write");
  if (descriptor == STDOUT_FILENO && Disturb(Call::Write, ++writes, size)) return -1;
  return next(descriptor, data, size);
}
