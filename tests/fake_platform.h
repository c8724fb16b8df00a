// A scripted platform: what each read of standard input delivers, what kind
// of output standard output is, which writes fail, and a record of every
// block written.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "console/console_input.h"
#include "console/console_output.h"
#include "platform/platform.h"

namespace prumer::testing {

class FakePlatform final : public platform::Platform {
 public:
  // One scripted read: its bytes, or a failure with a system code.
  struct Read {
    std::string bytes;
    std::int32_t error = 0;
  };

  // Script. Reads beyond the script deliver no bytes.
  std::deque<Read> reads;
  bool inputHandleValid = true;
  platform::FileType outputType = platform::FileType::Other;
  bool outputHandleValid = true;
  // Codes for the next writes of standard output (0: the write succeeds).
  std::deque<std::int32_t> writeErrors;

  // Record.
  int readCalls = 0;
  std::vector<std::string> outputWrites;
  std::vector<std::string> errorWrites;

  void ScriptInput(const std::string& bytes, std::size_t blockSize = InputBlockSize) {
    for (std::size_t i = 0; i < bytes.size(); i += blockSize) {
      reads.push_back({bytes.substr(i, blockSize)});
    }
  }

  std::string Output() const {
    std::string all;
    for (const std::string& block : outputWrites) all += block;
    return all;
  }

  platform::Handle GetStdHandle(platform::StandardStream stream) override {
    switch (stream) {
      case platform::StandardStream::Input:
        return inputHandleValid ? 0 : platform::InvalidHandleValue;
      case platform::StandardStream::Output:
        return outputHandleValid ? 1 : platform::InvalidHandleValue;
      case platform::StandardStream::Error:
        return 2;
    }
    return platform::InvalidHandleValue;
  }

  platform::FileType GetFileType(platform::Handle handle) override {
    return handle == 1 ? outputType : platform::FileType::Character;
  }

  bool ReadFile(platform::Handle, std::uint8_t* buffer, std::uint32_t size,
                std::uint32_t& bytesRead) override {
    ++readCalls;
    bytesRead = 0;
    if (reads.empty()) return true;
    Read next = reads.front();
    reads.pop_front();
    if (next.error != 0) {
      lastError_ = next.error;
      return false;
    }
    if (next.bytes.size() > size) {
      reads.push_front({next.bytes.substr(size)});
      next.bytes.resize(size);
    }
    next.bytes.copy(reinterpret_cast<char*>(buffer), next.bytes.size());
    bytesRead = static_cast<std::uint32_t>(next.bytes.size());
    return true;
  }

  bool WriteFile(platform::Handle handle, const std::uint8_t* data, std::uint32_t size,
                 std::uint32_t& bytesWritten) override {
    const std::string block(reinterpret_cast<const char*>(data), size);
    if (handle == 2) {
      errorWrites.push_back(block);
      bytesWritten = size;
      return true;
    }
    if (!writeErrors.empty()) {
      const std::int32_t error = writeErrors.front();
      writeErrors.pop_front();
      if (error != 0) {
        lastError_ = error;
        bytesWritten = 0;
        return false;
      }
    }
    outputWrites.push_back(block);
    bytesWritten = size;
    return true;
  }

  std::int32_t GetLastError() override { return lastError_; }

 private:
  std::int32_t lastError_ = 0;
};

// Channels over a fake platform, with no code pending.
struct FakeChannels {
  FakePlatform system;
  ConsoleInput input{&system};
  ConsoleOutput output{&system};

  FakeChannels() { IoErrorCode = 0; }
  ~FakeChannels() { IoErrorCode = 0; }
};

}  // namespace prumer::testing
