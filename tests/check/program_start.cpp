// The process prepared as the program's start-up prepares it, once for every
// test: the dialogue's failures then end in their report, never in the
// system's crash handling.
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

class ProgramStart : public ::testing::Environment {
 public:
  void SetUp() override { prumer::platform::PrepareProcess(); }
};

[[maybe_unused]] const ::testing::Environment* const programStart =
    ::testing::AddGlobalTestEnvironment(new ProgramStart);

}  // namespace
