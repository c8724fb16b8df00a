// The failures that end a run. Each carries a UTF-16 message and the place in
// the program's code at which it was raised.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace prumer {

class Exception {
 public:
  Exception(std::u16string message, const void* location)
      : message_(std::move(message)), location_(location) {}
  virtual ~Exception() = default;

  virtual std::u16string_view ClassName() const { return u"Exception"; }
  virtual std::u16string_view Message() const { return message_; }
  const void* Location() const { return location_; }

 private:
  std::u16string message_;
  const void* location_;
};

class EInOutError final : public Exception {
 public:
  EInOutError(std::u16string message, std::int32_t errorCode, const void* location)
      : Exception(std::move(message), location), errorCode_(errorCode) {}

  std::u16string_view ClassName() const override { return u"EInOutError"; }
  std::int32_t ErrorCode() const { return errorCode_; }

 private:
  std::int32_t errorCode_;
};

// Raised when memory has run out, so making or copying it takes none: its
// message is a constant, not a text of its own.
class EOutOfMemory final : public Exception {
 public:
  explicit EOutOfMemory(const void* location) : Exception({}, location) {}

  std::u16string_view ClassName() const override { return u"EOutOfMemory"; }
  std::u16string_view Message() const override { return u"Out of memory"; }
};

// Raises EOutOfMemory at `location` (null when the place is not known). With
// no memory left to throw a failure, it is reported where it arises, as the
// top-level handling would report it, and the process ends with status 1.
[[noreturn]] void RaiseOutOfMemory(const void* location);

#if defined(__wasm__)
// The mark of a site, from the source file's name (not its path, which
// differs between build trees) and the line, so that no two sites share one.
// At least 2^27 and below 2^31, it always takes the five bytes of signed
// LEB128 that the host looks for.
consteval std::int32_t SiteMark(std::string_view fileName, int line) {
  std::uint32_t hash = 2166136261u;
  const auto mix = [&hash](unsigned char byte) { hash = (hash ^ byte) * 16777619u; };
  for (const char c : fileName) mix(static_cast<unsigned char>(c));
  for (int shift = 0; shift < 32; shift += 8) mix(static_cast<unsigned char>(line >> shift));
  constexpr std::uint32_t Lowest = std::uint32_t{1} << 27;
  constexpr std::uint32_t Beyond = std::uint32_t{1} << 31;
  return static_cast<std::int32_t>(Lowest + hash % (Beyond - Lowest));
}
#endif

// The place of the call that failed, in the calling function: the last byte
// of the call instruction. The return address itself often belongs to the
// next statement, which would send a reader of the offset to the wrong line.
//
// WebAssembly gives a program no return address. There a function that
// locates its call takes a site mark as its last parameter, named siteMark
// (PRUMER_SITE_MARK_PARAMETER alone, PRUMER_MARKED_PARAMETERS after others),
// which each call passes as a constant of its own site (PRUMER_SITE_MARK,
// PRUMER_MARKED_ARGUMENTS): compiled, the call directly follows the
// constant's load, and the host finds it in the module's code by that
// constant, whatever engine runs it. The function is kept as if its address
// were taken (PRUMER_TAKES_SITE_MARK), or link-time optimisation would move
// a mark that every call passes, as one site's calls do, into the function.
// Elsewhere these macros add nothing.
#if defined(__wasm__)
#define PRUMER_SITE_MARK_PARAMETER std::int32_t siteMark
#define PRUMER_SITE_MARK ::prumer::SiteMark(__FILE_NAME__, __LINE__)
#define PRUMER_MARKED_PARAMETERS(...) __VA_ARGS__, PRUMER_SITE_MARK_PARAMETER
#define PRUMER_MARKED_ARGUMENTS(...) __VA_ARGS__, PRUMER_SITE_MARK
#define PRUMER_TAKES_SITE_MARK [[gnu::used]]
#define PRUMER_CALL_SITE() static_cast<const char*>(::prumer::platform::MarkedCallSite(siteMark))
#else
#define PRUMER_SITE_MARK_PARAMETER
#define PRUMER_SITE_MARK
#define PRUMER_MARKED_PARAMETERS(...) __VA_ARGS__
#define PRUMER_MARKED_ARGUMENTS(...) __VA_ARGS__
#define PRUMER_TAKES_SITE_MARK
#define PRUMER_CALL_SITE() (PRUMER_RETURN_ADDRESS() - 1)
#endif
// On 32-bit ARM a return into Thumb code has bit 0 set, which is no part of
// the address.
#if defined(__arm__)
#define PRUMER_RETURN_ADDRESS()                                                   \
  reinterpret_cast<const char*>(                                                \
      reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)) & ~std::uintptr_t{1})
#else
#define PRUMER_RETURN_ADDRESS() static_cast<const char*>(__builtin_return_address(0))
#endif

}  // namespace prumer
