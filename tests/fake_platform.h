// A scripted platform: what each read of standard input delivers, what kind
// of output standard output is, which writes fail, and a record of every
// block written.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "channel_access.h"
#include "console/io_check.h"
#include "platform/platform.h"

namespace prumer::test_support {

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
  platform::FileType errorType = platform::FileType::Character;
  // The code every write of standard error fails with (0: they succeed).
  std::int32_t errorWriteError = 0;
  // A successful write reports at most this many bytes written.
  std::uint32_t reportedWriteLimit = std::numeric_limits<std::uint32_t>::max();

  // Record.
  int readCalls = 0;
  // Per read call: the size asked for and the bytes delivered (0 when it failed).
  std::vector<std::uint32_t> readRequests;
  std::vector<std::uint32_t> bytesDelivered;
  // Calls of WriteFile on standard output, failed ones included.
  int outputWriteCalls = 0;
  // Requests of the standard output handle: one per opening tried.
  int outputHandleRequests = 0;
  std::vector<std::string> outputWrites;
  std::vector<std::string> errorWrites;
  // Every successful write of either stream, in the order made.
  std::vector<std::pair<platform::Handle, std::string>> writeLog;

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
        ++outputHandleRequests;
        return outputHandleValid ? 1 : platform::InvalidHandleValue;
      case platform::StandardStream::Error:
        return 2;
    }
    return platform::InvalidHandleValue;
  }

  platform::FileType GetFileType(platform::Handle handle) override {
    switch (handle) {
      case 1: return outputType;
      case 2: return errorType;
      default: return platform::FileType::Character;
    }
  }

  bool ReadFile(platform::Handle, std::uint8_t* buffer, std::uint32_t size,
                std::uint32_t& bytesRead) override {
    ++readCalls;
    readRequests.push_back(size);
    bytesDelivered.push_back(0);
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
    bytesDelivered.back() = bytesRead;
    return true;
  }

  bool WriteFile(platform::Handle handle, const std::uint8_t* data, std::uint32_t size,
                 std::uint32_t& bytesWritten) override {
    bytesWritten = 0;
    const bool toError = handle == 2;
    std::int32_t error = errorWriteError;
    if (!toError) {
      ++outputWriteCalls;
      error = writeErrors.empty() ? 0 : writeErrors.front();
      if (!writeErrors.empty()) writeErrors.pop_front();
    }
    if (error != 0) {
      lastError_ = error;
      return false;
    }
    const std::string block(reinterpret_cast<const char*>(data), size);
    (toError ? errorWrites : outputWrites).push_back(block);
    writeLog.emplace_back(handle, block);
    bytesWritten = toError ? size : std::min(size, reportedWriteLimit);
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

}  // namespace prumer::test_support
