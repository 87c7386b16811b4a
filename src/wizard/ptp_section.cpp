/*
 * Asks the PTP questions and writes each answer into the given section as soon as it is settled.
 * After the yes/no question and the domain, control goes to one of two NIC branches: the package's
 * own Mellanox list on Linux in DPDK mode, or the host's interface list otherwise. Both show a
 * list, take an index into it and store the PTP interface with its timestamp mode. A FatalExit on
 * the way leaves the section without use_ptp, which is written last.
 */
#include "wizard/ptp_section.h"

#include <algorithm>

#include "config/reserved_nics.h"
#include "config/zelvo_keys.h"
#include "console/exit_status.h"
#include "console/yes_no.h"
#include "wizard/nic_choice.h"

namespace zelvo::wizard {
namespace {

using config::Key;
using config::name_of;
using config::Value;

// For failures nobody has reported yet. A failed package call throws FatalExit directly instead,
// because a second error line would follow the package's own.
[[noreturn]] void fail(console::Console& console, std::string_view message) {
  console::print_error(console, message);
  throw FatalExit{kExitFailure};
}

int ask_ptp_domain(console::Console& console) {
  for (;;) {
    // An empty or signed answer has no value and is asked again, while "007" counts as 7. Numbers
    // too long to hold saturate instead of wrapping, so they fail the test against 127 like 128
    // does.
    const auto domain = decimal_answer(console.ask("Please enter the PTP domain of your PTP grand master (0-127) ? "));
    if (domain && *domain <= 127) return static_cast<int>(*domain);
    console::print_error(console, "PTP domain must be in range of 0 to 127 included");
  }
}

// On Linux with Mellanox NICs in DPDK, PTP must arrive on one of them.
void choose_mellanox_nic(run::RunState& state, const PtpHost& host, config::Section& zelvo_config) {
  console::Console& console = state.console;
  console.line(
      "NIC where you receive PTP. This is mandatory for narrow linear traffic shaping profile with mellanox NICs.");
  if (!state.package) fail(console, "The QXDPDK package is not loaded");
  // A failed package call has printed its own error line.
  const auto nics = state.package->get_nic_list();
  if (!nics) throw FatalExit{kExitFailure};
  std::vector<kernelbypass::NicRecord> mellanox;
  std::copy_if(nics->begin(), nics->end(), std::back_inserter(mellanox), kernelbypass::is_mellanox);
  if (mellanox.empty()) fail(console, "No Mellanox NIC found to receive PTP on");
  // The package displays the filtered list, not the full one, because the index typed next is
  // applied to `mellanox`.
  if (!state.package->disp_nic_list(mellanox)) throw FatalExit{kExitFailure};

  const kernelbypass::NicRecord& pick = mellanox[choose_nic_from_list(console, mellanox)];
  zelvo_config.set(name_of(Key::kMainNic), Value::from_text(pick.slot));
  const auto interface_name = host.get_interface_name_from_pci(console, pick.slot);
  // An address without an interface name does not end the run: ptp_nic is stored as none, and
  // main_nic still holds the PCI slot.
  zelvo_config.set(name_of(Key::kPtpNic), interface_name ? Value::from_text(*interface_name) : Value::none());
  zelvo_config.set(name_of(Key::kTimestampMode), Value::from_text("hardware"));
}

// How many virtual interfaces the service will create: on Windows one per
// NIC the package reserved, on Linux one per reserved non-Mellanox NIC.
int virtual_interface_count(const run::RunState& state, ReservedNics reserved,
                            const config::ConfigDict& config_dict, bool windows) {
  // The Windows count is read from config_dict, so the package's section must be in it before the
  // PTP questions start. On Linux the count is 0 in socket mode.
  if (!windows) return state.dpdk_mode ? reserved.other : 0;
  return static_cast<int>(config::reserved_nic_count(config_dict));
}

void choose_interface(run::RunState& state, ReservedNics reserved, const config::ConfigDict& config_dict,
                      const PtpHost& host, config::Section& zelvo_config) {
  console::Console& console = state.console;
  const auto listed = host.get_nics_list(virtual_interface_count(state, reserved, config_dict, host.windows));
  if (!listed) fail(console, "Could not list the network interfaces - " + listed.error().message);
  const std::vector<std::string>& names = listed.value();
  if (names.empty()) fail(console, "No network interface found to receive PTP on");
  print_nics_list(console, names);

  const std::string& name = names[choose_nic_from_list(console, names)];
  zelvo_config.set(name_of(Key::kPtpNic), Value::from_text(name));
  // The virtual interfaces (and anything built on them) only see software timestamps.
  const bool hardware = name.find("veth") == std::string::npos && host.is_hardware_ptp_available(console, name);
  // A name containing "veth" at any position gives "software" without the probe being called,
  // since && stops at the first false operand.
  zelvo_config.set(name_of(Key::kTimestampMode), Value::from_text(hardware ? "hardware" : "software"));
}

}  // namespace

void run_ptp_section(run::RunState& state, ReservedNics reserved, const config::ConfigDict& config_dict,
                     config::Section& zelvo_config, const PtpHost& host) {
  console::Console& console = state.console;
  console::print_title(console, "PTP configuration", '-');
  const bool use_ptp = console::query_yes_no(console, "Do you want to use PTP with NORQ ?", true);
  if (use_ptp) {
    zelvo_config.set(name_of(Key::kPtpDomain), Value::from_int(ask_ptp_domain(console)));
    console::print_title(console, "PTP NIC selection", '-');
    // With no Mellanox NIC and two others reserved on Linux, the else branch runs and lists the
    // interfaces with a virtual interface count of 2.
    if (state.dpdk_mode && !host.windows && reserved.mellanox > 0) {
      choose_mellanox_nic(state, host, zelvo_config);
    } else {
      choose_interface(state, reserved, config_dict, host, zelvo_config);
    }
  }
  zelvo_config.set(name_of(Key::kUsePtp), Value::from_bool(use_ptp));
}

}  // namespace zelvo::wizard
