#include "console/console_output.h"

#include <array>
#include <bit>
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

void PutBytes(ConsoleOutput& output, const std::uint8_t* data, std::size_t size) {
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

namespace {

// "00", "01", ... "99": the listing writes every number read, so its digits
// are produced two at a time.
constexpr auto DigitPairs = [] {
  std::array<std::uint8_t, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<std::uint8_t>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<std::uint8_t>('0' + i % 10);
  }
  return pairs;
}();

// DigitThresholds[k] is the least number of k + 1 digits (0 for one digit).
constexpr std::array<std::uint32_t, 10> DigitThresholds = {
    0, 10, 100, 1'000, 10'000, 100'000, 1'000'000, 10'000'000, 100'000'000, 1'000'000'000};

// How many decimal digits the shortest form of `magnitude` has. A number of b
// significant bits has floor(b * log10(2)) or one more digits; 1233 / 4096 is
// log10(2) to enough places for every b up to 32.
std::size_t DecimalLength(std::uint32_t magnitude) {
  const auto fewest = static_cast<std::size_t>((std::bit_width(magnitude) * 1233) >> 12);
  return fewest + (magnitude >= DigitThresholds[fewest] ? 1 : 0);
}

void WritePairAt(std::uint8_t* at, std::uint32_t pair) {
  std::memcpy(at, &DigitPairs[2 * pair], 2);
}

// Writes the digits of `magnitude` so that they end just before `end`. A
// number of nine or ten digits, most of the 32-bit range, has its last eight
// written as four pairs without a division each: they are read off the
// fraction lastEight / 10^6 held with 48 bits after the point, two digits per
// multiplication by 100. The fraction, rounded up, is exact enough for every
// lastEight below 10^8 (checked over all of them).
[[gnu::always_inline]] inline void WriteDigitsBefore(std::uint8_t* end, std::uint32_t magnitude) {
  if (magnitude >= 100'000'000) {
    const std::uint64_t lastEight = magnitude % 100'000'000;
    magnitude /= 100'000'000;
    constexpr int FractionBits = 48;
    constexpr std::uint64_t Fraction = (std::uint64_t{1} << FractionBits) - 1;
    std::uint64_t scaled = lastEight * ((std::uint64_t{1} << FractionBits) / 1'000'000 + 1);
    end -= 8;
    WritePairAt(end, static_cast<std::uint32_t>(scaled >> FractionBits));
    scaled = (scaled & Fraction) * 100;
    WritePairAt(end + 2, static_cast<std::uint32_t>(scaled >> FractionBits));
    scaled = (scaled & Fraction) * 100;
    WritePairAt(end + 4, static_cast<std::uint32_t>(scaled >> FractionBits));
    scaled = (scaled & Fraction) * 100;
    WritePairAt(end + 6, static_cast<std::uint32_t>(scaled >> FractionBits));
  }
  while (magnitude >= 100) {
    end -= 2;
    WritePairAt(end, magnitude % 100);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    WritePairAt(end - 2, magnitude);
  } else {
    end[-1] = static_cast<std::uint8_t>('0' + magnitude);
  }
}

// The sign and digits of a value, put together aside and handed to PutBytes.
[[gnu::noinline]] void PutIntegerForm(ConsoleOutput& output, bool negative,
                                      std::uint32_t magnitude, std::size_t size) {
  std::uint8_t form[11];
  if (negative) form[0] = '-';
  WriteDigitsBefore(form + size, magnitude);
  PutBytes(output, form, size);
}

}  // namespace

void WriteInteger(ConsoleOutput& output, std::int32_t value) {
  const bool negative = value < 0;
  const std::uint32_t magnitude =
      negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  const std::size_t size = (negative ? 1 : 0) + DecimalLength(magnitude);
  // The form is written straight into the buffer when it fits there short of
  // full: the same bytes PutBytes would have copied.
  std::uint8_t* const room = RoomShortOfFull(output, size);
  if (room == nullptr) {
    PutIntegerForm(output, negative, magnitude, size);
    return;
  }
  if (negative) room[0] = '-';
  WriteDigitsBefore(room + size, magnitude);
  output.fill += static_cast<std::uint32_t>(size);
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
