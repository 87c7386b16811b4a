/*
 * Checks the warnings that compare a configuration record with the host it is previewed on: cores,
 * NICs, the PTP interface and NICs that carry the host's own traffic. Small helpers turn lines of
 * configuration text into a record through the real parser, so values arrive with the types a file
 * would give them. Host facts are passed in as plain values, so the results do not depend on the
 * machine that runs the tests. The last test puts the checks together and shows that a fact that
 * is not known skips its check.
 */
#include "preview/host_checks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config/ini/ini_reader.h"

namespace zelvo::preview {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The zelvo_config section of a file's text, read as the file run reads it.
config::ConfigDict record(const std::string& keys) {
  // The section header is added here, so a test writes only the keys it is about.
  config::IniReadResult read = config::parse_config_text("[zelvo_config]\n" + keys, "test.cfg");
  // ASSERT_TRUE works only in functions that return void, so a parse failure is recorded here with
  // its message and an empty dictionary is returned.
  EXPECT_TRUE(read.config.has_value()) << read.error;
  return read.config.value_or(config::ConfigDict{});
}

// The section must be present, because the result of find is dereferenced directly; record()
// ensures that with its header line.
config::ZelvoRecord zelvo(const config::ConfigDict& dict) { return config::ZelvoRecord(*dict.find(config::kZelvoSection)); }

const std::vector<int> kEightCpus{0, 1, 2, 3, 4, 5, 6, 7};

TEST(CheckCoresOnHost, NamesEachCoreThatIsNoLogicalCpuWithItsKey) {
  // Cores 2 and 7 exist on the host and give no line. The text '1' is reported although CPU 1
  // exists, because it is a string and not a number, and the quotes in the message show that.
  const auto dict = record(
      "conductor_cores = [2, 64]\nvirtual_interface_polling_core = [8]\nmain_core = ['1']\nforbidden_cores = [-1, 7]\n");
  EXPECT_THAT(check_cores_on_host(zelvo(dict), kEightCpus),
              ElementsAre("core 64 in conductor_cores is not a logical CPU of this host (0 to 7)",
                          "core 8 in virtual_interface_polling_core is not a logical CPU of this host (0 to 7)",
                          "core '1' in main_core is not a logical CPU of this host (0 to 7)",
                          "core -1 in forbidden_cores is not a logical CPU of this host (0 to 7)"));
}

TEST(CheckCoresOnHost, AHostWithGapsIsNamedByItsList) {
  const auto dict = record("forbidden_cores = (2, 3)\n");
  // A range "0 to 3" would seem to include the missing core 2, so a host whose numbers have gaps
  // is described by its full list.
  EXPECT_THAT(check_cores_on_host(zelvo(dict), {0, 1, 3}),
              ElementsAre("core 2 in forbidden_cores is not a logical CPU of this host ([0, 1, 3])"));
}

TEST(CheckCoresOnHost, OtherKeysAndMissingKeysAreLeftAlone) {
  // 127 and 99 are beyond the host's CPUs, but their keys do not hold cores. A main_core of None
  // names no core, and the absent keys give no line.
  const auto dict = record("ptp_domain = 127\nmax_rx_queues = [99]\nmain_core = None\n");
  EXPECT_THAT(check_cores_on_host(zelvo(dict), kEightCpus), IsEmpty());
}

TEST(CheckCoresKeptApart, NamesEachCoreOnceForEachPairOfKeys) {
  // Core 3 is in three keys, which makes three pairs and so three lines. Its repeat within
  // conductor_cores gets one line of its own and does not double the pair lines.
  const auto dict = record(
      "conductor_cores = [2, 3, 3]\nvirtual_interface_polling_core = [3]\nmain_core = [4]\nforbidden_cores = [3, 4]\n");
  EXPECT_THAT(check_cores_kept_apart(zelvo(dict)),
              ElementsAre("core 3 is in conductor_cores more than once, which the wizard never writes",
                          "core 3 is in both conductor_cores and virtual_interface_polling_core, which the wizard keeps apart",
                          "core 3 is in both conductor_cores and forbidden_cores, which the wizard keeps apart",
                          "core 3 is in both virtual_interface_polling_core and forbidden_cores, which the wizard keeps apart",
                          "core 4 is in both main_core and forbidden_cores, which the wizard keeps apart"));
}

TEST(CheckCoresKeptApart, ACoreRepeatedWithinOneKeyIsNamedOnce) {
  // Three copies of core 2 still give one line, and the two copies of core 5 are found although
  // core 1 stands between them.
  EXPECT_THAT(check_cores_kept_apart(zelvo(record("conductor_cores = [2, 2, 2]\nforbidden_cores = [5, 1, 5]\n"))),
              ElementsAre("core 2 is in conductor_cores more than once, which the wizard never writes",
                          "core 5 is in forbidden_cores more than once, which the wizard never writes"));
  EXPECT_THAT(check_cores_kept_apart(zelvo(record("conductor_cores = [2, 3]\nforbidden_cores = [1]\n"))), IsEmpty());
}

TEST(CheckNicsOnHost, AListOrACommaSeparatedText) {
  const std::vector<std::string> devices{"0000:3b:00.0", "0000:5e:00.0"};
  EXPECT_THAT(check_nics_on_host(zelvo(record("nics = ['0000:3b:00.0', '0000:99:00.0']\n")), devices),
              ElementsAre("'0000:99:00.0' in nics is not a PCI device of this host"));
  // The text form is split at commas, spaces around a name are dropped, and the trailing comma
  // adds no empty name.
  EXPECT_THAT(check_nics_on_host(zelvo(record("nics = 0000:5e:00.0, 0000:af:00.0,\n")), devices),
              ElementsAre("'0000:af:00.0' in nics is not a PCI device of this host"));
  EXPECT_THAT(check_nics_on_host(zelvo(record("nics = []\n")), devices), IsEmpty());
  // A record without the nics key is treated like one with an empty list.
  EXPECT_THAT(check_nics_on_host(zelvo(record("dpdk_mode = False\n")), devices), IsEmpty());
}

TEST(CheckPtpNicOnHost, OnlyWhenPtpIsUsed) {
  const std::vector<std::string> interfaces{"lo", "eth0"};
  EXPECT_THAT(check_ptp_nic_on_host(zelvo(record("ptp_nic = eth9\nuse_ptp = True\n")), interfaces, 0),
              ElementsAre("'eth9' in ptp_nic is not a network interface of this host"));
  // The same unknown interface gives no warning here, since nothing would use it while use_ptp is
  // False.
  EXPECT_THAT(check_ptp_nic_on_host(zelvo(record("ptp_nic = eth9\nuse_ptp = False\n")), interfaces, 0), IsEmpty());
  EXPECT_THAT(check_ptp_nic_on_host(zelvo(record("ptp_nic = eth0\nuse_ptp = True\n")), interfaces, 0), IsEmpty());
  EXPECT_THAT(check_ptp_nic_on_host(zelvo(record("use_ptp = True\n")), interfaces, 0), IsEmpty());
}

TEST(CheckPtpNicOnHost, TheServicesOwnVirtualInterfacesCount) {
  const std::vector<std::string> interfaces{"lo"};
  // A count of 2 stands for veth0 and veth1, which are accepted although the host does not list
  // them yet. That makes veth2 the first name out of range.
  EXPECT_THAT(check_ptp_nic_on_host(zelvo(record("ptp_nic = veth1\nuse_ptp = True\n")), interfaces, 2), IsEmpty());
  EXPECT_THAT(check_ptp_nic_on_host(zelvo(record("ptp_nic = veth2\nuse_ptp = True\n")), interfaces, 2),
              ElementsAre("'veth2' in ptp_nic is not a network interface of this host"));
}

TEST(VirtualInterfaceCount, PerModeAndHost) {
  const auto linux_dict = record("dpdk_mode = True\nnics = ['0000:3b:00.0', '0000:5e:00.0']\n");
  // The two flags are DPDK mode and Windows. On Linux a count passed in wins over the record, so
  // this gives 1 although nics names two devices; without it the length of nics is used, and
  // outside DPDK mode the result is 0.
  EXPECT_EQ(virtual_interface_count(linux_dict, true, false, 1), 1u);
  EXPECT_EQ(virtual_interface_count(linux_dict, true, false, std::nullopt), 2u);
  EXPECT_EQ(virtual_interface_count(linux_dict, false, false, std::nullopt), 0u);
  config::IniReadResult windows = config::parse_config_text(
      "[qxdpdk_config]\nreserved_nics = Ethernet 1,Ethernet 2,Ethernet 3\n[zelvo_config]\ndpdk_mode = True\n", "w.cfg");
  ASSERT_TRUE(windows.config);
  // On Windows the names in reserved_nics are counted. The Linux record has no such key, so the
  // next check gives 0 in spite of its two nics.
  EXPECT_EQ(virtual_interface_count(*windows.config, true, true, std::nullopt), 3u);
  EXPECT_EQ(virtual_interface_count(linux_dict, true, true, std::nullopt), 0u);
}

// Text that is not an address becomes a default IpAddress without any failure, so a mistyped
// address here would show up only in the results.
host::IpAddress ip(std::string_view text) { return host::parse_ip_address(text).value_or(host::IpAddress{}); }

// Five NICs, each carrying the host's traffic its own way, and one that does not.
host::NetworkState busy_network() {
  host::NetworkState state;
  state.routes = {{"eth0", ip("0.0.0.0"), 0}, {"eth1", ip("::"), 0}, {"eth2", ip("10.2.0.0"), 16},
                  {"bond0", ip("0.0.0.0"), 0}};
  state.addresses = {{"eth2", ip("10.2.0.1")}, {"eth3", ip("192.0.2.7")}};
  // eth4 has no route or address of its own. It counts because bond0, which sits on top of it,
  // holds a default route.
  state.uppers = {{"eth4", {"bond0"}}};
  state.ssh_server = ip("192.0.2.7");
  state.nic_interfaces = {{"0000:3b:00.0", {"eth0"}}, {"0000:3b:00.1", {"eth1"}}, {"0000:5e:00.0", {"eth2"}},
                          {"0000:5e:00.1", {"eth3"}}, {"0000:af:00.0", {"eth4"}}, {"0000:af:00.1", {"eth5"}}};
  return state;
}

TEST(CheckActiveNics, OneLineWithOneEndPerNicThatCarriesTheHostsTraffic) {
  // The first NIC belongs to eth5, which carries nothing, and 0000:99:00.0 has no interface in the
  // state. Neither gives a line, and the other five keep the order in which they were passed.
  EXPECT_THAT(
      check_active_nics({"0000:af:00.1", "0000:3b:00.0", "0000:3b:00.1", "0000:5e:00.0", "0000:5e:00.1",
                         "0000:af:00.0", "0000:99:00.0"},
                        busy_network()),
      ElementsAre(
          "NIC 0000:3b:00.0 (eth0) holds the default route: after the reboot this host may be unreachable",
          "NIC 0000:3b:00.1 (eth1) holds the IPv6 default route: after the reboot this host may be unreachable",
          "NIC 0000:5e:00.0 (eth2) holds an address with a route: after the reboot this host may be unreachable",
          "NIC 0000:5e:00.1 (eth3) carries the current SSH session: after the reboot this host may be unreachable",
          "NIC 0000:af:00.0 (eth4) is under bond0, which holds the default route: "
          "after the reboot this host may be unreachable"));
  // Ties the wording to kCutOffSuffix, so the constant and the printed lines cannot drift apart.
  for (const std::string& line : check_active_nics({"0000:3b:00.0"}, busy_network())) {
    EXPECT_TRUE(line.ends_with(kCutOffSuffix));
  }
}

TEST(HandedOverNics, DpdkModeOnlyFromEachSystemsKey) {
  const auto linux_dict = record("dpdk_mode = True\nnics = ['0000:3b:00.0', '0000:5e:00.0']\n");
  EXPECT_THAT(handed_over_nics(linux_dict, true, false), ElementsAre("0000:3b:00.0", "0000:5e:00.0"));
  EXPECT_THAT(handed_over_nics(linux_dict, false, false), IsEmpty());
  // Read as a Windows record this has no reserved_nics, so nothing is handed over; the nics key is
  // not used as a substitute.
  EXPECT_THAT(handed_over_nics(linux_dict, true, true), IsEmpty());
  config::IniReadResult windows = config::parse_config_text(
      "[qxdpdk_config]\nreserved_nics = Ethernet 1, Ethernet 2\n[zelvo_config]\ndpdk_mode = True\n", "w.cfg");
  ASSERT_TRUE(windows.config);
  // The space after the comma is dropped, but the one inside "Ethernet 1" belongs to the name.
  EXPECT_THAT(handed_over_nics(*windows.config, true, true), ElementsAre("Ethernet 1", "Ethernet 2"));
  EXPECT_THAT(handed_over_nics(*windows.config, true, false), IsEmpty());
}

TEST(CheckRecordOnHost, FactsThatAreUnknownAreNotChecked) {
  const auto dict = record("forbidden_cores = [64]\nconductor_cores = [64]\nnics = ['x']\nptp_nic = y\nuse_ptp = True\n");
  // Keeping cores apart needs only the record, so that line comes even when nothing is known about
  // the host.
  EXPECT_THAT(check_record_on_host(zelvo(dict), HostFacts{}, 0),
              ElementsAre("core 64 is in both conductor_cores and forbidden_cores, which the wizard keeps apart"));
  // An empty list is a known fact, unlike an absent one: the host has no such devices. The five
  // lines are two for core 64 missing from the host, one for its two keys, one for nics and one
  // for ptp_nic. The network state stays unknown and adds none.
  const HostFacts facts{kEightCpus, std::vector<std::string>{}, std::vector<std::string>{}, std::nullopt};
  EXPECT_EQ(check_record_on_host(zelvo(dict), facts, 0).size(), 5u);
}

}  // namespace
}  // namespace zelvo::preview
