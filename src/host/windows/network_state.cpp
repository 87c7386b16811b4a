/*
 * Builds the network state from the adapters Windows reports. read_adapters fetches the linked
 * records and converts each with record_of, which uses address_of for unicast and gateway
 * addresses. network_state_from_adapters then works on these plain records, and the server address
 * from the SSH connection text is added last.
 */
#include "host/network_state.h"

#include <cstring>
#include <string>

#include "host/adapter_state.h"
#include "host/windows/adapters.h"
#include "host/windows/wide_text.h"

namespace zelvo::host {
namespace {

std::optional<IpAddress> address_of(const SOCKET_ADDRESS& socket_address) {
  const sockaddr* raw = socket_address.lpSockaddr;
  if (raw == nullptr) return std::nullopt;
  IpAddress address;
  // The family tells which structure the pointer really refers to. IPv4 fills the first 4 bytes
  // and IPv6 16, both copied in network order.
  if (raw->sa_family == AF_INET) {
    std::memcpy(address.bytes.data(), &reinterpret_cast<const sockaddr_in*>(raw)->sin_addr, 4);
    return address;
  }
  if (raw->sa_family == AF_INET6) {
    address.v6 = true;
    std::memcpy(address.bytes.data(), &reinterpret_cast<const sockaddr_in6*>(raw)->sin6_addr, 16);
    return address;
  }
  return std::nullopt;
}

AdapterRecord record_of(const IP_ADAPTER_ADDRESSES& adapter) {
  AdapterRecord record;
  record.name = adapter.FriendlyName != nullptr ? to_utf8(adapter.FriendlyName) : std::string();
  record.description = adapter.Description != nullptr ? to_utf8(adapter.Description) : std::string();
  // Other states, such as dormant or testing, count as not up.
  record.up = adapter.OperStatus == IfOperStatusUp;
  for (const IP_ADAPTER_UNICAST_ADDRESS* held = adapter.FirstUnicastAddress; held != nullptr; held = held->Next) {
    // An address of another family is skipped without dropping the adapter.
    if (const std::optional<IpAddress> address = address_of(held->Address)) {
      record.addresses.push_back(AdapterAddress{*address, held->OnLinkPrefixLength});
    }
  }
  for (const IP_ADAPTER_GATEWAY_ADDRESS_LH* gateway = adapter.FirstGatewayAddress; gateway != nullptr;
       gateway = gateway->Next) {
    if (const std::optional<IpAddress> address = address_of(gateway->Address)) record.gateways.push_back(*address);
  }
  return record;
}

Result<std::vector<AdapterRecord>> read_adapters() {
  // Windows leaves gateways out unless asked, and FirstGatewayAddress would then stay null.
  Result<AdapterList> adapters = read_adapter_list(GAA_FLAG_INCLUDE_GATEWAYS | GAA_FLAG_SKIP_ANYCAST |
                                                   GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER);
  if (!adapters) return adapters.error();
  std::vector<AdapterRecord> records;
  for (const IP_ADAPTER_ADDRESSES* adapter = adapters->first(); adapter != nullptr; adapter = adapter->Next) {
    // The record holds its own copies of the texts and addresses, since the adapter buffer is
    // released on return.
    records.push_back(record_of(*adapter));
  }
  return records;
}

}  // namespace

Result<NetworkState> read_network_state(std::string_view ssh_connection) {
  const Result<std::vector<AdapterRecord>> adapters = read_adapters();
  if (!adapters) return adapters.error();
  NetworkState state = network_state_from_adapters(adapters.value());
  // Without a server field, ssh_server stays as network_state_from_adapters left it.
  if (const std::optional<std::string_view> server = ssh_server_field(ssh_connection)) {
    state.ssh_server = parse_ip_address(*server);
  }
  return state;
}

}  // namespace zelvo::host
