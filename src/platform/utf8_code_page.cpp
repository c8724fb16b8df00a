// The code-page conversions of the systems whose every code page is UTF-8.
#include "platform/platform.h"
#include "platform/utf8_code_page.h"

namespace prumer::platform {

namespace {

// Length of the well-formed UTF-8 sequence at bytes[i] and its code point,
// or 0 when the byte starts none.
int DecodeUtf8(std::string_view bytes, std::size_t i, char32_t& codePoint) {
  // The cast matters where char is signed: a byte such as 0xE2 would otherwise be negative and
  // pass the ASCII test below.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  // The smallest code point that needs this length. Anything below it is an overlong form: C0 80
  // decodes to 0, under 0x80, and is refused.
  int length;
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, minimum = 0x80, codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, minimum = 0x800, codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, minimum = 0x10000, codePoint = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the input is refused before any byte past the end is read.
  if (i + static_cast<std::size_t>(length) > bytes.size()) return 0;
  for (int k = 1; k < length; ++k) {
    const unsigned char next = byte(i + static_cast<std::size_t>(k));
    if ((next & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  if (codePoint < minimum || codePoint > 0x10FFFF || surrogate) return 0;
  return length;
}

// Writes one to four bytes and no terminator, and returns the position after the last. U+20AC
// becomes E2 82 AC.
char* AppendUtf8(char* out, char32_t codePoint) {
  if (codePoint < 0x80) {
    *out++ = static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    *out++ = static_cast<char>(0xC0 | (codePoint >> 6));
    *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (codePoint >> 12));
    *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (codePoint >> 18));
    *out++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
  }
  return out;
}

}  // namespace

// `out` cannot overflow: no sequence yields more units than it has bytes, and four bytes make only
// a surrogate pair.
std::size_t MultiByteToWideChar(std::uint32_t, std::string_view bytes, char16_t* out) {
  // A leading run of ASCII, the whole of a number's word in practice, maps
  // byte for unit.
  std::size_t written = 0;
  while (written < bytes.size() && (bytes[written] & 0x80) == 0) {
    out[written] = static_cast<char16_t>(bytes[written]);
    ++written;
  }
  for (std::size_t i = written; i < bytes.size();) {
    char32_t codePoint;
    const int length = DecodeUtf8(bytes, i, codePoint);
    if (length == 0) {
      // Only one byte is skipped, so decoding resumes at the very next: E2 82 41 gives two
      // replacement characters, then 'A'.
      out[written++] = u'\uFFFD';
      ++i;
    } else if (codePoint < 0x10000) {
      out[written++] = static_cast<char16_t>(codePoint);
      i += static_cast<std::size_t>(length);
    } else {
      // U+1F600 leaves 0xF600, whose upper ten bits give D83D and lower ten DE00.
      codePoint -= 0x10000;
      out[written++] = static_cast<char16_t>(0xD800 + (codePoint >> 10));
      out[written++] = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
      i += static_cast<std::size_t>(length);
    }
  }
  return written;
}

// Stays within MaxBytesPerUnit: a lone unit takes at most three bytes, a surrogate pair four for
// its two units.
std::size_t WideCharToMultiByte(std::uint32_t, std::u16string_view text, char* out) {
  char* const start = out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    // A surrogate without its partner has no UTF-8 form and comes out as a question mark.
    if (unit < 0xD800 || unit > 0xDFFF) {
      out = AppendUtf8(out, unit);
    } else if (unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
               text[i + 1] <= 0xDFFF) {
      out = AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                (static_cast<char32_t>(text[i + 1]) - 0xDC00));
      // The low half was consumed with the high one; without this step it would be written again
      // as unpaired.
      ++i;
    } else {
      *out++ = '?';
    }
  }
  return static_cast<std::size_t>(out - start);
}

}  // namespace prumer::platform
