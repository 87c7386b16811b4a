/*
 * Leads the operator from the mode question to the finished configuration. The mode, the operating
 * system and the vendors of the reserved NICs decide which CPU core questions follow and whether
 * core 0 is barred. The PTP questions come last because they use the reserved counts and, on
 * Windows, the package's section. Answers gather in one local section that is moved into the
 * result at the end, so a FatalExit on the way yields no partial configuration.
 */
#include <set>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/exit_status.h"
#include "console/yes_no.h"
#include "kernelbypass/package.h"
#include "wizard/core_param.h"
#include "wizard/core_map.h"
#include "wizard/core_selection.h"
#include "wizard/wizard.h"

namespace zelvo::wizard {
namespace {

const CoreParam kPollingCore{"Virtual Interface Polling Core", config::Key::kVirtualInterfacePollingCore, true,
                             "CPU core that will be reserved and used by NORQ to communicate with the Virtual Interface."};
const CoreParam kMainCore{"Main DPDK Core", config::Key::kMainCore, true,
                          "CPU core that will be reserved for the DPDK master core. This core is mandatory for "
                          "narrow linear traffic shaping profile."};
const CoreParam kConductorCores{"Conductor Cores", config::Key::kConductorCores, true,
                                "CPU Core(s) that will be able to run Conductors (see documentation about Conductor)."};
const CoreParam kForbiddenCores{"Forbidden Cores", config::Key::kForbiddenCores, false,
                                "CPU core(s) that will be ignored by NORQ. This is optional."};

// Asks whether to use DPDK when the package is there; stores the answer.
bool ask_mode(run::RunState& state, const WizardHost& host, config::Section& zelvo_config) {
  // Without the package there is nothing to ask, but the mode is still written, so the section
  // holds the key on both paths.
  if (!host.is_qxdpdk_installed()) {
    zelvo_config.set(config::name_of(config::Key::kDpdkMode), config::Value::from_bool(false));
    state.console.line("QXDPDK is not installed on your system. Configuration will continue for socket mode only.");
    return false;
  }
  state.dpdk_mode = console::query_yes_no(state.console, "Do you want to use DPDK with NORQ ?", false);
  zelvo_config.set(config::name_of(config::Key::kDpdkMode), config::Value::from_bool(state.dpdk_mode));
  return state.dpdk_mode;
}

// Lets the package reserve NICs (Linux) and stores their addresses.
ReservedNics reserve_nics(run::RunState& state, config::Section& zelvo_config) {
  // Each NIC adds to one of the two counts, while all slots go into one list: two Mellanox NICs
  // and one other give counts of 2 and 1 and three slots.
  ReservedNics reserved;
  const auto nics = state.package->reserve_nic();
  if (!nics) throw FatalExit{kExitFailure};  // the package has said why
  std::vector<std::string> slots;
  for (const auto& nic : *nics) {
    (kernelbypass::is_mellanox(nic) ? reserved.mellanox : reserved.other) += 1;
    slots.push_back(nic.slot);
  }
  zelvo_config.set(config::name_of(config::Key::kNics), config::Value::text_list(slots));
  return reserved;
}

// The order of the rows is the order of the questions. Linux in DPDK mode with both vendors
// reserved gives polling, main, conductor and forbidden cores; socket mode gives forbidden cores
// alone.
std::vector<CoreParam> parameter_rows(bool dpdk_mode, bool windows, ReservedNics reserved, bool forbid_core_0) {
  std::vector<CoreParam> rows;
  if (dpdk_mode) {
    if (windows || reserved.other > 0) {
      // The core 0 sentence is added to a copy, as the constant is shared by all calls.
      CoreParam polling = kPollingCore;
      if (forbid_core_0) polling.description += " This core cannot be core 0.";
      rows.push_back(polling);
    }
    if (!windows && reserved.mellanox > 0) rows.push_back(kMainCore);
    rows.push_back(kConductorCores);
  }
  rows.push_back(kForbiddenCores);
  return rows;
}

}  // namespace

config::ConfigDict wizard_config(run::RunState& state, const WizardHost& host) {
  console::Console& console = state.console;
  config::ConfigDict config_dict;
  config::Section zelvo_config;

  console::print_title(console, "ZELVO Configuration Wizard", '#');
  console::print_title(console, "ZELVO mode configuration", '=');
  const bool dpdk_mode = ask_mode(state, host, zelvo_config);

  ReservedNics reserved;
  if (dpdk_mode) {
    // The check has to come before the reservation: reserve_nics dereferences state.package, which
    // the real check is handed.
    if (!host.check_qxdpdk(state)) throw FatalExit{kExitFailure};
    if (!host.windows) reserved = reserve_nics(state, zelvo_config);
  }
  // Core 0 is allowed in one case: Linux, DPDK mode and at least one Mellanox NIC reserved. Two
  // reserved NICs of other vendors still forbid it.
  const bool forbid_core_0 = !(dpdk_mode && !host.windows && reserved.mellanox > 0);

  console::print_title(console, "ZELVO parameters configuration", '=');
  // Declared outside the loop so that all core questions share the same record.
  ReservedCores reserved_cores;
  for (const CoreParam& row : parameter_rows(dpdk_mode, host.windows, reserved, forbid_core_0)) {
    console::print_title(console, row.name, '-');
    console.line(row.description);
    const auto selection = prompt_core_param(console, row, reserved_cores, row.multiple_cores(),
                                             forbid_core_0, [&] { return host.get_cpu_topology(state); });
    // Without a selection the key is left out of the section rather than stored as an empty list.
    if (selection) zelvo_config.set(config::name_of(row.key), config::Value::int_list(*selection));
  }

  // Must run before the PTP section, which counts the reserved NICs from config_dict on Windows.
  // It also puts this section ahead of zelvo_config in the result.
  if (dpdk_mode && host.windows) config_dict.set(config::kQxdpdkSection, host.generate_qxdpdk_settings(state));

  run_ptp_section(state, reserved, config_dict, zelvo_config, host.ptp);
  config_dict.set(config::kZelvoSection, std::move(zelvo_config));
  return config_dict;
}

}  // namespace zelvo::wizard
