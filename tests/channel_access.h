// The one way for tests and benchmarks to see the console channels' state:
// to make channels over a platform of their own, and to put the program's
// standard channels over one.
#pragma once

#define PRUMER_CHANNEL_STATE
#include "console/channel_state.h"
