#pragma once

#include "host/run_state.h"

namespace zelvo::host {

// What the run learns of the host before anything else: on Windows, prints
// "Loading WMI" and fetches the processor records once. Nothing on Linux.
void load_host_facts(RunState& state);

}  // namespace zelvo::host
