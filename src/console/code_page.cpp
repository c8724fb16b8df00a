/*
 * Holds the code page, zero until RecordAnsiCodePage asks the platform.
 */
#include "console/code_page.h"

#include "platform/platform.h"

namespace prumer {

std::uint32_t AnsiCodePage = 0;

void RecordAnsiCodePage() { AnsiCodePage = platform::GetACP(); }

}  // namespace prumer
