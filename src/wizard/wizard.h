#pragma once

#include <functional>
#include <optional>

#include "config/config_dict.h"
#include "host/cpu_topology.h"
#include "run/run_state.h"
#include "wizard/ptp_section.h"

namespace zelvo::wizard {

// What the wizard needs of the host, real by default; tests replace parts to
// play either OS without one.
struct WizardHost {
  bool windows = host::is_windows();
  std::function<bool()> is_qxdpdk_installed;
  std::function<bool(run::RunState&)> check_qxdpdk;
  std::function<std::optional<host::CpuTopology>(run::RunState&)> get_cpu_topology;
  // Windows, DPDK mode: the package's setup tool's settings, or the run ends.
  std::function<config::Section(run::RunState&)> generate_qxdpdk_settings;
  PtpHost ptp;
};

// The host the program really runs on.
WizardHost real_wizard_host();

// Leads the operator through the questions and returns the configuration:
// `qxdpdk_config` first (Windows, DPDK mode), `zelvo_config` last. Sets
// state.dpdk_mode. Ends the run (FatalExit 1) when the package check or the
// generation of the kernel-bypass settings fails.
config::ConfigDict wizard_config(run::RunState& state, const WizardHost& host = real_wizard_host());

}  // namespace zelvo::wizard
