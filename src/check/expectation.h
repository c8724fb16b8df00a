// What prumer does on an input: its own dialogue run in this process over a
// platform in memory, so that the expected bytes are prumer's on whatever
// system prumer-check runs, with nothing else beside it.
#pragma once

#include <string>

#include "check/judgement.h"

namespace prumer::check {

// One case at a time: the dialogue's state is the process's own.
Expectation Expect(const std::string& input);

}  // namespace prumer::check
