#pragma once

#include <string>
#include <vector>

#include "host/network_state.h"

namespace zelvo::host {

// A unicast address of an adapter with the length of its on-link prefix.
struct AdapterAddress {
  IpAddress address;
  int prefix_length = 0;
};

// What Windows tells of one network adapter (GetAdaptersAddresses).
struct AdapterRecord {
  std::string name;  // the friendly name, such as "Ethernet 2"
  std::string description;
  bool up = false;
  std::vector<AdapterAddress> addresses;
  std::vector<IpAddress> gateways;
};

// The network state that adapter records describe. For an adapter that is
// up: a default route of the gateway's family for each gateway, and each
// address held with the on-link route of its prefix. Each adapter stands for itself
// under its name and its description. No adapter is stacked on another.
NetworkState network_state_from_adapters(const std::vector<AdapterRecord>& adapters);

}  // namespace zelvo::host
