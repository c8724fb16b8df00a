#include "console/standard_stream.h"

#include "console/io_check.h"

namespace prumer {

std::optional<OpenedStream> OpenStandardStream(platform::Platform& system,
                                               platform::StandardStream stream) {
  const platform::Handle handle = system.GetStdHandle(stream);
  if (handle == platform::InvalidHandleValue) return std::nullopt;
  const platform::FileType type = system.GetFileType(handle);
  if (type == platform::FileType::Unknown) return std::nullopt;
  return OpenedStream{handle, type == platform::FileType::Character};
}

std::int32_t WriteToStandardStream(platform::Platform& system, platform::StandardStream stream,
                                   std::string_view bytes) {
  const std::optional<OpenedStream> opened = OpenStandardStream(system, stream);
  if (!opened) return CodeOutputNotOpen;
  // The count written is not looked at: a write that succeeds has taken
  // every byte (the platform continues a short one).
  std::uint32_t written = 0;
  if (system.WriteFile(opened->handle, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                       static_cast<std::uint32_t>(bytes.size()), written))
    return 0;
  return system.GetLastError();
}

}  // namespace prumer
