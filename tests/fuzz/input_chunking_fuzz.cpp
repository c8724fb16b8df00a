// Standard input delivered in pieces of 1..128 bytes with failed reads in
// between, read as the dialogue reads it: ReadInteger, SkipLine, then the
// check, once per number. Compared with the same bytes delivered in whole
// 128-byte blocks without failures.
//
// Fuzz input: byte 0 is the length L of the delivery schedule, the next L
// bytes are the schedule, the rest is what standard input holds. A schedule
// byte below 0xE0 delivers (byte % 128) + 1 bytes; from 0xE0 on it is a
// failed read whose code comes from FailureCodes. Past the schedule the rest
// arrives in 128-byte blocks.
//
// What must be equal: how the bytes are cut never shows, so without failures
// every statement gives the same value (when it sets no code) and code as
// the reference, up to the end of the input. A failed read ends only the read
// it happens in: the word or the line it interrupts is cut short, and the
// statement leaves a code (the read's own, or 106 for the cut word). The
// dialogue's check raises that code and no statement runs after it, so the
// statements are compared up to the first one that met a failure, and that
// one must leave a code. Later statements read a shifted stream: they are
// still run to the end, to show that nothing crashes and that nothing is read
// after the input has ended.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console_input.h"
#include "console/io_check.h"
#include "fake_platform.h"
#include "fuzz/fuzz_check.h"

namespace {

using prumer::test_support::FakePlatform;

// Failed reads that end that read only; 109 (broken pipe) is left out, since
// it ends the input for good.
constexpr std::int32_t FailureCodes[] = {2, 5, 6, 31, 87, 112, 232, 1117};
constexpr std::uint8_t FirstFailureByte = 0xE0;

struct Statement {
  std::int32_t value;
  std::int32_t code;
  // The failed reads taken so far, this statement's included.
  std::size_t failuresSoFar;
};

struct Delivery {
  std::vector<FakePlatform::Read> reads;
  // failuresBefore[i]: failed reads among the first i reads.
  std::vector<std::size_t> failuresBefore;
};

Delivery Schedule(const std::uint8_t* schedule, std::size_t scheduleSize,
                  const std::string& bytes) {
  Delivery delivery;
  std::size_t offset = 0;
  for (std::size_t i = 0; i < scheduleSize; ++i) {
    if (schedule[i] >= FirstFailureByte) {
      delivery.reads.push_back({"", FailureCodes[schedule[i] % std::size(FailureCodes)]});
    } else if (offset < bytes.size()) {
      const std::size_t size = schedule[i] % prumer::InputBlockSize + 1u;
      delivery.reads.push_back({bytes.substr(offset, size)});
      offset += size;
    }
  }
  for (; offset < bytes.size(); offset += prumer::InputBlockSize) {
    delivery.reads.push_back({bytes.substr(offset, prumer::InputBlockSize)});
  }
  delivery.failuresBefore.push_back(0);
  for (const FakePlatform::Read& read : delivery.reads) {
    delivery.failuresBefore.push_back(delivery.failuresBefore.back() + (read.error != 0));
  }
  return delivery;
}

std::vector<Statement> ReadAll(const Delivery& delivery, std::size_t byteCount) {
  prumer::test_support::FakeChannels channels;
  channels.system.reads.assign(delivery.reads.begin(), delivery.reads.end());
  prumer::ConsoleInput& input = channels.input;

  // Each statement either takes a byte or takes a scripted read, so the
  // statements are bounded; going past the bound means reading never ends.
  const std::size_t statementLimit = byteCount + delivery.reads.size() + 2;
  std::vector<Statement> statements;
  for (std::int32_t value; prumer::ReadIntegerUnlessEnded(input, value);) {
    FUZZ_REQUIRE(statements.size() <= statementLimit);
    prumer::SkipLine(input);
    const std::size_t readsTaken = delivery.reads.size() - channels.system.reads.size();
    statements.push_back({value, prumer::IoErrorCode, delivery.failuresBefore[readsTaken]});
    prumer::IoErrorCode = 0;
  }

  // Once the input has ended, it stays ended and the handle is left alone;
  // the empty read that ended it was the only read past the script.
  const int readCalls = channels.system.readCalls;
  FUZZ_REQUIRE(static_cast<std::size_t>(readCalls) <= delivery.reads.size() + 1);
  for (int i = 0; i < 3; ++i) {
    const std::int32_t value = prumer::ReadInteger(input);
    prumer::SkipLine(input);
    FUZZ_REQUIRE(value == 0 && prumer::IoErrorCode == 0);
  }
  FUZZ_REQUIRE(channels.system.readCalls == readCalls);
  return statements;
}

bool SameOutcome(const Statement& a, const Statement& b) {
  return a.code == b.code && (a.code != 0 || a.value == b.value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t scheduleSize = std::min<std::size_t>(data[0], size - 1);
  const std::uint8_t* schedule = data + 1;
  const std::string bytes(reinterpret_cast<const char*>(schedule + scheduleSize),
                          size - 1 - scheduleSize);

  const std::vector<Statement> reference = ReadAll(Schedule(nullptr, 0, bytes), bytes.size());
  const std::vector<Statement> chunked =
      ReadAll(Schedule(schedule, scheduleSize, bytes), bytes.size());

  // Whether the end of the input shows in the buffer right after the last
  // number or only at the next read depends on the cut, so past the end of
  // the shorter run the statements are taken as what every read then gives.
  const auto statementAt = [](const std::vector<Statement>& statements, std::size_t i) {
    return i < statements.size() ? statements[i] : Statement{0, 0, 0};
  };
  for (std::size_t i = 0; i < std::max(chunked.size(), reference.size()); ++i) {
    const Statement taken = statementAt(chunked, i);
    if (taken.failuresSoFar > 0) {
      // The first statement that met a failed read: the dialogue stops here.
      FUZZ_REQUIRE(taken.code != 0);
      break;
    }
    FUZZ_REQUIRE(SameOutcome(taken, statementAt(reference, i)));
  }
  return 0;
}
