// A platform for the micro-benchmarks: standard input repeats a fixed text
// for ever, standard output is a file that discards what it is given.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "channel_access.h"
#include "platform/platform.h"

namespace prumer::bench {

class EndlessPlatform final : public platform::Platform {
 public:
  explicit EndlessPlatform(std::string input = {}) : input_(std::move(input)) {}

  std::uint64_t bytesWritten = 0;

  platform::Handle GetStdHandle(platform::StandardStream stream) override {
    return static_cast<platform::Handle>(stream);
  }
  platform::FileType GetFileType(platform::Handle) override { return platform::FileType::Other; }

  bool ReadFile(platform::Handle, std::uint8_t* buffer, std::uint32_t size,
                std::uint32_t& bytesRead) override {
    // An empty text succeeds with zero bytes, which ConsoleInput takes as the permanent end;
    // returning here also keeps the modulo below from dividing by zero.
    if (input_.empty()) {
      bytesRead = 0;
      return true;
    }
    // A read stops at the text's end instead of wrapping, so it may be shorter than asked: 200
    // bytes of text read in blocks of 128 give 128, then 72.
    const std::size_t length = std::min<std::size_t>(size, input_.size() - position_);
    input_.copy(reinterpret_cast<char*>(buffer), length, position_);
    // Wraps exactly at the end, (128 + 72) % 200 = 0, so position_ stays below the size and no
    // read returns zero bytes.
    position_ = (position_ + length) % input_.size();
    bytesRead = static_cast<std::uint32_t>(length);
    return true;
  }

  bool WriteFile(platform::Handle, const std::uint8_t*, std::uint32_t size,
                 std::uint32_t& written) override {
    bytesWritten += size;
    written = size;
    return true;
  }

  std::int32_t GetLastError() override { return 0; }

 private:
  std::string input_;
  std::size_t position_ = 0;
};

}  // namespace prumer::bench
