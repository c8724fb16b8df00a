// The whole program's dialogue run within another program, over a platform of
// its own: the same code, and so the same bytes, as the program entry runs.
#pragma once

#include "platform/platform.h"

namespace prumer {

// Runs the dialogue, its last write and the failure report over `system`, as
// the program entry does after its start-up, and returns the exit status the
// program would end with: 0 after a normal end, 1 after a failure report
// (written to `system`'s standard error). The standard channels and the
// pending I/O code start afresh and are left over the real system afterwards;
// the floating-point environment is the program's during the run and the
// caller's again after it. The dialogue's state is global: one run at a time,
// on one thread. Memory that runs out ends the process with the report, as it
// ends the program. The process is to be prepared as the program's start-up
// prepares it (platform::PrepareProcess), so that a failure is reported
// rather than handed to the system's crash handling.
int RunWholeDialogue(platform::Platform& system);

}  // namespace prumer
