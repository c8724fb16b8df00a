// The failure CheckIo raises for the code pending now.
#pragma once

#include <gtest/gtest.h>

#include "console/failure.h"
#include "console/io_check.h"

namespace prumer::test_support {

// Fails the test when CheckIo raises nothing.
inline EInOutError RaisedFailure() {
  try {
    CheckIo();
  } catch (const EInOutError& failure) {
    return failure;
  }
  ADD_FAILURE() << "CheckIo raised nothing";
  return EInOutError(u"", 0, nullptr);
}

}  // namespace prumer::test_support
