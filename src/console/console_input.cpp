#include "console/console_input.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "console/code_page.h"
#include "number/signed_decimal.h"

namespace prumer {

ConsoleInput StandardInput{&platform::SystemPlatform()};

namespace {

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

// From here on every read reports the end of input after the buffer's first
// `kept` bytes.
void MarkPermanentEnd(ConsoleInput& input, std::uint32_t kept) {
  input.buffer[kept] = EndOfInputMark;
  input.position = 0;
  input.count = kept + 1;
}

// Hot, as all the code the number path runs between two system calls: the
// linker keeps such code together, in few pages.
//
// Reads the next block into the buffer after its first `kept` bytes, which
// stay as the start of the buffer. False at the end of the input, after them,
// or after a failed read, which leaves its code and the buffer empty.
[[gnu::hot]] bool ReadBlockAfter(ConsoleInput& input, std::uint32_t kept) {
  if (!input.open && !OpenInput(input)) return false;
  std::uint32_t bytesRead = 0;
  if (!input.platform->ReadFile(input.handle, input.buffer + kept, InputBlockSize, bytesRead)) {
    const std::int32_t code = input.platform->GetLastError();
    if (code == platform::ErrorBrokenPipe) {
      MarkPermanentEnd(input, kept);
    } else {
      IoErrorCode = code;
      input.position = input.count = 0;
    }
    return false;
  }
  if (bytesRead == 0) {
    MarkPermanentEnd(input, kept);
    return false;
  }
  input.position = 0;
  input.count = kept + bytesRead;
  return true;
}

}  // namespace

[[gnu::hot]] int RefillInput(ConsoleInput& input) {
  if (!ReadBlockAfter(input, 0)) return EndOfInput;
  return ReadByte(input);
}

bool SkipBlanks(ConsoleInput& input) {
  for (;;) {
    // The blanks in the buffer are passed over in one loop; the byte that
    // stops it is left untaken, an end mark included, as ReadByte leaves it.
    while (input.position < input.count) {
      const std::uint8_t byte = input.buffer[input.position];
      if (byte > ' ') return false;
      if (byte == EndOfInputMark) return true;
      ++input.position;
    }
    if (RefillInput(input) == EndOfInput) return true;
    PutBackByte(input);
  }
}

namespace {

int HexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

}  // namespace

ParseResult ParseInteger(std::u16string_view text) {
  const std::size_t length = text.size();
  std::size_t i = 0;
  // Positions reported are 1-based: the character at index i is at i + 1.
  auto failAt = [](std::size_t index) { return ParseResult{0, index + 1}; };

  while (i < length && text[i] == u' ') ++i;
  bool negative = false;
  if (i < length && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  if (i == length) return failAt(i);

  bool hexadecimal = false;
  if (text[i] == u'$' || text[i] == u'x' || text[i] == u'X') {
    hexadecimal = true;
    ++i;
  } else if (text[i] == u'0' && i + 1 < length && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    hexadecimal = true;
    i += 2;
  }
  if (i == length) return failAt(i);

  if (hexadecimal) {
    std::uint64_t value = 0;
    for (; i < length; ++i) {
      const int digit = HexDigitValue(text[i]);
      if (digit < 0) return failAt(i);
      value = value * 16 + static_cast<std::uint64_t>(digit);
      if (value > 0xFFFFFFFFu) return failAt(i);
    }
    std::uint32_t pattern = static_cast<std::uint32_t>(value);
    if (negative) pattern = 0u - pattern;
    return {static_cast<std::int32_t>(pattern), 0};
  }

  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  std::uint64_t value = 0;
  for (; i < length; ++i) {
    const auto digit = static_cast<std::uint32_t>(text[i] - u'0');
    if (digit > 9) return failAt(i);
    value = value * 10 + digit;
    if (value > limit) return failAt(i);
  }
  const std::int64_t signedValue =
      negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
  return {static_cast<std::int32_t>(signedValue), 0};
}

namespace {

// A word's bytes as a number: converted from the code page and parsed. A
// word of sign and digits alone is ASCII and parses as it is, without the
// conversion.
std::int32_t WordValue(const std::uint8_t* bytes, std::size_t length) {
  static_assert(WordCapacity >= SignedDecimalReach);
  // Zeros after the word stop TakeSignedDecimal's look at the digits.
  std::uint8_t word[WordCapacity] = {};
  std::memcpy(word, bytes, length);
  if (std::int32_t value; TakeSignedDecimal(word, value) == word + length) return value;
  char16_t characters[WordCapacity];
  const std::size_t characterCount = platform::MultiByteToWideChar(
      AnsiCodePage,
      std::string_view(reinterpret_cast<const char*>(word), length), characters);
  const ParseResult result = ParseInteger(std::u16string_view(characters, characterCount));
  if (result.errorPosition != 0) IoErrorCode = CodeInvalidNumericInput;
  return result.value;
}

// The full way: the word collected across blocks, then its value.
[[gnu::noinline, gnu::hot]] std::int32_t ReadWordThroughBlocks(ConsoleInput& input) {
  std::uint8_t word[WordCapacity];
  std::size_t length = 0;
  while (length < WordCapacity) {
    if (input.position == input.count) {
      if (RefillInput(input) == EndOfInput) break;
      PutBackByte(input);
    }
    // The word's bytes in this block are copied in one loop, at most up to
    // the 32nd. The byte that stops it, a blank or an end mark, stays next,
    // as ReadByte and PutBackByte would leave it.
    const std::uint32_t stop = std::min<std::uint32_t>(
        input.count, input.position + static_cast<std::uint32_t>(WordCapacity - length));
    std::uint32_t next = input.position;
    while (next < stop && input.buffer[next] > ' ') word[length++] = input.buffer[next++];
    input.position = next;
    if (next < stop) break;
  }
  return WordValue(word, length);
}

// True when the word at the read position runs to the end of the buffer and
// is no longer than CutWordLimit: as long as the words the common way takes.
bool ShortWordRunsToTheEnd(const ConsoleInput& input) {
  if (input.count - input.position > CutWordLimit) return false;
  for (std::uint32_t i = input.position; i < input.count; ++i) {
    if (input.buffer[i] <= ' ') return false;
  }
  return true;
}

// A short word cut by the end of the block: its bytes are moved to the front
// of the buffer and the next block is read in after them, so that the common
// way finds the whole word in one run. The reads are the full way's: a block
// per read, and none more after the input ends or a read fails. A failed read
// ends the word as it does there, with the bytes still at the front.
[[gnu::noinline, gnu::hot]] std::int32_t ReadCutWord(ConsoleInput& input) {
  const std::uint32_t kept = input.count - input.position;
  std::memmove(input.buffer, input.buffer + input.position, kept);
  if (!ReadBlockAfter(input, kept) && input.count == 0) return WordValue(input.buffer, kept);
  if (std::int32_t value; TakeDecimalWordInBuffer(input, value)) return value;
  return ReadWordThroughBlocks(input);
}

}  // namespace

[[gnu::hot]] std::int32_t ReadIntegerThroughBlocks(ConsoleInput& input) {
  // A word that starts at the read position has been tried the common way
  // already, and would fail again.
  const bool wordNext = input.position < input.count && input.buffer[input.position] > ' ';
  if (!wordNext) {
    if (SkipBlanks(input)) return 0;
    if (std::int32_t value; TakeDecimalWordInBuffer(input, value)) return value;
  }
  if (ShortWordRunsToTheEnd(input)) return ReadCutWord(input);
  return ReadWordThroughBlocks(input);
}

[[gnu::hot]] void SkipLineThroughBlocks(ConsoleInput& input) {
  for (;;) {
    // The rest of the line in the buffer is passed over in one loop, which
    // stops at the line feed (taken) or at an end mark (left untaken).
    while (input.position < input.count) {
      const std::uint8_t byte = input.buffer[input.position];
      if (byte == EndOfInputMark) return;
      ++input.position;
      if (byte == '\n') return;
    }
    const int byte = RefillInput(input);
    if (byte == EndOfInput || byte == '\n') return;
  }
}

}  // namespace prumer
