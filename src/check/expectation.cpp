#include "check/expectation.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "dialogue/dialogue_run.h"
#include "platform/platform.h"

namespace prumer::check {

namespace {

constexpr platform::Handle InputHandle = 0;
constexpr platform::Handle OutputHandle = 1;
constexpr platform::Handle ErrorHandle = 2;

// Standard input reads a text; standard output and error, pipes as a
// student's program gets them, keep what is written.
class MemoryPlatform final : public platform::Platform {
 public:
  explicit MemoryPlatform(std::string_view input) : input_(input) {}

  std::string& StandardOutput() { return standardOutput_; }
  const std::string& StandardError() const { return standardError_; }

  platform::Handle GetStdHandle(platform::StandardStream stream) override {
    switch (stream) {
      case platform::StandardStream::Input: return InputHandle;
      case platform::StandardStream::Output: return OutputHandle;
      case platform::StandardStream::Error: return ErrorHandle;
    }
    return platform::InvalidHandleValue;
  }

  platform::FileType GetFileType(platform::Handle) override { return platform::FileType::Other; }

  bool ReadFile(platform::Handle, std::uint8_t* buffer, std::uint32_t size,
                std::uint32_t& bytesRead) override {
    bytesRead = static_cast<std::uint32_t>(std::min<std::size_t>(size, input_.size()));
    std::copy_n(input_.begin(), bytesRead, buffer);
    input_.remove_prefix(bytesRead);
    return true;
  }

  bool WriteFile(platform::Handle handle, const std::uint8_t* data, std::uint32_t size,
                 std::uint32_t& bytesWritten) override {
    (handle == ErrorHandle ? standardError_ : standardOutput_)
        .append(reinterpret_cast<const char*>(data), size);
    bytesWritten = size;
    return true;
  }

  std::int32_t GetLastError() override { return 0; }

 private:
  std::string_view input_;
  std::string standardOutput_;
  std::string standardError_;
};

}  // namespace

Expectation Expect(const std::string& input) {
  MemoryPlatform system(input);
  Expectation expectation;
  expectation.exitStatus = RunWholeDialogue(system);
  expectation.standardOutput = std::move(system.StandardOutput());
  expectation.failureMessage = ReportMessageLine(system.StandardError());
  return expectation;
}

}  // namespace prumer::check
