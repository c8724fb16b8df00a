#include "console/console_output.h"

#include <algorithm>
#include <cstring>

#include "console/code_page.h"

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
[[gnu::hot]] bool PutBytes(ConsoleOutput& output, const std::uint8_t* data, std::size_t size) {
  if (!output.open && !OpenOutput(output)) {
    IoErrorCode = CodeOutputNotOpen;
    return false;
  }
  for (;;) {
    const std::size_t room = OutputBufferSize - output.fill;
    if (size < room) break;
    std::memcpy(output.buffer + output.fill, data, room);
    output.fill = OutputBufferSize;
    if (const std::int32_t code = WriteBuffer(output); code != 0) {
      IoErrorCode = code;
      return false;
    }
    data += room;
    size -= room;
  }
  std::memcpy(output.buffer + output.fill, data, size);
  output.fill += static_cast<std::uint32_t>(size);
  return true;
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
// PutBytes, a slice at a time through a buffer of its own, so that writing a
// text never needs memory.
void PutConvertedText(ConsoleOutput& output, std::u16string_view text) {
  constexpr std::size_t SliceUnits = 256;
  char bytes[SliceUnits * platform::MaxBytesPerUnit];
  do {
    std::size_t units = std::min(text.size(), SliceUnits);
    // A surrogate pair is converted whole.
    if (units < text.size() && text[units - 1] >= 0xD800 && text[units - 1] < 0xDC00) --units;
    const std::size_t size =
        platform::WideCharToMultiByte(AnsiCodePage, text.substr(0, units), bytes);
    // The rest of a text whose bytes were dropped is dropped with them.
    if (!PutBytes(output, reinterpret_cast<const std::uint8_t*>(bytes), size)) return;
    text.remove_prefix(units);
  } while (!text.empty());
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
