/*
 * Flattens adapter records into one network state, keeping their order. Only adapters that are up
 * add routes and addresses, while an adapter that is down still adds the names it stands for.
 */
#include "host/adapter_state.h"

#include <algorithm>

namespace zelvo::host {
namespace {

// The network an address lies in: its first `prefix_length` bits.
IpAddress network_of(const IpAddress& address, int prefix_length) {
  IpAddress network = address;
  const int bits = address.v6 ? 128 : 32;
  for (int bit = std::clamp(prefix_length, 0, bits); bit < bits; ++bit) {
    network.bytes[static_cast<std::size_t>(bit / 8)] &= static_cast<unsigned char>(~(0x80u >> (bit % 8)));
  }
  return network;
}

void stands_for(NetworkState& state, const std::string& nic_name, const std::string& adapter) {
  if (nic_name.empty()) return;
  std::vector<std::string>& adapters = state.nic_interfaces[nic_name];
  // Adapters may share a description, so a name can stand for several; one whose name equals its
  // description is listed once.
  if (std::find(adapters.begin(), adapters.end(), adapter) == adapters.end()) adapters.push_back(adapter);
}

}  // namespace

NetworkState network_state_from_adapters(const std::vector<AdapterRecord>& adapters) {
  NetworkState state;
  for (const AdapterRecord& adapter : adapters) {
    if (adapter.up) {
      for (const IpAddress& gateway : adapter.gateways) {
        // Only the family of the gateway enters the route, not its address.
        state.routes.push_back(Route{adapter.name, IpAddress{.v6 = gateway.v6}, 0});
      }
      for (const AdapterAddress& held : adapter.addresses) {
        state.addresses.push_back(InterfaceAddress{adapter.name, held.address});
        state.routes.push_back(Route{adapter.name, network_of(held.address, held.prefix_length), held.prefix_length});
      }
    }
    stands_for(state, adapter.name, adapter.name);
    stands_for(state, adapter.description, adapter.name);
  }
  return state;
}

}  // namespace zelvo::host
