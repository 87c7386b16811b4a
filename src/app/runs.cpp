#include "app/runs.h"

#include "console/console.h"

namespace zelvo::app {

// The configuration reader and the application are not part of the program
// yet: both runs end with a failure rather than pretend to work.
bool run_config_file(host::RunState& state, const std::string&) {
  console::print_error(state.console, "Applying a configuration file is not available in this build");
  return false;
}

void run_interactive(host::RunState& state) {
  console::print_error(state.console, "The configuration wizard is not available in this build");
  state.result = false;
}

}  // namespace zelvo::app
