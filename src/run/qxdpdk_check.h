#pragma once

#include "run/run_state.h"

namespace zelvo::run {

// Checks that the kernel-bypass package can be used. On Linux the package's
// modules are loaded into state.package on the first call (a later call with
// the package loaded succeeds at once); on Windows the package's own check
// tool runs in the service folder. Prints the reason and returns false on failure.
bool check_qxdpdk(RunState& state);

}  // namespace zelvo::run
