#include "host/linux/network_state.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <vector>

#include "host/temp_folder_test.h"

namespace zelvo::host {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::Pair;
using testing::UnorderedElementsAre;

// /proc/net and /sys trees of our own: a bridge br0 over eth0 and eth1
// (master and upper links, as the kernel makes them), a macvlan mv0 on br0,
// a NIC with two interfaces and one without any.
class NetworkStateLinux : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    roots_ = {folder() / "pci", folder() / "class_net", folder() / "proc_net"};
    fs::create_directories(roots_.proc_net);
    write(roots_.proc_net / "route",
          "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
          "mv0\t00000000\tFE00090A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");
    write(roots_.proc_net / "ipv6_route",
          "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
          "20010db80000000000000000000000fe 00000400 00000001 00000000 00000003      br0\n");
    for (const char* name : {"lo", "eth0", "eth1", "br0", "mv0"}) fs::create_directories(roots_.class_net / name);
    for (const char* port : {"eth0", "eth1"}) {
      fs::create_symlink("../br0", roots_.class_net / port / "upper_br0");
      fs::create_symlink("../br0", roots_.class_net / port / "master");
    }
    fs::create_symlink("../mv0", roots_.class_net / "br0" / "upper_mv0");
    fs::create_symlink("../eth0", roots_.class_net / "br0" / "lower_eth0");
    // A master that is not also an upper link is followed all the same.
    fs::create_directories(roots_.class_net / "eth2");
    fs::create_symlink("../../devices/virtual/net/team0", roots_.class_net / "eth2" / "master");
    for (const char* name : {"0000:3b:00.0/net/eth0", "0000:3b:00.1/net/eth1", "0000:3b:00.1/net/eth1d1",
                             "0000:00:1f.0"}) {
      fs::create_directories(roots_.pci_devices / name);
    }
  }

  static void write(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

  LinuxNetworkRoots roots_;
};

TEST_F(NetworkStateLinux, ReadsRoutesStackingAndTheInterfacesOfEachNic) {
  Result<NetworkState> state = read_network_state_linux(roots_, "192.0.2.9 40000 10.9.0.1 22");
  ASSERT_TRUE(state) << state.error().message;
  ASSERT_EQ(state->routes.size(), 2u);
  EXPECT_EQ(state->routes[0].interface_name, "mv0");
  EXPECT_FALSE(state->routes[0].destination.v6);
  EXPECT_EQ(state->routes[1].interface_name, "br0");
  EXPECT_TRUE(state->routes[1].destination.v6);
  EXPECT_THAT(state->uppers, UnorderedElementsAre(Pair("eth0", ElementsAre("br0")), Pair("eth1", ElementsAre("br0")),
                                                  Pair("br0", ElementsAre("mv0")), Pair("eth2", ElementsAre("team0"))));
  EXPECT_THAT(state->nic_interfaces, UnorderedElementsAre(Pair("0000:3b:00.0", ElementsAre("eth0")),
                                                          Pair("0000:3b:00.1", ElementsAre("eth1", "eth1d1"))));
  EXPECT_EQ(state->ssh_server, parse_ip_address("10.9.0.1"));
}

TEST_F(NetworkStateLinux, NoIpv6TableNoPciFolderAndNoSshSessionAreNotErrors) {
  fs::remove(roots_.proc_net / "ipv6_route");
  fs::remove_all(roots_.pci_devices);
  Result<NetworkState> state = read_network_state_linux(roots_, "");
  ASSERT_TRUE(state) << state.error().message;
  EXPECT_EQ(state->routes.size(), 1u);
  EXPECT_TRUE(state->nic_interfaces.empty());
  EXPECT_EQ(state->ssh_server, std::nullopt);
}

TEST_F(NetworkStateLinux, AMissingRouteTableOrInterfaceFolderIsAnError) {
  fs::remove(roots_.proc_net / "route");
  Result<NetworkState> state = read_network_state_linux(roots_, "");
  ASSERT_FALSE(state);
  EXPECT_EQ(state.error().message, (roots_.proc_net / "route").string() + ": No such file or directory");
  write(roots_.proc_net / "route", "Iface\n");
  fs::remove_all(roots_.class_net);
  state = read_network_state_linux(roots_, "");
  ASSERT_FALSE(state);
  EXPECT_EQ(state.error().message, roots_.class_net.string() + ": No such file or directory");
}

// The portable reader against the C library's own, over random texts made of
// the characters addresses are made of (and a few others).
TEST(ParseIpAddressLinux, AgreesWithInetPton) {
  std::mt19937 random(30);
  const std::string alphabet = "0123456789abcdefABCDEFg:::...%";
  std::uniform_int_distribution<std::size_t> length(0, 24);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  // Two texts in three are pieces (hex groups, decimal numbers) joined by ':'
  // and '.', or by '.' alone, which reach the accepting paths far more often
  // than loose characters.
  const std::vector<std::string> pieces = {"", "0", "1", "00", "7f", "ffff", "FFFF0", "255", "256", "01", "192"};
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
  std::uniform_int_distribution<std::size_t> count(1, 10);
  int accepted_v4 = 0;
  int accepted_v6 = 0;
  for (int round = 0; round < 200000; ++round) {
    std::string text;
    if (round % 3 == 0) {
      for (std::size_t i = length(random); i > 0; --i) text += alphabet[pick(random)];
    } else {
      const bool dotted = round % 3 == 2;
      for (std::size_t i = dotted ? 3 + count(random) % 3 : count(random); i > 0; --i) {
        text += pieces[piece(random)];
        if (i > 1) text += dotted ? '.' : ":::...."[pick(random) % 7];
      }
    }
    const std::string plain = text.substr(0, text.find('%'));
    std::optional<IpAddress> expected;
    IpAddress address;
    if (::inet_pton(AF_INET, plain.c_str(), address.bytes.data()) == 1) {
      expected = address;
    } else if (address.v6 = true; ::inet_pton(AF_INET6, plain.c_str(), address.bytes.data()) == 1) {
      expected = address;
    }
    if (expected) ++(expected->v6 ? accepted_v6 : accepted_v4);
    ASSERT_EQ(parse_ip_address(text), expected) << text;
  }
  // The texts must reach the accepting paths, not only the refusals.
  EXPECT_GT(accepted_v4, 100);
  EXPECT_GT(accepted_v6, 100);
}

}  // namespace
}  // namespace zelvo::host
