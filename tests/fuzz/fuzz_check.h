// A failed expectation in a fuzz target: says which one, then crashes so the
// fuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_REQUIRE(condition)                                                      \
  do {                                                                               \
    if (!(condition)) {                                                              \
      std::fprintf(stderr, "%s:%d: expectation failed: %s\n", __FILE__, __LINE__,    \
                   #condition);                                                      \
      std::abort();                                                                  \
    }                                                                                \
  } while (false)
