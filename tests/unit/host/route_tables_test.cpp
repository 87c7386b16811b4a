/*
 * Feeds sample text in the layout of the kernel's IPv4 and IPv6 route tables to the two parsers
 * and compares the routes they keep, written as short lines by shown. The samples mix routes to
 * keep with ones to leave out and with malformed lines, which must be skipped without harming
 * their neighbours. The byte order is passed to the IPv4 parser as an argument, so both orders can
 * be tested on one machine.
 */
#include "host/route_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelvo::host {
namespace {

// What a test reads of a route: "interface address/length".
std::vector<std::string> shown(const std::vector<Route>& routes) {
  std::vector<std::string> lines;
  for (const Route& route : routes) {
    std::string text = route.interface_name + " ";
    // IPv6 addresses are written as 32 hex digits without colons, the form the table itself uses,
    // so an expectation can be compared with its row by eye. The high half of a byte comes first:
    // 0xb8 gives "b8".
    if (route.destination.v6) {
      static constexpr char kDigits[] = "0123456789abcdef";
      for (const unsigned char byte : route.destination.bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xf];
      }
    } else {
      // The first four bytes hold the IPv4 address, and the dot goes before each number except the
      // first.
      for (std::size_t i = 0; i < 4; ++i) text += (i ? "." : "") + std::to_string(route.destination.bytes[i]);
    }
    lines.push_back(text + "/" + std::to_string(route.prefix_length));
  }
  return lines;
}

// The kernel's tables of a namespace with a bridge, a macvlan holding
// 10.9.0.1/24 and 2001:db8::1/64 with both default routes, and a
// link-local address on eth1, as a little-endian host prints them.
constexpr const char* kIpv4Table =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT                     \n"
    "mv0\t00000000\tFE00090A\t0003\t0\t0\t0\t00000000\t0\t0\t0                                            \n"
    "mv0\t0000090A\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0                                            \n"
    "eth1\t0000FEA9\t00000000\t0001\t0\t0\t0\t0000FFFF\t0\t0\t0                                           \n"
    "eth2\t0000070A\t00000000\t0200\t0\t0\t0\t00FFFFFF\t0\t0\t0                                           \n"
    "eth3\t0000080A\t00000000\t0000\t0\t0\t0\t00FFFFFF\t0\t0\t0                                           \n"
    "short line\n";

// The prefix length is hexadecimal here: 40 means 64 and 80 means 128. The ff00::/8 row has the
// same flags, 00000001, as the first two routes, so the flags alone cannot tell it from a route to
// keep. The last line has too few fields to be a route.
constexpr const char* kIpv6Table =
    "20010db8000000000000000000000000 40 00000000000000000000000000000000 00 00000000000000000000000000000000 "
    "00000100 00000001 00000000 00000001      mv0\n"
    "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 00000000000000000000000000000000 "
    "00000100 00000001 00000000 00000001     eth0\n"
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 20010db80000000000000000000000fe "
    "00000400 00000001 00000000 00000003      mv0\n"
    "00000000000000000000000000000001 80 00000000000000000000000000000000 00 00000000000000000000000000000000 "
    "00000000 00000003 00000000 80200001       lo\n"
    "20010db8000000000000000000000001 80 00000000000000000000000000000000 00 00000000000000000000000000000000 "
    "00000000 00000002 00000000 80200001      mv0\n"
    "20010db8000000000000000000000000 80 00000000000000000000000000000000 00 00000000000000000000000000000000 "
    "00000000 00000002 00000000 80300001      mv0\n"
    "ff000000000000000000000000000000 08 00000000000000000000000000000000 00 00000000000000000000000000000000 "
    "00000100 00000001 00000000 00000001     eth0\n"
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 00000000000000000000000000000000 "
    "ffffffff 00000001 00000000 00200200       lo\n"
    "2001 40 garbage\n";

TEST(RouteTables, TheIpv4TableKeepsTheRoutesThatAreUpAndDoNotReject) {
  EXPECT_EQ(shown(parse_ipv4_routes(kIpv4Table, std::endian::little)),
            (std::vector<std::string>{"mv0 0.0.0.0/0", "mv0 10.9.0.0/24", "eth1 169.254.0.0/16"}));
}

TEST(RouteTables, ABigEndianHostPrintsTheAddressInNetworkOrder) {
  const char* table = "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\n"
                      "eth0\t0A090000\t00000000\t0001\t0\t0\t0\tFFFFFF00\n";
  EXPECT_EQ(shown(parse_ipv4_routes(table, std::endian::big)), std::vector<std::string>{"eth0 10.9.0.0/24"});
}

// Three of the rows remain, in table order. The /128 rows, the ff00::/8 row and the default route
// on lo are left out, so the default route reported is the one on mv0.
TEST(RouteTables, TheIpv6TableKeepsTheRoutesTrafficLeavesBy) {
  EXPECT_EQ(shown(parse_ipv6_routes(kIpv6Table)),
            (std::vector<std::string>{"mv0 20010db8000000000000000000000000/64",
                                      "eth0 fe800000000000000000000000000000/64",
                                      "mv0 00000000000000000000000000000000/0"}));
}

// An empty text lacks even the heading line of the IPv4 table, and must still give an empty list.
TEST(RouteTables, EmptyTablesHaveNoRoutes) {
  EXPECT_TRUE(parse_ipv4_routes("", std::endian::little).empty());
  EXPECT_TRUE(parse_ipv6_routes("").empty());
}

}  // namespace
}  // namespace zelvo::host
