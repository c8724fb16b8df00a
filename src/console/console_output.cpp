#define PRUMER_CHANNEL_STATE
#include "console/console_output.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "console/channel_state.h"
#include "console/code_page.h"
#include "console/io_check.h"
#include "console/standard_stream.h"
#include "number/fixed_format.h"
#include "number/integer_form.h"

namespace prumer {

ConsoleOutput StandardOutput{&platform::SystemPlatform()};

void ResetStandardOutput(platform::Platform& system) { StandardOutput = ConsoleOutput{&system}; }

namespace {

static_assert(LongestIntegerForm <= OutputPieceCapacity);

// Apart from ReadyToPut, which every writer runs, so that the check stays small.
[[gnu::noinline]] bool OpenOutput(ConsoleOutput& output) {
  const std::optional<OpenedStream> opened =
      OpenStandardStream(*output.platform, platform::StandardStream::Output);
  if (!opened) return false;
  output.handle = opened->handle;
  output.characterDevice = opened->characterDevice;
  output.fill = 0;
  output.open = true;
  return true;
}

// Every writer starts here: the output opened on first use, or the code of
// why it cannot be, the writer's bytes then dropped.
bool ReadyToPut(ConsoleOutput& output) {
  if (output.open || OpenOutput(output)) [[likely]] return true;
  IoErrorCode = CodeOutputNotOpen;
  return false;
}

// The one flush rule. A writer puts a piece of at most OutputPieceCapacity
// bytes at the fill and commits it here: once the fill reaches the block, the
// block is written, and what ran past it is the start of the next.
void CommitPiece(ConsoleOutput& output, std::uint32_t size) {
  output.fill += size;
  if (output.fill < OutputBufferSize) return;
  const std::uint32_t overrun = output.fill - OutputBufferSize;
  output.fill = OutputBufferSize;
  if (const std::int32_t code = WriteBuffer(output); code != 0) {
    IoErrorCode = code;
    return;
  }
  std::memcpy(output.buffer, output.buffer + OutputBufferSize, overrun);
  output.fill = overrun;
}

// Puts bytes piece by piece on an output ready for them.
void PutPieces(ConsoleOutput& output, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const auto piece = static_cast<std::uint32_t>(std::min<std::size_t>(size, OutputPieceCapacity));
    std::memcpy(output.buffer + output.fill, data, piece);
    CommitPiece(output, piece);
    data += piece;
    size -= piece;
  }
}

// ASCII is its own bytes in the ANSI code page: the leading ASCII units of
// `text`, at most a piece of them, narrowed at the fill, uncommitted; returns
// how many. The bytes placed for a piece that goes no further are unused.
std::size_t NarrowAsciiAtFill(ConsoleOutput& output, std::u16string_view text) {
  std::uint8_t* const at = output.buffer + output.fill;
  const std::size_t end = std::min<std::size_t>(text.size(), OutputPieceCapacity);
  std::size_t i = 0;
  for (; i < end && text[i] < 0x80; ++i) at[i] = static_cast<std::uint8_t>(text[i]);
  return i;
}

}  // namespace

void PutBytes(ConsoleOutput& output, const std::uint8_t* data, std::size_t size) {
  if (ReadyToPut(output)) PutPieces(output, data, size);
}

std::int32_t WriteBuffer(ConsoleOutput& output) {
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

namespace {

// WriteText's slow path, for every text the fast path leaves.
[[gnu::noinline]] void WriteTextThroughPieces(ConsoleOutput& output, std::u16string_view text) {
  if (!ReadyToPut(output)) return;
  while (!text.empty()) {
    if (const std::size_t ascii = NarrowAsciiAtFill(output, text); ascii > 0) {
      CommitPiece(output, static_cast<std::uint32_t>(ascii));
      text.remove_prefix(ascii);
      continue;
    }
    // Other characters are converted a slice at a time through a buffer of
    // the writer's own, so that writing a text never needs memory; a
    // surrogate pair is converted whole.
    constexpr std::size_t SliceUnits = 256;
    std::size_t units = std::min(text.size(), SliceUnits);
    if (units < text.size() && text[units - 1] >= 0xD800 && text[units - 1] < 0xDC00) --units;
    char bytes[SliceUnits * platform::MaxBytesPerUnit];
    const std::size_t size =
        platform::WideCharToMultiByte(AnsiCodePage, text.substr(0, units), bytes);
    PutPieces(output, reinterpret_cast<const std::uint8_t*>(bytes), size);
    text.remove_prefix(units);
  }
}

}  // namespace

void WriteText(ConsoleOutput& output, std::u16string_view text) {
  // The fast path: an ASCII text of one piece on an open output, the
  // listing's separator among them.
  if (output.open && text.size() <= OutputPieceCapacity &&
      NarrowAsciiAtFill(output, text) == text.size()) {
    CommitPiece(output, static_cast<std::uint32_t>(text.size()));
    return;
  }
  WriteTextThroughPieces(output, text);
}

void WriteInteger(ConsoleOutput& output, std::int32_t value) {
  if (ReadyToPut(output)) CommitPiece(output, PutIntegerForm(output.buffer + output.fill, value));
}

void WriteFixed(ConsoleOutput& output, const ExtendedReal& value, int width, int decimals) {
  char text[FixedTextCapacity];
  const std::size_t size = FormatFixed(value, width, decimals, text);
  PutBytes(output, reinterpret_cast<const std::uint8_t*>(text), size);
}

void FlushOutput(ConsoleOutput& output) {
  if (!output.characterDevice) return;
  if (const std::int32_t code = WriteBuffer(output); code != 0) IoErrorCode = code;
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
