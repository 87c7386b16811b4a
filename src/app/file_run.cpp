/*
 * Reads a configuration file and applies it to the run, returning false before applying anything
 * if reading fails.
 */
#include "app/runs.h"

#include "apply/apply_config.h"
#include "config/config_file.h"

namespace zelvo::app {

bool run_config_file(run::RunState& state, const std::string& path) {
  const auto config_dict = config::read_config_file(state.console, path);
  if (!config_dict) return false;
  return apply::apply_config(state, *config_dict);
}

}  // namespace zelvo::app
