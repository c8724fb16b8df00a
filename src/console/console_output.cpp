#include "console/console_output.h"

#include <cstring>
#include <new>
#include <string>

#include "console/code_page.h"
#include "console/failure.h"

namespace prumer {

ConsoleOutput StandardOutput{&platform::SystemPlatform()};

namespace {

bool OpenOutput(ConsoleOutput& output) {
  const platform::Handle handle =
      output.platform->GetStdHandle(platform::StandardStream::Output);
  if (handle == platform::InvalidHandleValue) return false;
  const platform::FileType type = output.platform->GetFileType(handle);
  if (type == platform::FileType::Unknown) return false;
  output.handle = handle;
  output.characterDevice = type == platform::FileType::Character;
  output.fill = 0;
  output.open = true;
  return true;
}

}  // namespace

// Hot, as all the code the number path runs between two system calls: the
// linker keeps such code together, in few pages.
[[gnu::hot]] void PutBytes(ConsoleOutput& output, const std::uint8_t* data, std::size_t size) {
  if (!output.open && !OpenOutput(output)) {
    IoErrorCode = CodeOutputNotOpen;
    return;
  }
  for (;;) {
    const std::size_t room = OutputBufferSize - output.fill;
    if (size < room) break;
    std::memcpy(output.buffer + output.fill, data, room);
    output.fill = OutputBufferSize;
    if (const std::int32_t code = WriteBuffer(output); code != 0) {
      IoErrorCode = code;
      return;
    }
    data += room;
    size -= room;
  }
  std::memcpy(output.buffer + output.fill, data, size);
  output.fill += static_cast<std::uint32_t>(size);
}

[[gnu::hot]] std::int32_t WriteBuffer(ConsoleOutput& output) {
  if (output.fill == 0) return 0;
  if (output.writeFailed) {
    output.fill = 0;
    return 0;
  }
  std::uint32_t written = 0;
  const bool succeeded =
      output.platform->WriteFile(output.handle, output.buffer, output.fill, written);
  output.fill = 0;
  if (succeeded) return 0;
  output.writeFailed = true;
  return output.platform->GetLastError();
}

[[gnu::hot]] void WriteFullBlock(ConsoleOutput& output) {
  const std::uint32_t overrun = output.fill - OutputBufferSize;
  output.fill = OutputBufferSize;
  if (const std::int32_t code = WriteBuffer(output); code != 0) {
    IoErrorCode = code;
    return;
  }
  std::memcpy(output.buffer, output.buffer + OutputBufferSize, OutputOverrun);
  output.fill = overrun;
}

void FlushCharacterDevice(ConsoleOutput& output) {
  if (const std::int32_t code = WriteBuffer(output); code != 0) IoErrorCode = code;
}

// The full way of WriteText: the text converted to the ANSI code page, then
// PutBytes. Out of line, so that a failure is located at the caller of WriteText.
[[gnu::noinline]] void PutConvertedText(ConsoleOutput& output, std::u16string_view text) {
  std::string bytes;
  try {
    bytes = platform::WideCharToMultiByte(AnsiCodePage, text);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(PRUMER_CALL_SITE());
  }
  PutBytes(output, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

void WriteInteger(ConsoleOutput& output, std::int32_t value) {
  if (output.open) {
    AddToFill(output, PutIntegerForm(output.buffer + output.fill, value));
    return;
  }
  // PutBytes opens the output first, or leaves the code of why it cannot.
  std::uint8_t form[LongestIntegerForm];
  PutBytes(output, form, PutIntegerForm(form, value));
}

void WriteFixed(ConsoleOutput& output, const ExtendedReal& value, int width, int decimals) {
  char text[FixedTextCapacity];
  const std::size_t size = FormatFixed(value, width, decimals, text);
  PutBytes(output, reinterpret_cast<const std::uint8_t*>(text), size);
}

void WriteLineEnd(ConsoleOutput& output) {
  static constexpr std::uint8_t LineEnd[] = {'\r', '\n'};
  PutBytes(output, LineEnd, sizeof LineEnd);
  FlushOutput(output);
}

void CloseOutput(ConsoleOutput& output) {
  if (!output.open) return;
  if (const std::int32_t code = WriteBuffer(output); code != 0) IoErrorCode = code;
}

}  // namespace prumer
