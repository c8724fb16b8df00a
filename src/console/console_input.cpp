#define PRUMER_CHANNEL_STATE
#include "console/console_input.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "console/channel_state.h"
#include "console/code_page.h"
#include "console/io_check.h"
#include "number/parse_integer.h"
#include "number/signed_decimal.h"
#include "platform/platform.h"

namespace prumer {

ConsoleInput StandardInput{&platform::SystemPlatform()};

void ResetStandardInput(platform::Platform& system) { StandardInput = ConsoleInput{&system}; }

namespace {

constexpr std::uint8_t EndOfInputMark = 26;

bool OpenInput(ConsoleInput& input) {
  const platform::Handle handle =
      input.platform->GetStdHandle(platform::StandardStream::Input);
  if (handle == platform::InvalidHandleValue) {
    IoErrorCode = CodeInputNotOpen;
    return false;
  }
  input.handle = handle;
  input.open = true;
  input.position = input.count = 0;
  return true;
}

// From here on every read reports the end of input.
void MarkPermanentEnd(ConsoleInput& input) {
  input.buffer[0] = EndOfInputMark;
  input.position = 0;
  input.count = 1;
}

bool AtPermanentEnd(const ConsoleInput& input) {
  return input.position < input.count && input.buffer[input.position] == EndOfInputMark;
}

// Reads the next block into the emptied buffer. False at the end of the
// input, or after a failed read, which leaves its code and the buffer empty.
bool ReadBlock(ConsoleInput& input) {
  if (!input.open && !OpenInput(input)) return false;
  std::uint32_t bytesRead = 0;
  if (!input.platform->ReadFile(input.handle, input.buffer, InputBlockSize, bytesRead)) {
    const std::int32_t code = input.platform->GetLastError();
    if (code == platform::ErrorBrokenPipe) {
      MarkPermanentEnd(input);
    } else {
      IoErrorCode = code;
      input.position = input.count = 0;
    }
    return false;
  }
  if (bytesRead == 0) {
    MarkPermanentEnd(input);
    return false;
  }
  input.position = 0;
  input.count = bytesRead;
  return true;
}

// True when the buffer has a byte left to look at, read in when it was empty.
bool HasByte(ConsoleInput& input) {
  return input.position < input.count || ReadBlock(input);
}

// The fast path: a whole decimal word at the read position, an optional sign
// and digits that end inside the buffer at a blank byte or an end mark. Such a
// word is ASCII, which the code page gives back unchanged, and holds fewer
// than WordCapacity bytes: the slow path would collect the same bytes and
// parse them to the same value. Anything else is left untouched.
bool TakeDecimalWord(ConsoleInput& input, std::int32_t& value) {
  if (input.position >= input.count) return false;
  const std::uint8_t* const digitsEnd = TakeSignedDecimal(input.buffer + input.position, value);
  const std::uint8_t* const end = input.buffer + input.count;
  if (digitsEnd == nullptr || digitsEnd >= end || *digitsEnd > ' ') return false;
  input.position = static_cast<std::uint32_t>(digitsEnd - input.buffer);
  return true;
}

// A word's bytes as a number: converted from the code page and parsed. A
// word of sign and digits alone is ASCII and parses as it is, without the
// conversion.
std::int32_t WordValue(const std::uint8_t* bytes, std::size_t length) {
  static_assert(WordCapacity >= SignedDecimalReach);
  // Zeros after the word stop TakeSignedDecimal's look at the digits.
  std::uint8_t word[WordCapacity] = {};
  // cppcheck-suppress uninitvar ; the caller has written all `length` bytes, at least one
  std::memcpy(word, bytes, length);
  if (std::int32_t value; TakeSignedDecimal(word, value) == word + length) return value;
  char16_t characters[WordCapacity];
  const std::size_t characterCount = platform::MultiByteToWideChar(
      AnsiCodePage, std::string_view(reinterpret_cast<const char*>(word), length), characters);
  const ParseResult result = ParseInteger(std::u16string_view(characters, characterCount));
  if (result.errorPosition != 0) IoErrorCode = CodeInvalidNumericInput;
  return result.value;
}

// The slow path, for every word the fast path leaves: blanks skipped across
// blocks, then the word's bytes, at most WordCapacity of them, collected
// across blocks and converted.
[[gnu::noinline]] std::int32_t ReadWordThroughBlocks(ConsoleInput& input) {
  if (SkipBlanks(input)) return 0;
  std::uint8_t word[WordCapacity];
  std::size_t length = 0;
  while (length < WordCapacity && HasByte(input)) {
    // The word's bytes in this block are copied in one loop. The byte that
    // stops it, a blank or an end mark, is left next.
    const std::uint32_t stop = std::min<std::uint32_t>(
        input.count, input.position + static_cast<std::uint32_t>(WordCapacity - length));
    std::uint32_t next = input.position;
    while (next < stop && input.buffer[next] > ' ') word[length++] = input.buffer[next++];
    input.position = next;
    if (next < stop) break;
  }
  return WordValue(word, length);
}

}  // namespace

int ReadByte(ConsoleInput& input) {
  if (!HasByte(input)) return EndOfInput;
  const std::uint8_t byte = input.buffer[input.position];
  if (byte == EndOfInputMark) return EndOfInput;
  ++input.position;
  return byte;
}

bool SkipBlanks(ConsoleInput& input) {
  while (HasByte(input)) {
    // The blanks in the buffer are passed over in one loop; the byte that
    // stops it is left untaken, an end mark included.
    while (input.position < input.count) {
      const std::uint8_t byte = input.buffer[input.position];
      if (byte > ' ') return false;
      if (byte == EndOfInputMark) return true;
      ++input.position;
    }
  }
  return true;
}

std::int32_t ReadInteger(ConsoleInput& input) {
  if (std::int32_t value; TakeDecimalWord(input, value)) return value;
  return ReadWordThroughBlocks(input);
}

// Flattened: the read of every number in the dialogue, with the fast path's
// conversion inlined into it.
[[gnu::flatten]] bool ReadIntegerUnlessEnded(ConsoleInput& input, std::int32_t& value) {
  if (TakeDecimalWord(input, value)) return true;
  if (AtPermanentEnd(input)) return false;
  value = ReadWordThroughBlocks(input);
  return true;
}

namespace {

// SkipLine's slow path: the line's rest through the buffer and the blocks
// after it.
[[gnu::noinline]] void SkipLineThroughBlocks(ConsoleInput& input) {
  while (HasByte(input)) {
    // The rest of the line in the buffer is passed over in one loop, which
    // stops at the line feed (taken) or at an end mark (left untaken).
    while (input.position < input.count) {
      const std::uint8_t byte = input.buffer[input.position];
      if (byte == EndOfInputMark) return;
      ++input.position;
      if (byte == '\n') return;
    }
  }
}

}  // namespace

void SkipLine(ConsoleInput& input) {
  // The fast path: the line feed that follows a number's word most of the time.
  if (input.position < input.count && input.buffer[input.position] == '\n') {
    ++input.position;
    return;
  }
  SkipLineThroughBlocks(input);
}

}  // namespace prumer
