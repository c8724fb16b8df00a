// The platform layer on Windows: the system's own calls, its own error codes
// and code pages.
// Before <windows.h>, whose macros would otherwise rewrite its names.
#include "platform/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// The Windows program is the 32-bit x86 one: its doubles are computed by the
// x87 unit, whose control word SetFloatingPointEnvironment sets.
#if !defined(__i386__)
#error "the Windows program is built for 32-bit x86 only"
#endif

#include <iterator>

namespace prumer::platform {

namespace {

HANDLE ToSystem(Handle handle) { return reinterpret_cast<HANDLE>(handle); }

const wchar_t* ToSystem(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

class WindowsPlatform final : public Platform {
 public:
  Handle GetStdHandle(StandardStream stream) override {
    DWORD which = STD_INPUT_HANDLE;
    switch (stream) {
      case StandardStream::Input: which = STD_INPUT_HANDLE; break;
      case StandardStream::Output: which = STD_OUTPUT_HANDLE; break;
      case StandardStream::Error: which = STD_ERROR_HANDLE; break;
    }
    return reinterpret_cast<Handle>(::GetStdHandle(which));
  }

  FileType GetFileType(Handle handle) override {
    switch (::GetFileType(ToSystem(handle))) {
      case FILE_TYPE_CHAR: return FileType::Character;
      case FILE_TYPE_UNKNOWN: return FileType::Unknown;
      default: return FileType::Other;
    }
  }

  bool ReadFile(Handle handle, std::uint8_t* buffer, std::uint32_t size,
                std::uint32_t& bytesRead) override {
    DWORD read = 0;
    const BOOL succeeded = ::ReadFile(ToSystem(handle), buffer, size, &read, nullptr);
    if (!succeeded) lastError_ = static_cast<std::int32_t>(::GetLastError());
    bytesRead = succeeded ? read : 0;
    return succeeded != FALSE;
  }

  bool WriteFile(Handle handle, const std::uint8_t* data, std::uint32_t size,
                 std::uint32_t& bytesWritten) override {
    DWORD written = 0;
    const BOOL succeeded = ::WriteFile(ToSystem(handle), data, size, &written, nullptr);
    if (!succeeded) lastError_ = static_cast<std::int32_t>(::GetLastError());
    bytesWritten = written;
    return succeeded != FALSE;
  }

  std::int32_t GetLastError() override { return lastError_; }

 private:
  // Kept from the failed call itself: nothing the channel does in between
  // may replace it.
  std::int32_t lastError_ = 0;
};

WindowsPlatform systemPlatform;

// Without it, the system's last-chance handling would start a debugger or
// show a crash dialog for a failure nobody is there to see.
LONG WINAPI HandleEveryFailure(EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }

// A failure the program raised itself, as the system's exception records
// describe one.
constexpr DWORD ProgramFailureCode = 0xE0505246;

// Empty when the system gives no path for the module.
ModuleName NameOfModule(HMODULE module) {
  // The longest path the system has.
  static wchar_t path[32768];
  const DWORD length = ::GetModuleFileNameW(module, path, std::size(path));
  std::u16string_view name(reinterpret_cast<const char16_t*>(path), length);
  if (const std::size_t separator = name.rfind(u'\\'); separator != std::u16string_view::npos)
    name.remove_prefix(separator + 1);
  ModuleName result;
  result.length = name.copy(result.units, ModuleName::Capacity);
  return result;
}

}  // namespace

Platform& SystemPlatform() noexcept { return systemPlatform; }

void PrepareProcess() {
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  ::SetUnhandledExceptionFilter(HandleEveryFailure);
}

void SetFloatingPointEnvironment() {
  // x87: exception masks in bits 0-5 (invalid, denormal, zero-divide,
  // overflow, underflow, precision), precision control 8-9 (3: 64 bits),
  // rounding control 10-11 (0: to nearest).
  constexpr unsigned short X87Fields = 0x0F3F;
  constexpr unsigned short X87Setting = 0x0300 | 0x0002 | 0x0010 | 0x0020;
  unsigned short control;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  control = static_cast<unsigned short>((control & ~X87Fields) | X87Setting);
  __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(control));
}

std::uint32_t GetACP() { return ::GetACP(); }

std::size_t MultiByteToWideChar(std::uint32_t codePage, std::string_view bytes, char16_t* out) {
  if (bytes.empty()) return 0;
  const int length = static_cast<int>(bytes.size());
  const int written = ::MultiByteToWideChar(codePage, 0, bytes.data(), length,
                                            reinterpret_cast<wchar_t*>(out), length);
  return static_cast<std::size_t>(written);
}

std::size_t WideCharToMultiByte(std::uint32_t codePage, std::u16string_view text, char* out) {
  if (text.empty()) return 0;
  const int length = static_cast<int>(text.size());
  const int written =
      ::WideCharToMultiByte(codePage, 0, ToSystem(text.data()), length, out,
                            static_cast<int>(MaxBytesPerUnit) * length, nullptr, nullptr);
  return static_cast<std::size_t>(written);
}

std::optional<Module> ModuleOf(const void* address) {
  MEMORY_BASIC_INFORMATION region;
  if (::VirtualQuery(address, &region, sizeof region) == 0 || region.State != MEM_COMMIT) {
    return std::nullopt;
  }
  const auto base = static_cast<HMODULE>(region.AllocationBase);
  const ModuleName name = NameOfModule(base);
  if (name.length == 0) return std::nullopt;
  return Module{name, reinterpret_cast<std::uintptr_t>(base)};
}

ModuleName ExecutableName() { return NameOfModule(nullptr); }

// Committed memory is zero-filled; large pages need a privilege that programs
// seldom hold, so every block is of ordinary pages.
void* AllocateStoreBlock(std::size_t size) {
  return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void ReleaseStoreBlock(void* block, std::size_t) { VirtualFree(block, 0, MEM_RELEASE); }

bool OfferToLastChanceFilter(const void* location) {
  EXCEPTION_RECORD record{};
  record.ExceptionCode = ProgramFailureCode;
  record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
  record.ExceptionAddress = const_cast<void*>(location);
  CONTEXT context{};
  ::RtlCaptureContext(&context);
  EXCEPTION_POINTERS failure{&record, &context};
  return ::UnhandledExceptionFilter(&failure) != EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace prumer::platform
