// How long the suites that run the program wait for it, and the slowest wait
// of a run, printed at the suite's end.
#pragma once

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace e2e {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The longest wait for the program's output or end before a test gives up.
// Every wait ends the moment what it awaits happens, so this only bounds a
// program that hangs: it allows for an emulator on a busy machine, where a
// run can take a hundred times as long as natively. PRUMER_TEST_PATIENCE, in
// seconds, gives a slower machine more.
inline std::chrono::milliseconds Patience() {
  static const std::chrono::milliseconds patience = [] {
    const char* given = std::getenv("PRUMER_TEST_PATIENCE");
    if (given == nullptr || *given == '\0') return std::chrono::milliseconds(5min);
    char* end;
    const long seconds = std::strtol(given, &end, 10);
    if (*end != '\0' || seconds <= 0)
      throw std::invalid_argument(std::string("PRUMER_TEST_PATIENCE must be a number of seconds, not ") +
                                  given);
    return std::chrono::milliseconds(std::chrono::seconds(seconds));
  }();
  return patience;
}

// The slowest wait for the program that ended in what it awaited, and the
// test that made it: how close a run came to its patience.
class SlowestWait : public ::testing::Environment {
 public:
  static void Record(Clock::duration waited) {
    if (waited <= slowest_) return;
    slowest_ = waited;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    test_ = test == nullptr ? "" : std::string(test->test_suite_name()) + "." + test->name();
  }

  void TearDown() override {
    std::cout << "slowest wait for the program: "
              << std::chrono::duration_cast<std::chrono::milliseconds>(slowest_).count() << " ms";
    if (!test_.empty()) std::cout << " (" << test_ << ")";
    std::cout << "; patience " << Patience().count() / 1000 << " s\n";
  }

 private:
  inline static Clock::duration slowest_{};
  inline static std::string test_;
};

// Registered once by whichever suite includes this.
inline ::testing::Environment* const SlowestWaitReport =
    ::testing::AddGlobalTestEnvironment(new SlowestWait);

// Times one wait; `Done` records it once the awaited thing has happened.
class WaitTimer {
 public:
  void Done() const { SlowestWait::Record(Clock::now() - start_); }

 private:
  Clock::time_point start_ = Clock::now();
};

}  // namespace e2e
