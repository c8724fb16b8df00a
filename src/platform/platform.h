// The operating-system services the console channel and the failure report
// rest on. Each platform provides them in a file of its own; the handle and
// byte-transfer calls sit behind an interface so tests can script them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace prumer::platform {

using Handle = std::intptr_t;
inline constexpr Handle InvalidHandleValue = -1;

enum class StandardStream { Input, Output, Error };

// Only the character type matters to the channel: it marks a console. The
// numbers are those a WebAssembly host answers with (web/module/host_contract.js).
enum class FileType { Unknown = 0, Character = 1, Other = 2 };

// System error codes, numbered as on the system the program was first made
// for, whatever system it runs on. The channel gives meaning to the broken
// pipe alone; the others reach the user as their numbers.
inline constexpr std::int32_t ErrorInvalidFunction = 1;
inline constexpr std::int32_t ErrorFileNotFound = 2;
inline constexpr std::int32_t ErrorTooManyOpenFiles = 4;
inline constexpr std::int32_t ErrorAccessDenied = 5;
inline constexpr std::int32_t ErrorInvalidHandle = 6;
inline constexpr std::int32_t ErrorDeviceFailure = 31;
inline constexpr std::int32_t ErrorInvalidParameter = 87;
inline constexpr std::int32_t ErrorBrokenPipe = 109;
inline constexpr std::int32_t ErrorDiskFull = 112;
inline constexpr std::int32_t ErrorFileTooLarge = 223;
inline constexpr std::int32_t ErrorPipeClosing = 232;
inline constexpr std::int32_t ErrorIoDevice = 1117;

class Platform {
 public:
  virtual Handle GetStdHandle(StandardStream stream) = 0;
  virtual FileType GetFileType(Handle handle) = 0;
  // Both return false on failure; GetLastError then gives the system code.
  virtual bool ReadFile(Handle handle, std::uint8_t* buffer, std::uint32_t size,
                        std::uint32_t& bytesRead) = 0;
  virtual bool WriteFile(Handle handle, const std::uint8_t* data, std::uint32_t size,
                         std::uint32_t& bytesWritten) = 0;
  virtual std::int32_t GetLastError() = 0;

 protected:
  constexpr Platform() = default;
  ~Platform() = default;
};

// The real system.
Platform& SystemPlatform() noexcept;

// Process-wide settings the console channel relies on.
void PrepareProcess();

// 64-bit significand, round to nearest, invalid-operation, division-by-zero
// and overflow raising; the other floating-point exceptions masked.
void SetFloatingPointEnvironment();

// Memory for the number store, which is written once from its start to its
// end: `size` bytes, zero-filled, or nullptr when the system has none to give.
// A block of whole large pages is backed by them where the system can, and a
// smaller block is mapped in at once, not page by page as it is first written.
inline constexpr std::size_t LargePageSize = std::size_t{2} << 20;
void* AllocateStoreBlock(std::size_t size);
void ReleaseStoreBlock(void* block, std::size_t size);

// Code pages.
// The code page the failure report is written in: the system's OEM one.
inline constexpr std::uint32_t OemCodePage = 1;
std::uint32_t GetACP();
// Decodes bytes into at most bytes.size() UTF-16 units written to `out`;
// returns how many were written.
std::size_t MultiByteToWideChar(std::uint32_t codePage, std::string_view bytes, char16_t* out);
// Encodes text into `out`, which has room for MaxBytesPerUnit bytes for each
// unit of the text; returns how many were written. Takes no memory, so a
// failure can be reported when there is none left.
inline constexpr std::size_t MaxBytesPerUnit = 3;
std::size_t WideCharToMultiByte(std::uint32_t codePage, std::u16string_view text, char* out);

// A module's file name: the part of its path after the last separator, cut to
// Capacity characters; held without taking memory.
struct ModuleName {
  static constexpr std::size_t Capacity = 260;
  char16_t units[Capacity];
  std::size_t length = 0;

  std::u16string_view View() const { return {units, length}; }
};

// The loaded module that holds an address: its file name and where its image
// starts in memory (its lowest loaded part), from which offsets are counted.
struct Module {
  ModuleName name;
  std::uintptr_t start;
};
std::optional<Module> ModuleOf(const void* address);
// The program's own file name; "prumer" when the system cannot tell.
ModuleName ExecutableName();

#if defined(__wasm__)
// The place of the call marked `mark`, as an offset in the module file: the
// call instruction that directly follows the load of that constant, a site's
// own (console/failure.h). nullptr when the host gave no module file or no
// call bears the mark.
const void* MarkedCallSite(std::int32_t mark);
#endif

// Offers a failure raised at `location` to the system's last-chance handling
// first; true when the program is to report it, false when the system (a
// debugger) takes it over.
bool OfferToLastChanceFilter(const void* location);

}  // namespace prumer::platform
