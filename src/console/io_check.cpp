#include "console/io_check.h"

#include <cstdlib>

#include "console/failure.h"
#include "number/integer_form.h"

namespace prumer {

thread_local constinit std::int32_t IoErrorCode = 0;

std::u16string IoErrorMessage(std::int32_t code) {
  switch (code) {
    case CodeFileNotFound: return u"File not found";
    case CodeInvalidFileName: return u"Invalid file name - %s";
    case CodeTooManyOpenFiles: return u"Too many open files";
    case CodeFileAccessDenied: return u"File access denied";
    case CodeReadBeyondEnd: return u"Read beyond end of file";
    case CodeDiskFull: return u"Disk full";
    case CodeInvalidNumericInput: return u"Invalid numeric input";
    default: break;
  }
  std::uint8_t form[LongestIntegerForm];
  std::u16string message = u"I/O error ";
  message.append(form, form + PutIntegerForm(form, code));
  return message;
}

namespace {

// Throwing takes memory for the failure object, and the C++ runtime ends the
// process when it finds none (its reserve is made at start-up, and may have
// failed then). Room for it is tried first; freed, it is what the throw gets.
bool RoomToThrow() {
  constexpr std::size_t ThrownFailureRoom = 512;
  void* const room = std::malloc(ThrownFailureRoom);
  std::free(room);
  return room != nullptr;
}

// Apart from CheckIo, so that the check that passes, once per statement,
// saves no registers for building a failure.
[[noreturn, gnu::noinline, gnu::cold]] void RaisePendingCode(const void* location) {
  const std::int32_t code = IoErrorCode;
  IoErrorCode = 0;
  if (!RoomToThrow()) RaiseOutOfMemory(location);
  throw EInOutError(IoErrorMessage(code), code, location);
}

}  // namespace

// Kept out of line so that the return address is the caller's own.
[[gnu::noinline]] PRUMER_TAKES_SITE_MARK void CheckPendingIoError(PRUMER_SITE_MARK_PARAMETER) {
  if (IoErrorCode != 0) RaisePendingCode(PRUMER_CALL_SITE());
}

}  // namespace prumer
