/*
 * Checks that SetFloatingPointEnvironment itself sets rounding, traps and, on x86, the x87's
 * precision. Every setting is first moved away from the expected one, so a default cannot pass for
 * a result. The results are read into locals and the saved environment is restored before any
 * expectation runs.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"

#if defined(__linux__)
#include <fenv.h>

#include <iostream>

#if defined(__x86_64__) || defined(__i386__)
#include <fpu_control.h>
#endif

namespace prumer {
namespace {

// Inexact stays out because ordinary divisions such as 1/3 raise it.
constexpr int Trapped = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

TEST(FloatingPointEnvironmentTest, RoundsToNearestAndTrapsOnlyTheFailures) {
  fenv_t saved;
  fegetenv(&saved);
  // Start from the opposite of every setting.
  fesetround(FE_UPWARD);
  fedisableexcept(FE_ALL_EXCEPT);
  feenableexcept(FE_ALL_EXCEPT & ~Trapped);
#if defined(__x86_64__) || defined(__i386__)
  fpu_control_t control;
  _FPU_GETCW(control);
  // _FPU_EXTENDED has both precision bits set, so it also serves as the mask that clears the
  // field.
  control = (control & ~_FPU_EXTENDED) | _FPU_DOUBLE;
  _FPU_SETCW(control);
#endif

  platform::SetFloatingPointEnvironment();
  const int rounding = fegetround();
  const int traps = fegetexcept();
#if defined(__x86_64__) || defined(__i386__)
  _FPU_GETCW(control);
#endif
  fesetenv(&saved);

  EXPECT_EQ(rounding, FE_TONEAREST);
  EXPECT_EQ(traps & ~Trapped, 0);
#if defined(__x86_64__) || defined(__i386__) || defined(__s390x__)
  EXPECT_EQ(traps, Trapped);
#else
  if (traps != Trapped) {
    std::cout << "this processor traps no floating-point exception (enabled: " << traps << ")\n";
  }
#endif
#if defined(__x86_64__) || defined(__i386__)
  EXPECT_EQ(control & _FPU_EXTENDED, _FPU_EXTENDED);
  EXPECT_EQ(control & _FPU_RC_ZERO, _FPU_RC_NEAREST);
#endif
}

}  // namespace
}  // namespace prumer

#endif
