#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_dict.h"
#include "config/zelvo_record.h"
#include "host/network_state.h"

namespace zelvo::preview {

// What this host has, as far as a saved configuration names it. A fact that
// could not be learned has no value, and its checks are left out.
struct HostFacts {
  std::optional<std::vector<int>> logical_cpus;           // ascending
  std::optional<std::vector<std::string>> pci_devices;     // PCI addresses, such as 0000:3b:00.0
  std::optional<std::vector<std::string>> interfaces;      // network interface names
  std::optional<host::NetworkState> network;               // routes, addresses, stacking, the SSH session
};

// The end of every warning about a NIC that carries the host's own traffic,
// one fixed text that scripts can look for.
inline constexpr std::string_view kCutOffSuffix = ": after the reboot this host may be unreachable";

// One warning per core of a core key (the four the wizard asks) that is not
// one of the host's logical CPUs, in key order, naming the core and the key.
std::vector<std::string> check_cores_on_host(const config::ZelvoRecord& record, const std::vector<int>& logical_cpus);

// One warning per core that a core key lists more than once, by key in
// ascending core order, then one per core that stands under two core keys,
// which the wizard never lets share a core: by pair of keys, in ascending
// core order.
std::vector<std::string> check_cores_kept_apart(const config::ZelvoRecord& record);

// One warning per address of `nics` (a list, or one text with the addresses
// separated by commas) that is not a PCI device of the host.
std::vector<std::string> check_nics_on_host(const config::ZelvoRecord& record,
                                            const std::vector<std::string>& pci_devices);

// A warning when PTP is used and `ptp_nic` is neither one of the host's
// interfaces nor one of the first `virtual_interfaces` virtual interfaces
// (veth0, veth1, ...) that the service creates for its DPDK NICs.
std::vector<std::string> check_ptp_nic_on_host(const config::ZelvoRecord& record,
                                               const std::vector<std::string>& interfaces,
                                               std::size_t virtual_interfaces);

// How many virtual interfaces (veth0, veth1, ...) the service creates for a
// record: none outside DPDK mode; on Windows one per NIC that reserved_nics
// of the qxdpdk_config section names; on Linux one per selected NIC that is
// not a Mellanox NIC (`other_nics`, when the package told), else at most one
// per selected NIC.
std::size_t virtual_interface_count(const config::ConfigDict& config_dict, bool dpdk, bool windows,
                                    std::optional<std::size_t> other_nics);

// The NICs a record hands to the kernel-bypass package, as it names them:
// none outside DPDK mode; on Windows the items of reserved_nics in the
// qxdpdk_config section; on Linux the PCI addresses of `nics`.
std::vector<std::string> handed_over_nics(const config::ConfigDict& config_dict, bool dpdk, bool windows);

// One warning per NIC of `nics` that carries the host's own traffic, in
// order: "NIC {nic} ({interface}) {why}" and kCutOffSuffix, where {why}
// names the interface stacked on the NIC that carries it, if it is not the
// NIC's own.
std::vector<std::string> check_active_nics(const std::vector<std::string>& nics, const host::NetworkState& network);

// Every check that the facts allow, in the order above.
std::vector<std::string> check_record_on_host(const config::ZelvoRecord& record, const HostFacts& facts,
                                              std::size_t virtual_interfaces);

// The PCI addresses that `nics` names, in order.
std::vector<std::string> selected_addresses(const config::Value& nics);

}  // namespace zelvo::preview
