/*
 * Checks how a NIC is judged to be in use, on NetworkState values built by hand, so nothing
 * depends on the machine running the tests. host_with lays down a busy eth1 and adds what a case
 * gives eth0; find_activity then judges one interface together with what is stacked on it, and
 * active_nics does the same for a list of PCI addresses. Further tests cover the order of the
 * stacking walk, the ranking of reasons, link-local ranges and the splitting of the SSH connection
 * text.
 */
#include "host/nic_activity.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ip_address_text.h"

namespace zelvo::host {
namespace {

using testing::ElementsAre;
using testing_support::ip;

Route route(std::string interface_name, std::string_view destination, int prefix_length) {
  return Route{std::move(interface_name), ip(destination), prefix_length};
}

// A host whose PCI NIC 0000:3b:00.0 has the kernel interface eth0 and whose
// other NIC 0000:5e:00.0 has eth1, which carries the host's traffic in
// every case: only eth0's own state changes from case to case.
NetworkState host_with(std::vector<Route> routes, std::vector<InterfaceAddress> addresses,
                       std::map<std::string, std::vector<std::string>> uppers = {},
                       std::optional<std::string_view> ssh_server = std::nullopt) {
  NetworkState state;
  // These three routes come first, so the routes a case passes start at index 3. The test of the
  // strongest reason erases by position and depends on this.
  state.routes = {route("eth1", "0.0.0.0", 0), route("eth1", "192.0.2.0", 24), route("eth1", "::", 0)};
  state.routes.insert(state.routes.end(), routes.begin(), routes.end());
  state.addresses = {{"eth1", ip("192.0.2.7")}, {"lo", ip("127.0.0.1")}, {"lo", ip("::1")}};
  state.addresses.insert(state.addresses.end(), addresses.begin(), addresses.end());
  state.uppers = std::move(uppers);
  state.nic_interfaces = {{"0000:3b:00.0", {"eth0"}}, {"0000:5e:00.0", {"eth1"}}};
  if (ssh_server) state.ssh_server = ip(*ssh_server);
  return state;
}

// An activity without a value means that the NIC must count as idle; active_interface is then
// empty and not compared. Otherwise it names the interface the reason was found on, which may be a
// bond or VLAN above eth0.
struct Case {
  const char* name;
  NetworkState state;
  std::optional<Activity> activity;  // of eth0's NIC
  const char* active_interface;
};

// A default route or the SSH server address is enough by itself: the first case has no address and
// the SSH cases have no route for eth0. A routed address needs both a route and an address that is
// not link-local, on the same interface, and the idle cases take away one or the other.
TEST(NicActivity, EachReasonAndItsAbsenceAsData) {
  const std::vector<Case> cases = {
      {"default route", host_with({route("eth0", "0.0.0.0", 0)}, {}), Activity::kDefaultRoute, "eth0"},
      {"IPv6 default route", host_with({route("eth0", "::", 0)}, {{"eth0", ip("fe80::1")}}),
       Activity::kIpv6DefaultRoute, "eth0"},
      {"plain address", host_with({route("eth0", "10.1.0.0", 16)}, {{"eth0", ip("10.1.2.3")}}),
       Activity::kRoutedAddress, "eth0"},
      {"global IPv6 address", host_with({route("eth0", "2001:db8::", 64)}, {{"eth0", ip("2001:db8::5")}}),
       Activity::kRoutedAddress, "eth0"},
      {"link-local only",
       host_with({route("eth0", "169.254.0.0", 16), route("eth0", "fe80::", 64)},
                 {{"eth0", ip("169.254.3.3")}, {"eth0", ip("fe80::5")}}),
       std::nullopt, ""},
      {"a global address without a route (interface down)", host_with({}, {{"eth0", ip("10.1.2.3")}}),
       std::nullopt, ""},
      {"a route without an address", host_with({route("eth0", "10.1.0.0", 16)}, {{"eth0", ip("fe80::5")}}),
       std::nullopt, ""},
      {"bond member", host_with({}, {}, {{"eth0", {"bond0"}}, {"bond0", {"bond0.7"}}, {"bond0.7", {}}}),
       std::nullopt, ""},
      {"bond member of the default route's bond",
       host_with({route("bond0", "0.0.0.0", 0)}, {{"bond0", ip("10.1.2.3")}}, {{"eth0", {"bond0"}}}),
       Activity::kDefaultRoute, "bond0"},
      {"VLAN on the NIC",
       host_with({route("eth0.100", "10.100.0.0", 24)}, {{"eth0.100", ip("10.100.0.1")}},
                 {{"eth0", {"eth0.100"}}}),
       Activity::kRoutedAddress, "eth0.100"},
      {"VLAN on a bond over the NIC",
       host_with({route("bond0.5", "::", 0)}, {}, {{"eth0", {"bond0"}}, {"bond0", {"bond0.5"}}}),
       Activity::kIpv6DefaultRoute, "bond0.5"},
      {"SSH session address", host_with({}, {{"eth0", ip("10.1.2.3")}}, {}, "10.1.2.3"), Activity::kSshSession,
       "eth0"},
      {"SSH session as an IPv4-mapped address", host_with({}, {{"eth0", ip("10.1.2.3")}}, {}, "::ffff:10.1.2.3"),
       Activity::kSshSession, "eth0"},
      {"SSH session on another interface", host_with({}, {{"eth0", ip("10.1.2.3")}}, {}, "192.0.2.7"),
       std::nullopt, ""},
      {"none", host_with({}, {}), std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<ActiveInterface> found = find_activity("eth0", c.state);
    // This has to be an ASSERT: the lines below dereference c.activity whenever something was
    // found, which is valid only if both have a value.
    ASSERT_EQ(found.has_value(), c.activity.has_value());
    if (found) {
      EXPECT_EQ(found->activity, *c.activity);
      EXPECT_EQ(found->interface_name, c.active_interface);
    }
    // The other NIC carries the traffic in every case, and comes second.
    const std::vector<ActiveNic> nics = active_nics({"0000:3b:00.0", "0000:5e:00.0"}, c.state);
    // An idle NIC is left out of the result, so the list has two entries when eth0's NIC is active
    // and one when it is not. In both cases the last entry is the NIC of eth1.
    ASSERT_EQ(nics.size(), c.activity ? 2u : 1u);
    EXPECT_EQ(nics.back().nic, "0000:5e:00.0");
    EXPECT_EQ(nics.back().active.activity, Activity::kDefaultRoute);
  }
}

// eth0 has a routed address and the SSH session, while br0 above it and mv0 above br0 each have a
// default route. The default route outranks the reasons on eth0 itself, although eth0 is nearer;
// between the two equal reasons br0 wins, being one step away and not two.
TEST(NicActivity, TheStrongestReasonWinsThenTheNearestInterface) {
  NetworkState state = host_with({route("eth0", "10.1.0.0", 16), route("br0", "0.0.0.0", 0),
                                  route("mv0", "0.0.0.0", 0)},
                                 {{"eth0", ip("10.1.2.3")}}, {{"eth0", {"br0"}}, {"br0", {"mv0"}}}, "10.1.2.3");
  std::optional<ActiveInterface> found = find_activity("eth0", state);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->activity, Activity::kDefaultRoute);
  EXPECT_EQ(found->interface_name, "br0");
  state.routes.erase(state.routes.begin() + 4, state.routes.end());  // no default route above eth0 any more
  found = find_activity("eth0", state);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->activity, Activity::kSshSession);
}

// The walk goes level by level: bond0 and mv0 sit directly on eth0, and bond0.5 follows as it sits
// on bond0. The links from bond0 back to eth0 and from bond0.5 back to bond0 add nothing, because
// the start and the names already met are not listed again. An interface without an entry in
// uppers gives an empty list.
TEST(NicActivity, StackingIsWalkedNearestFirstAndALoopEndsTheWalk) {
  NetworkState state;
  state.uppers = {{"eth0", {"bond0", "mv0"}}, {"bond0", {"bond0.5", "eth0"}}, {"bond0.5", {"bond0"}}, {"mv0", {}}};
  EXPECT_THAT(stacked_on("eth0", state), ElementsAre("bond0", "mv0", "bond0.5"));
  EXPECT_THAT(stacked_on("eth9", state), ElementsAre());
}

// One NIC may own several interfaces. eth0 offers a routed address and eth0b an IPv6 default
// route, so the NIC is reported through eth0b although eth0 is listed first.
TEST(NicActivity, ANicIsNamedOnceWithTheStrongestReasonOfItsInterfaces) {
  NetworkState state = host_with({route("eth0", "10.1.0.0", 16), route("eth0b", "::", 0)},
                                 {{"eth0", ip("10.1.2.3")}});
  state.nic_interfaces["0000:3b:00.0"] = {"eth0", "eth0b"};
  // The first address is asked for twice and must appear once. 0000:99:00.0 has no entry in
  // nic_interfaces and is dropped without an error.
  const std::vector<ActiveNic> nics = active_nics({"0000:3b:00.0", "0000:99:00.0", "0000:3b:00.0"}, state);
  ASSERT_EQ(nics.size(), 1u);
  EXPECT_EQ(nics[0].own_interface, "eth0b");
  EXPECT_EQ(nics[0].active.activity, Activity::kIpv6DefaultRoute);
}

// The IPv6 range is fe80::/10, which ends at febf, so fec0::1 and fe7f::1 lie just outside it. An
// IPv4-mapped address is judged by the IPv4 address it carries.
TEST(NicActivity, LinkLocalAddresses) {
  for (const char* text : {"169.254.0.1", "169.254.255.255", "fe80::1", "febf::1", "::ffff:169.254.1.1"}) {
    EXPECT_TRUE(is_link_local(ip(text))) << text;
  }
  for (const char* text : {"169.253.0.1", "10.0.0.1", "fec0::1", "fe7f::1", "2001:db8::1"}) {
    EXPECT_FALSE(is_link_local(ip(text))) << text;
  }
}

// The fields are client address, client port, server address and server port. Extra blanks around
// and between them do not matter, but the count must be exactly four: three or five fields give no
// value.
TEST(SshConnection, TheServerAddressIsTheThirdOfFourFields) {
  EXPECT_EQ(ssh_server_field("192.0.2.9 51234 192.0.2.7 22"), "192.0.2.7");
  EXPECT_EQ(ssh_server_field("2001:db8::9 51234 2001:db8::7 2222"), "2001:db8::7");
  EXPECT_EQ(ssh_server_field("  192.0.2.9  51234 192.0.2.7 22 "), "192.0.2.7");
  EXPECT_EQ(ssh_server_field(""), std::nullopt);
  EXPECT_EQ(ssh_server_field("192.0.2.9 51234 192.0.2.7"), std::nullopt);
  EXPECT_EQ(ssh_server_field("192.0.2.9 51234 192.0.2.7 22 extra"), std::nullopt);
  // The zone after the percent sign is dropped, so an address with a zone compares equal to the
  // same address without one.
  EXPECT_EQ(parse_ip_address("fe80::7%eth0"), parse_ip_address("fe80::7"));
  EXPECT_EQ(parse_ip_address("not an address"), std::nullopt);
  EXPECT_EQ(parse_ip_address("192.0.2.7")->bytes[3], 7);
}

}  // namespace
}  // namespace zelvo::host
