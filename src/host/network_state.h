#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace zelvo::host {

// An IPv4 or IPv6 address in network byte order; an IPv4 address fills the
// first four bytes.
struct IpAddress {
  bool v6 = false;
  std::array<unsigned char, 16> bytes{};

  friend bool operator==(const IpAddress&, const IpAddress&) = default;
};

// A unicast route of the main table: the network it leads to and the
// interface it leaves through.
struct Route {
  std::string interface_name;
  IpAddress destination;
  int prefix_length = 0;
};

// An address that an interface holds.
struct InterfaceAddress {
  std::string interface_name;
  IpAddress address;
};

// The host's network as far as the question "which NICs carry the host's
// own traffic" needs it, gathered at the OS edge and judged as data.
struct NetworkState {
  std::vector<Route> routes;
  std::vector<InterfaceAddress> addresses;
  // For each interface, the interfaces stacked directly on it: its upper
  // devices (VLANs, macvlans, the bond, team or bridge it belongs to) and
  // its master.
  std::map<std::string, std::vector<std::string>> uppers;
  // The interfaces each NIC name of a record stands for: on Linux a PCI
  // address's kernel interfaces; on Windows an adapter's name or
  // description, standing for that adapter.
  std::map<std::string, std::vector<std::string>> nic_interfaces;
  // This host's end of the SSH session the program runs in, if any.
  std::optional<IpAddress> ssh_server;
};

// The server address of an SSH_CONNECTION value ("client port server port"),
// as text; no value when the value does not have four fields.
std::optional<std::string_view> ssh_server_field(std::string_view ssh_connection);

// An IPv4 or IPv6 address from its text (an IPv6 zone such as "%eth0" is
// ignored); no value for anything else. The texts taken are those the
// system's inet_pton takes.
std::optional<IpAddress> parse_ip_address(std::string_view text);

// This host's network, read afresh; `ssh_connection` is the value of
// SSH_CONNECTION (empty outside an SSH session). Defined per OS.
Result<NetworkState> read_network_state(std::string_view ssh_connection);

}  // namespace zelvo::host
