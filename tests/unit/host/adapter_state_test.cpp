/*
 * Turns a fixed list of adapters into a network state and checks its routes, addresses and name
 * lookup. The state then goes to active_nics together with NIC names, to show that the derived
 * routes are enough to tell which NICs carry traffic. The fixture is shared and constant, so a
 * test that needs an SSH address sets it on its own copy of the state.
 */
#include "host/adapter_state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/ip_address_text.h"
#include "host/nic_activity.h"

namespace zelvo::host {
namespace {

using testing::ElementsAre;
using testing_support::ip;

AdapterRecord adapter(std::string name, std::string description, bool up, std::vector<AdapterAddress> addresses,
                      std::vector<IpAddress> gateways = {}) {
  return AdapterRecord{std::move(name), std::move(description), up, std::move(addresses), std::move(gateways)};
}

// Four adapters as Windows lists them: the management one with both
// gateways, one with a routed address, one with only a link-local address,
// and one that is disconnected although it keeps its settings.
const std::vector<AdapterRecord> kAdapters = {
    adapter("Ethernet", "Intel(R) Ethernet Connection I219-LM", true,
            {{ip("192.0.2.7"), 24}, {ip("fe80::7"), 64}}, {ip("192.0.2.1"), ip("fe80::1")}),
    adapter("Ethernet 2", "Intel(R) Ethernet Controller X710", true, {{ip("10.1.2.3"), 16}}),
    adapter("Ethernet 3", "Mellanox ConnectX-5 Adapter", true, {{ip("169.254.9.9"), 16}, {ip("fe80::9"), 64}}),
    adapter("Ethernet 4", "Mellanox ConnectX-5 Adapter #2", false, {{ip("10.4.0.1"), 24}}, {ip("10.4.0.254")}),
};

TEST(AdapterState, GatewaysAreDefaultRoutesAndAddressesCarryTheirOnLinkRoute) {
  const NetworkState state = network_state_from_adapters(kAdapters);
  // Two gateways and five addresses of the three connected adapters give 2 + 5 = 7 routes, with
  // the gateways of "Ethernet" at 0 and 1 and its two addresses at 2 and 3. The disconnected
  // adapter adds neither its gateway nor its address.
  ASSERT_EQ(state.routes.size(), 7u);
  EXPECT_EQ(state.routes[0].interface_name, "Ethernet");
  EXPECT_EQ(state.routes[0].prefix_length, 0);
  EXPECT_FALSE(state.routes[0].destination.v6);
  EXPECT_TRUE(state.routes[1].destination.v6);
  EXPECT_EQ(state.routes[1].prefix_length, 0);
  // 10.1.2.3/16 leads to 10.1.0.0/16.
  EXPECT_EQ(state.routes[4].interface_name, "Ethernet 2");
  EXPECT_EQ(state.routes[4].destination, ip("10.1.0.0"));
  EXPECT_EQ(state.routes[4].prefix_length, 16);
  EXPECT_EQ(state.addresses.size(), 5u);
  EXPECT_TRUE(state.uppers.empty());
  // The name lookup does include the disconnected adapter, and an adapter can be found by its
  // description as well as by its own name.
  EXPECT_THAT(state.nic_interfaces.at("Mellanox ConnectX-5 Adapter #2"), ElementsAre("Ethernet 4"));
  EXPECT_THAT(state.nic_interfaces.at("Ethernet 2"), ElementsAre("Ethernet 2"));
}

TEST(AdapterState, TheNamesOfReservedNicsFindTheAdaptersThatCarryTraffic) {
  NetworkState state = network_state_from_adapters(kAdapters);
  // This is the address of "Ethernet 2", which has no gateway; the session is what makes that NIC
  // count as active.
  state.ssh_server = ip("10.1.2.3");
  const std::vector<ActiveNic> nics =
      active_nics({"Intel(R) Ethernet Connection I219-LM", "Ethernet 2", "Ethernet 3", "Ethernet 4", "0000:3b:00.0"},
                  state);
  // "Ethernet 3" has link-local addresses and nothing else, "Ethernet 4" is disconnected, and the
  // last name matches no adapter, so three of the five names drop out.
  ASSERT_EQ(nics.size(), 2u);
  EXPECT_EQ(nics[0].own_interface, "Ethernet");
  EXPECT_EQ(nics[0].active.activity, Activity::kDefaultRoute);
  EXPECT_EQ(nics[1].nic, "Ethernet 2");
  EXPECT_EQ(nics[1].active.activity, Activity::kSshSession);
}

TEST(AdapterState, AGatewayOnlyIPv6MakesTheIpv6DefaultRoute) {
  const NetworkState state =
      network_state_from_adapters({adapter("Wi-Fi", "", true, {{ip("fe80::3"), 64}}, {ip("fe80::1")})});
  const std::vector<ActiveNic> nics = active_nics({"Wi-Fi"}, state);
  ASSERT_EQ(nics.size(), 1u);
  EXPECT_EQ(nics[0].active.activity, Activity::kIpv6DefaultRoute);
  // The adapter has no description; an empty key would let an empty NIC name match it.
  EXPECT_FALSE(state.nic_interfaces.contains(""));
}

}  // namespace
}  // namespace zelvo::host
