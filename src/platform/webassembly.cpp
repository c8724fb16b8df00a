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

// Where the code section's contents lie in the module file, from `code.start`
// to `code.end`: debug information counts code offsets from its start. Both 0
// when the host gave no module file to read.
struct CodeSection {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};
EM_JS(void, LocateCodeSection, (CodeSection* code), {
  const bytes = Module['wasmBinary'];
  if (!bytes) return;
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
    if (section === 10) {
      HEAPU32[code >> 2] = offset;
      HEAPU32[(code >> 2) + 1] = offset + size;
      return;
    }
    offset += size;
  }
});
// The offset in the module file of the first call (opcode 0x10) between
// `start` and `end` that directly follows i32.const `mark` (opcode 0x41, the
// mark in five bytes of signed LEB128, as a site mark always takes); 0 when
// there is none. The bytes are the module's own, so no engine's way of
// naming a place in its code is needed.
EM_JS(std::uint32_t, FindMarkedCall, (std::int32_t mark, std::uint32_t start, std::uint32_t end), {
  const bytes = Module['wasmBinary'];
  if (!bytes) return 0;
  const marked = [0x41];
  for (let shift = 0; shift < 28; shift += 7) marked.push(((mark >> shift) & 0x7F) | 0x80);
  marked.push(mark >> 28, 0x10);
  for (let at = bytes.indexOf(0x41, start); at >= 0 && at + marked.length <= end;
       at = bytes.indexOf(0x41, at + 1)) {
    if (marked.every((byte, i) => bytes[at + i] === byte)) return at + marked.length - 1;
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
