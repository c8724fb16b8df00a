// The output side of the console text channel: standard output written as
// bytes through one 128-byte buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "number/extended_real.h"
#include "number/fixed_format.h"
#include "number/integer_form.h"
#include "console/io_check.h"
#include "platform/platform.h"

namespace prumer {

inline constexpr std::uint32_t OutputBufferSize = 128;
// Room past the block for a short form put whole at the fill; bytes that land
// there are moved to the front once the block has been written.
inline constexpr std::uint32_t OutputOverrun = 16;

struct ConsoleOutput {
  platform::Platform* platform;
  bool open = false;
  // Settled once when opened (false before): a console gets each statement's
  // output at once.
  bool characterDevice = false;
  platform::Handle handle = platform::InvalidHandleValue;
  // Once a write has failed, nothing more is written: the bytes after a lost
  // block would leave a gap in the stream that no reader can see.
  bool writeFailed = false;
  // Below OutputBufferSize between operations: a full block is written at once.
  std::uint32_t fill = 0;
  std::uint8_t buffer[OutputBufferSize + OutputOverrun] = {};
};

// The program's standard output.
extern ConsoleOutput StandardOutput;

// Appends bytes, writing the buffer out each time it becomes full. False when
// the bytes were dropped: the output could not be opened or a write failed.
bool PutBytes(ConsoleOutput& output, const std::uint8_t* data, std::size_t size);

// Hands the buffered bytes to the system and empties the buffer; returns the
// code of a failed write, else 0. After a failed write the bytes are dropped
// and 0 is returned: that failure has already been reported to the caller.
std::int32_t WriteBuffer(ConsoleOutput& output);

// Writes the full block out of a buffer filled past it, then keeps the bytes
// past the block as the start of the next: what PutBytes does with bytes that
// run over, a failed write dropping them alike.
void WriteFullBlock(ConsoleOutput& output);

// Adds `length` bytes put at the fill of an open output, into the overrun when
// they reach past the block, which is then written.
inline void AddToFill(ConsoleOutput& output, std::uint32_t length) {
  output.fill += length;
  if (output.fill >= OutputBufferSize) WriteFullBlock(output);
}

// FlushOutput's write of the buffer on an open character device.
void FlushCharacterDevice(ConsoleOutput& output);

// Writes the buffer out on a character device; elsewhere the bytes wait.
// Inline: on a file or pipe, once per listed number, it is just this test.
inline void FlushOutput(ConsoleOutput& output) {
  if (output.characterDevice) [[unlikely]] FlushCharacterDevice(output);
}

// Where `size` more bytes go when they leave the buffer short of full. PutBytes
// would only copy such bytes into the buffer, so a caller may put them there
// itself and add them to the fill. nullptr when they must go through PutBytes:
// the output is not open yet, or the buffer would become full and be written.
inline std::uint8_t* RoomShortOfFull(ConsoleOutput& output, std::size_t size) {
  if (!output.open || size >= OutputBufferSize - output.fill) [[unlikely]] return nullptr;
  return output.buffer + output.fill;
}

// WriteText's full way: the text converted to the ANSI code page, then PutBytes.
void PutConvertedText(ConsoleOutput& output, std::u16string_view text);

// True when every character is ASCII, which is its own bytes in the ANSI code
// page. Inline, so that it is settled where the text is a constant.
inline bool IsAscii(std::u16string_view text) {
  for (const char16_t character : text) {
    if (character >= 0x80) return false;
  }
  return true;
}

// Inline, so that a constant text such as the listing's separator is narrowed
// where it is written.
inline void WriteText(ConsoleOutput& output, std::u16string_view text) {
  // ASCII is its own bytes in the ANSI code page, so an ASCII text that fits
  // is narrowed straight into the buffer: the bytes the conversion and
  // PutBytes would put there. At the first other character the bytes already
  // placed are left beyond the fill, unused, and the text takes the full way.
  if (std::uint8_t* const room = RoomShortOfFull(output, text.size())) {
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size && text[i] < 0x80) {
      room[i] = static_cast<std::uint8_t>(text[i]);
      ++i;
    }
    if (i == size) {
      output.fill += static_cast<std::uint32_t>(size);
      return;
    }
  }
  PutConvertedText(output, text);
}

// Writes the shortest decimal form of the value: on an open output put at the
// fill, as WriteIntegerAndText puts it.
void WriteInteger(ConsoleOutput& output, std::int32_t value);

// WriteInteger and then WriteText, as one statement writes a listed number
// and its separator. On an open output the form and a short ASCII text are
// put together at the fill, into the overrun when they reach past the block,
// which is then written: the blocks PutBytes would write for the two apart.
// The form of nine or ten digits, most of the 32-bit range, is put inline.
[[gnu::always_inline]] inline void WriteIntegerAndText(ConsoleOutput& output, std::int32_t value,
                                                      std::u16string_view text) {
  if (output.open && text.size() <= OutputOverrun - LongestIntegerForm && IsAscii(text))
      [[likely]] {
    std::uint8_t* const at = output.buffer + output.fill;
    std::uint32_t length = HasNineOrTenDigits(Magnitude(value)) ? PutNineOrTenDigitForm(at, value)
                                                                : PutIntegerForm(at, value);
    for (const char16_t character : text) at[length++] = static_cast<std::uint8_t>(character);
    AddToFill(output, length);
    return;
  }
  WriteInteger(output, value);
  WriteText(output, text);
}

void WriteFixed(ConsoleOutput& output, const ExtendedReal& value, int width, int decimals);
void WriteLineEnd(ConsoleOutput& output);

// Writes out what is still buffered at the end of the run and leaves the
// code of a failed write pending.
void CloseOutput(ConsoleOutput& output);

}  // namespace prumer
