/*
 * Decides which NICs carry the host's own traffic, working purely on a gathered NetworkState.
 * active_nics looks up each NIC's interfaces and asks find_activity about each one; find_activity
 * widens the question to everything stacked on the interface through stacked_on, then tests the
 * activities in turn with shows. Traffic of a bond or VLAN is thus attributed to the NIC beneath
 * it.
 */
#include "host/nic_activity.h"

#include <algorithm>
#include <array>
#include <deque>
#include <set>

namespace zelvo::host {
namespace {

constexpr std::array<unsigned char, 12> kIpv4MappedPrefix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

// ::ffff:a.b.c.d is the IPv4 address a.b.c.d as an IPv6 socket reports it.
IpAddress plain(const IpAddress& address) {
  if (!address.v6 || !std::equal(kIpv4MappedPrefix.begin(), kIpv4MappedPrefix.end(), address.bytes.begin())) {
    return address;
  }
  IpAddress v4;
  std::copy(address.bytes.begin() + 12, address.bytes.end(), v4.bytes.begin());
  return v4;
}

// The IPv4 range is 224 to 239 in the first byte: 239 is 0xef, and masking with 0xf0 leaves 0xe0.
bool is_multicast(const IpAddress& address) {
  return address.v6 ? address.bytes[0] == 0xff : (address.bytes[0] & 0xf0) == 0xe0;
}

bool is_loopback(const IpAddress& address) {
  if (!address.v6) return address.bytes[0] == 127;
  return std::all_of(address.bytes.begin(), address.bytes.end() - 1, [](unsigned char b) { return b == 0; }) &&
         address.bytes[15] == 1;
}

// An address or route that reaches beyond the link.
bool reaches_beyond_link(const IpAddress& address) {
  return !is_link_local(address) && !is_multicast(address) && !is_loopback(address);
}

// A prefix length of 0 matches every destination, which makes the route a default one; the
// destination's v6 flag tells the families apart.
bool holds_default_route(std::string_view interface_name, bool v6, const NetworkState& state) {
  return std::any_of(state.routes.begin(), state.routes.end(), [&](const Route& route) {
    return route.interface_name == interface_name && route.prefix_length == 0 && route.destination.v6 == v6;
  });
}

bool holds_address(std::string_view interface_name, const IpAddress& wanted, const NetworkState& state) {
  return std::any_of(state.addresses.begin(), state.addresses.end(), [&](const InterfaceAddress& held) {
    return held.interface_name == interface_name && plain(held.address) == plain(wanted);
  });
}

// Both an address and a route beyond the link are required on the same interface, though they need
// not be of the same family.
bool holds_routed_address(std::string_view interface_name, const NetworkState& state) {
  const bool address = std::any_of(state.addresses.begin(), state.addresses.end(), [&](const InterfaceAddress& held) {
    return held.interface_name == interface_name && reaches_beyond_link(held.address);
  });
  return address && std::any_of(state.routes.begin(), state.routes.end(), [&](const Route& route) {
           return route.interface_name == interface_name && reaches_beyond_link(route.destination);
         });
}

bool shows(std::string_view interface_name, Activity activity, const NetworkState& state) {
  switch (activity) {
    case Activity::kDefaultRoute:
      return holds_default_route(interface_name, false, state);
    case Activity::kIpv6DefaultRoute:
      return holds_default_route(interface_name, true, state);
    case Activity::kSshSession:
      return state.ssh_server && holds_address(interface_name, *state.ssh_server, state);
    case Activity::kRoutedAddress:
      return holds_routed_address(interface_name, state);
  }
  return false;
}

// find_activity tries these from first to last, while active_nics compares the enum values. The
// order here must agree with the enum's, or the two would rank activities differently.
constexpr std::array kActivities = {Activity::kDefaultRoute, Activity::kIpv6DefaultRoute, Activity::kSshSession,
                                    Activity::kRoutedAddress};

}  // namespace

bool is_link_local(const IpAddress& address) {
  const IpAddress v4 = plain(address);
  if (!v4.v6) return v4.bytes[0] == 169 && v4.bytes[1] == 254;
  return v4.bytes[0] == 0xfe && (v4.bytes[1] & 0xc0) == 0x80;
}

// Walks the stacking links breadth first, so direct uppers come before those further up. Starting
// with the interface itself in seen keeps it out of the result and, with the insert check, makes
// the walk end even if the links form a loop.
std::vector<std::string> stacked_on(std::string_view interface_name, const NetworkState& state) {
  std::vector<std::string> found;
  std::set<std::string, std::less<>> seen = {std::string(interface_name)};
  std::deque<std::string> next = {std::string(interface_name)};
  while (!next.empty()) {
    const auto uppers = state.uppers.find(next.front());
    next.pop_front();
    if (uppers == state.uppers.end()) continue;
    for (const std::string& upper : uppers->second) {
      if (!seen.insert(upper).second) continue;
      found.push_back(upper);
      next.push_back(upper);
    }
  }
  return found;
}

std::optional<ActiveInterface> find_activity(std::string_view interface_name, const NetworkState& state) {
  std::vector<std::string> interfaces = {std::string(interface_name)};
  for (std::string& upper : stacked_on(interface_name, state)) interfaces.push_back(std::move(upper));
  // The activity is the outer loop, so a stronger sign higher in the stack wins over a weaker one
  // lower down: a default route on bond0 is reported before a routed address on eth0. For the same
  // activity, the interface itself comes before its uppers.
  for (const Activity activity : kActivities) {
    for (const std::string& candidate : interfaces) {
      if (shows(candidate, activity, state)) return ActiveInterface{candidate, activity};
    }
  }
  return std::nullopt;
}

std::vector<ActiveNic> active_nics(const std::vector<std::string>& nics, const NetworkState& state) {
  std::vector<ActiveNic> found;
  std::set<std::string> named;
  for (const std::string& nic : nics) {
    const auto own = state.nic_interfaces.find(nic);
    // NICs without known interfaces are skipped, and a name given twice is reported once, at its
    // first position.
    if (own == state.nic_interfaces.end() || !named.insert(nic).second) continue;
    std::optional<ActiveNic> strongest;
    for (const std::string& interface_name : own->second) {
      std::optional<ActiveInterface> active = find_activity(interface_name, state);
      // The lower enum value is the stronger activity. The strict comparison keeps the first
      // interface on a tie. The result records the NIC's own interface along with the active one,
      // which may be stacked above it.
      if (active && (!strongest || active->activity < strongest->active.activity)) {
        strongest = ActiveNic{nic, interface_name, std::move(*active)};
      }
    }
    if (strongest) found.push_back(std::move(*strongest));
  }
  return found;
}

}  // namespace zelvo::host
