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

// The place of the call that failed, in the calling function: the last byte
// of the call instruction. The return address itself often belongs to the
// next statement, which would send a reader of the offset to the wrong line.
// A WebAssembly engine gives the call instruction's own offset instead.
#if defined(__wasm__)
#define PRUMER_CALL_SITE() static_cast<const char*>(::prumer::platform::CallSiteOfCaller())
#else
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
