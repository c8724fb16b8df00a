// The platform layer in WebAssembly. The program's host, a JavaScript object
// the embedding hands over as Module.prumerHost, does its input and output:
// under Node.js the process's own descriptors, on a page its terminal. Its
// read or write may return a promise, which the program waits for, suspended
// (a page has nothing to read until a line is typed, and draws between a long
// listing's writes). The host speaks the system
// error codes itself, negated; code pages are UTF-8. What a host answers is
// written down in web/host_contract.js.
#include <emscripten/emscripten.h>

#include <cfenv>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/utf8_code_page.h"

namespace prumer::platform {

namespace {

// clang-format off
// The host's answers are checked before the program takes them: a file type
// other than 1 or 2 is an unknown one, and a read or write answered outside
// the contract (bytes beyond those asked for, something that is no bytes, a
// count that is no whole number or more than was given, a throw or a
// rejection) fails with the system code `refusal`, as the system fails a call
// it was handed wrong arguments for.
EM_JS(int, HostFileType, (int descriptor), {
  try {
    return Module['prumerHost'].fileType(descriptor);
  } catch (error) {
    return 0;
  }
});

// The count of bytes read, or the negated system code. The host answers with
// the bytes when it has them, and the program goes on at once; only a promise
// suspends it until the bytes come.
EM_JS(int, HostRead, (int descriptor, std::uint8_t* buffer, std::uint32_t size, int refusal), {
  return hostAnswer(() => Module['prumerHost'].read(descriptor, size), (answer) => {
    if (answer instanceof Uint8Array && answer.length <= size) {
      HEAPU8.set(answer, buffer);
      return answer.length;
    }
    return Number.isInteger(answer) && answer < 0 && answer > -0x80000000 ? answer : -refusal;
  }, refusal);
});

// The count of bytes written, or the negated system code; a promise of it
// suspends the program until it settles (a page lets itself draw while a
// long listing is written). The host is given a copy, which it may keep.
EM_JS(int, HostWrite, (int descriptor, const std::uint8_t* data, std::uint32_t size, int refusal), {
  return hostAnswer(() => Module['prumerHost'].write(descriptor, HEAPU8.slice(data, data + size)),
                    (answer) => Number.isInteger(answer) && answer <= size && answer > -0x80000000 ? answer : -refusal,
                    refusal);
});

// Where the code section's contents start in the module file: debug
// information counts code offsets from there. 0 when the host gave no module
// file to read.
EM_JS(std::uint32_t, CodeSectionStart, (), {
  const bytes = Module['wasmBinary'];
  if (!bytes) return 0;
  let offset = 8;
  const readSize = () => {
    let value = 0;
    for (let shift = 0;; shift += 7) {
      const byte = bytes[offset++];
      value += (byte & 0x7F) * 2 ** shift;
      if (byte < 0x80) return value;
    }
  };
  while (offset < bytes.length) {
    const section = bytes[offset++];
    const size = readSize();
    if (section === 10) return offset;
    offset += size;
  }
  return 0;
});
// The module's file name, the part of its path or address after the last
// "/", as UTF-16 units into `name`; returns how many, at most `capacity`.
// prumer.js learns it as emscripten locates the module (web/run_program.js).
EM_JS(std::size_t, ModuleFileName, (char16_t* name, std::size_t capacity), {
  const path = Module['prumerModuleFile'] || 'prumer';
  const fileName = path.slice(path.lastIndexOf('/') + 1);
  const length = Math.min(fileName.length, capacity);
  for (let i = 0; i < length; ++i) HEAPU16[(name >> 1) + i] = fileName.charCodeAt(i);
  return length;
});
// The offset of the call made by the function `depth` calls up from this
// import's caller, counting functions of the module only. A call that may
// throw goes from its caller through a script function (invoke_...) to a stub
// of the module that makes it: the stub is no function of the program's own,
// and the offset of the caller's call is that of its call to the script.
EM_JS(std::uint32_t, CallSite, (int depth), {
  const calls = [];
  const framesKept = Error.stackTraceLimit;
  Error.stackTraceLimit = depth + 16;
  const frames = new Error().stack.split(String.fromCharCode(10));
  Error.stackTraceLimit = framesKept;
  for (const frame of frames) {
    const place = frame.indexOf('wasm-function[');
    if (place >= 0) {
      calls.push(parseInt(frame.slice(frame.indexOf(':0x', place) + 1), 16));
    } else if (frame.includes('invoke_') && calls.length > 0) {
      calls.pop();
    }
  }
  return calls[depth] ?? 0;
});
// clang-format on

class WebAssemblyPlatform final : public Platform {
 public:
  Handle GetStdHandle(StandardStream stream) override {
    switch (stream) {
      case StandardStream::Input: return 0;
      case StandardStream::Output: return 1;
      case StandardStream::Error: return 2;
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
  // A location is an offset into the module file, as the engine counts it;
  // the program holds no other module.
  if (address == nullptr) return std::nullopt;
  return Module{ExecutableName(), CodeSectionStart()};
}

ModuleName ExecutableName() {
  ModuleName name;
  name.length = ModuleFileName(name.units, ModuleName::Capacity);
  return name;
}

// Up from this function: the function that asks, then the call it was made by.
[[gnu::noinline]] const void* CallSiteOfCaller() {
  return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(CallSite(2)));
}

// There is no last-chance handling to offer a failure to.
bool OfferToLastChanceFilter(const void*) { return true; }

}  // namespace prumer::platform
