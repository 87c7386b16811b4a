#pragma once

#include <filesystem>
#include <functional>

#include "config/config_dict.h"
#include "run/run_state.h"

namespace zelvo::apply {

// Applies a configuration record: writes the service's norqconfig.xml from
// the template of the record's mode and, in DPDK mode, hands the
// kernel-bypass settings to the package. Prints every message itself,
// ending with the closing line unless it stopped before writing anything;
// returns true on success.
bool apply_config(run::RunState& state, const config::ConfigDict& config_dict);

// What the application asks of the host, so that tests can place the
// service folder anywhere and choose the OS's conventions.
struct ApplyHost {
  // Asked once, after the package check and before the template is read.
  std::function<std::filesystem::path()> service_folder;
  bool windows = false;
};

bool apply_config_with(run::RunState& state, const config::ConfigDict& config_dict, const ApplyHost& on_host);

}  // namespace zelvo::apply
