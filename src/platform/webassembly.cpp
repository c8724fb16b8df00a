// The platform layer in WebAssembly. The program's host, a JavaScript object
// the embedding hands over as Module.prumerHost, does its input and output:
// under Node.js the process's own descriptors, on a page its terminal. Its
// read or write may return a promise, which the program waits for, suspended
// (a page has nothing to read until a line is typed, and draws between a long
// listing's writes). The host speaks the system error codes itself, negated;
// code pages are UTF-8. What a host answers is written down in
// web/module/host_contract.js.
#include <emscripten/emscripten.h>

#include <cfenv>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/utf8_code_page.h"

namespace prumer::platform {

namespace {

// The host's side of each import is in web/module/host_imports.js: its checks of
// the host's answers, and its reading of the module file's bytes.
// clang-format off
// The host's file type for a descriptor; 0, unknown, when it has none.
EM_JS(int, HostFileType, (int descriptor), { return prumerImports.fileType(descriptor); });

// The count of bytes read, or the negated system code; an answer outside the
// contract fails with `refusal`. The host answers with the bytes when it has
// them, and the program goes on at once; only a promise suspends it.
EM_JS(int, HostRead, (int descriptor, std::uint8_t* buffer, std::uint32_t size, int refusal), {
  return prumerImports.read(descriptor, buffer, size, refusal);
});

// The count of bytes written, or the negated system code; an answer outside
// the contract fails with `refusal`. A promise of it suspends the program
// until it settles (a page lets itself draw while a long listing is written).
EM_JS(int, HostWrite, (int descriptor, const std::uint8_t* data, std::uint32_t size, int refusal), {
  return prumerImports.write(descriptor, data, size, refusal);
});

// Where the code section's contents lie in the module file, from `code.start`
// to `code.end`: debug information counts code offsets from its start. Both 0
// when the host gave no module file to read.
struct CodeSection {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};
EM_JS(void, LocateCodeSection, (CodeSection* code), { prumerImports.locateCodeSection(code); });

// The offset in the module file of the call that directly follows the load
// of the constant `mark` between `start` and `end`; 0 when there is none.
EM_JS(std::uint32_t, FindMarkedCall, (std::int32_t mark, std::uint32_t start, std::uint32_t end), {
  return prumerImports.findMarkedCall(mark, start, end);
});

// The module's file name as UTF-16 units into `name`; returns how many, at
// most `capacity`.
EM_JS(std::size_t, ModuleFileName, (char16_t* name, std::size_t capacity), {
  return prumerImports.moduleFileName(name, capacity);
});
// clang-format on

// The descriptors the host is asked about, web/module/host_contract.js's Descriptor.
constexpr Handle StandardInput = 0;
constexpr Handle StandardOutput = 1;
constexpr Handle StandardError = 2;

class WebAssemblyPlatform final : public Platform {
 public:
  Handle GetStdHandle(StandardStream stream) override {
    switch (stream) {
      case StandardStream::Input: return StandardInput;
      case StandardStream::Output: return StandardOutput;
      case StandardStream::Error: return StandardError;
    }
    return InvalidHandleValue;
  }

  FileType GetFileType(Handle handle) override {
    const auto type = static_cast<FileType>(HostFileType(static_cast<int>(handle)));
    return type == FileType::Character || type == FileType::Other ? type : FileType::Unknown;
  }

  bool ReadFile(Handle handle, std::uint8_t* buffer, std::uint32_t size,
                std::uint32_t& bytesRead) override {
    return Settle(HostRead(static_cast<int>(handle), buffer, size, ErrorInvalidParameter), bytesRead);
  }

  // A host may write a part: the rest is written again, as a system's short
  // write is continued on Linux.
  bool WriteFile(Handle handle, const std::uint8_t* data, std::uint32_t size,
                 std::uint32_t& bytesWritten) override {
    bytesWritten = 0;
    while (bytesWritten < size) {
      std::uint32_t count = 0;
      if (!Settle(HostWrite(static_cast<int>(handle), data + bytesWritten, size - bytesWritten,
                            ErrorInvalidParameter), count)) {
        return false;
      }
      // A stream that takes no byte without failing is full.
      if (count == 0) {
        lastError_ = ErrorDiskFull;
        return false;
      }
      bytesWritten += count;
    }
    return true;
  }

  std::int32_t GetLastError() override { return lastError_; }

 private:
  bool Settle(int result, std::uint32_t& count) {
    if (result < 0) {
      lastError_ = -result;
      count = 0;
      return false;
    }
    count = static_cast<std::uint32_t>(result);
    return true;
  }

  std::int32_t lastError_ = 0;
};

WebAssemblyPlatform systemPlatform;

}  // namespace

Platform& SystemPlatform() noexcept { return systemPlatform; }

// A host has no signals to turn off.
void PrepareProcess() {}

void SetFloatingPointEnvironment() {
  // WebAssembly rounds to nearest, ties to even, and has no floating-point
  // traps: the program's extended arithmetic is done in integers, and its
  // few double operations are exact, so none of them raise an exception.
  std::fesetround(FE_TONEAREST);
}

// Memory grows as it is asked for and is never given back to the host:
// the block comes from the heap, zero-filled.
void* AllocateStoreBlock(std::size_t size) { return std::calloc(size, 1); }

void ReleaseStoreBlock(void* block, std::size_t) { std::free(block); }

std::uint32_t GetACP() { return Utf8CodePage; }

std::optional<Module> ModuleOf(const void* address) {
  // A location is an offset into the module file; the program holds no other
  // module.
  if (address == nullptr) return std::nullopt;
  CodeSection code;
  LocateCodeSection(&code);
  return Module{ExecutableName(), code.start};
}

ModuleName ExecutableName() {
  ModuleName name;
  name.length = ModuleFileName(name.units, ModuleName::Capacity);
  return name;
}

const void* MarkedCallSite(std::int32_t mark) {
  CodeSection code;
  LocateCodeSection(&code);
  return reinterpret_cast<const void*>(
      static_cast<std::uintptr_t>(FindMarkedCall(mark, code.start, code.end)));
}

// There is no last-chance handling to offer a failure to.
bool OfferToLastChanceFilter(const void*) { return true; }

}  // namespace prumer::platform
