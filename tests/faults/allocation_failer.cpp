// Preloaded into the program under test: lets the first n allocations of the
// C library's allocator succeed and fails every one after them, so that the
// memory is gone for good, exception objects and the C++ runtime's own
// reserves included.
//
//   PRUMER_ALLOCATIONS=<n>  the count of allocations that succeed (all when unset).
//   PRUMER_ALLOCATION_COUNT=<file>  receives the count of allocations asked for
//     when the program ends.
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

long Allowed() {
  static const long allowed = [] {
    const char* given = std::getenv("PRUMER_ALLOCATIONS");
    return given == nullptr ? -1 : std::atol(given);
  }();
  return allowed;
}

long asked = 0;

bool MayAllocate() {
  const long index = asked++;
  if (Allowed() < 0 || index < Allowed()) return true;
  errno = ENOMEM;
  return false;
}

[[gnu::destructor]] void WriteCount() {
  const char* path = std::getenv("PRUMER_ALLOCATION_COUNT");
  if (path == nullptr) return;
  // Counted before the file's own buffer is asked for.
  const long count = asked;
  if (std::FILE* file = std::fopen(path, "w")) {
    std::fprintf(file, "%ld\n", count);
    std::fclose(file);
  }
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) { return MayAllocate() ? __libc_malloc(size) : nullptr; }

void* calloc(std::size_t count, std::size_t size) {
  return MayAllocate() ? __libc_calloc(count, size) : nullptr;
}

void* realloc(void* block, std::size_t size) {
  return MayAllocate() ? __libc_realloc(block, size) : nullptr;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
  return MayAllocate() ? __libc_memalign(alignment, size) : nullptr;
}

void* memalign(std::size_t alignment, std::size_t size) {
  return MayAllocate() ? __libc_memalign(alignment, size) : nullptr;
}

int posix_memalign(void** block, std::size_t alignment, std::size_t size) {
  if (!MayAllocate()) return ENOMEM;
  *block = __libc_memalign(alignment, size);
  return *block == nullptr ? ENOMEM : 0;
}

}
