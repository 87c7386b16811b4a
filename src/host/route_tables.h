#pragma once

#include <bit>
#include <string_view>
#include <vector>

#include "host/network_state.h"

namespace zelvo::host {

// The usable unicast routes of the kernel's IPv4 table text
// (/proc/net/route: a header line, then "Iface Destination Gateway Flags
// RefCnt Use Metric Mask ..." with the addresses as hexadecimal numbers in
// the host's byte order `order`). Routes that are down or reject traffic,
// and malformed lines, are left out.
std::vector<Route> parse_ipv4_routes(std::string_view text, std::endian order = std::endian::native);

// The same from the kernel's IPv6 table text (/proc/net/ipv6_route: "dest
// dest_len src src_len next_hop metric refcount use flags device", addresses
// as 32 hexadecimal digits in network order). It lists every table: local
// and anycast entries, multicast destinations and rejecting routes are left
// out, which leaves the routes traffic leaves by.
std::vector<Route> parse_ipv6_routes(std::string_view text);

}  // namespace zelvo::host
