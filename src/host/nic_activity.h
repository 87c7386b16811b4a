#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/network_state.h"

namespace zelvo::host {

// Why an interface carries the host's own traffic, strongest reason first.
enum class Activity { kDefaultRoute, kIpv6DefaultRoute, kSshSession, kRoutedAddress };

// An interface that carries the host's own traffic, and why.
struct ActiveInterface {
  std::string interface_name;
  Activity activity;
};

// A NIC of a record whose hand-over would take that traffic away: the NIC's
// own interface, and the interface that carries the traffic (that one, or
// one stacked on it).
struct ActiveNic {
  std::string nic;
  std::string own_interface;
  ActiveInterface active;
};

bool is_link_local(const IpAddress& address);

// The interfaces stacked on `interface_name`, directly or through others, nearest
// first, without `interface_name` itself; a loop in the links ends the walk.
std::vector<std::string> stacked_on(std::string_view interface_name, const NetworkState& state);

// The strongest reason why `interface_name` or an interface stacked on it carries
// the host's own traffic, naming the nearest such interface; no value when
// none does. An interface does when it holds the IPv4 or the IPv6 default
// route, or the server address of the current SSH session, or an address
// other than link-local or loopback while a route other than link-local
// leaves through it.
std::optional<ActiveInterface> find_activity(std::string_view interface_name, const NetworkState& state);

// The NICs among `nics` (names as a record gives them) that carry the host's
// own traffic, in the record's order; a NIC with several interfaces is named
// once, with its strongest reason.
std::vector<ActiveNic> active_nics(const std::vector<std::string>& nics, const NetworkState& state);

}  // namespace zelvo::host
