#pragma once

#include <filesystem>
#include <string_view>

#include "host/network_state.h"
#include "host/pci_lookup.h"

namespace zelvo::host {

// Where the Linux network state is read from; tests place these anywhere.
struct LinuxNetworkRoots {
  std::filesystem::path pci_devices{kPciDevicesRoot};
  std::filesystem::path class_net{"/sys/class/net"};
  std::filesystem::path proc_net{"/proc/net"};
};

// The routes (the IPv4 main table, the IPv6 tables), the stacking links of
// every interface under `class_net` (upper_* and master), the kernel
// interfaces of every PCI device, the addresses the kernel reports
// (getifaddrs) and the SSH server address. A missing PCI folder or IPv6
// table means no PCI devices or no IPv6; any other failure is an error.
Result<NetworkState> read_network_state_linux(const LinuxNetworkRoots& roots, std::string_view ssh_connection);

}  // namespace zelvo::host
