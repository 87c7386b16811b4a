#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_dict.h"
#include "console/console.h"
#include "base/result.h"
#include "host/interfaces.h"
#include "host/os.h"
#include "host/pci_lookup.h"
#include "host/ptp_probe.h"
#include "run/run_state.h"

namespace zelvo::wizard {

// What the PTP questions need of the host, real by default; tests replace
// them to play either OS.
struct PtpHost {
  bool windows = host::is_windows();
  std::function<Result<std::vector<std::string>>(int nb_v_nics)> get_nics_list =
      [](int nb_v_nics) { return host::get_nics_list(nb_v_nics); };
  std::function<bool(console::Console&, const std::string& interface_name)> is_hardware_ptp_available =
      host::is_hardware_ptp_available;
  std::function<std::optional<std::string>(console::Console&, std::string_view pci_address)>
      get_interface_name_from_pci = [](console::Console& console, std::string_view pci_address) {
        return host::get_interface_name_from_pci(console, pci_address);
      };
};

// The NICs the wizard reserved for DPDK, by vendor (Linux, DPDK mode; 0 otherwise).
struct ReservedNics {
  int mellanox = 0;
  int other = 0;
};

// Asks whether to use PTP and, if so, for its domain, the interface it
// arrives on and the timestamping that interface allows. Writes, in this
// order, ptp_domain, then main_nic (Mellanox NICs only), ptp_nic and
// timestamp_mode, then use_ptp into `zelvo_config`; only use_ptp when PTP is
// not wanted. Ends the run with status 1 (FatalExit) when no interface can
// be offered or a package call fails.
void run_ptp_section(run::RunState& state, ReservedNics reserved, const config::ConfigDict& config_dict,
                     config::Section& zelvo_config, const PtpHost& host = {});

}  // namespace zelvo::wizard
