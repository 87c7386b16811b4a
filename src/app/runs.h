#pragma once

#include <string>

#include "run/run_state.h"

namespace zelvo::app {

// Reads a saved configuration file and applies it; nothing is asked.
// Returns the run's result.
bool run_config_file(run::RunState& state, const std::string& path);

// The wizard, then the save, apply and restart questions; sets state.result.
void run_interactive(run::RunState& state);

}  // namespace zelvo::app
