/*
 * Runs the PTP questions against a fake host and a fake package, then checks the text written, the
 * keys stored and the host calls made. Answers come from a string, one line per question, and the
 * hooks record their arguments so a test can also prove that a call did not happen. The NIC is
 * taken either from the operating system's interface list or, in DPDK mode on Linux with Mellanox
 * NICs reserved, from the package's list. Settings such as the mode, the interfaces and the
 * package must be in place before the run starts. Runs that cannot offer a NIC end in a FatalExit,
 * which the fixture turns into a status.
 */
#include "wizard/ptp_section.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "console/exit_status.h"

namespace zelvo::wizard {
namespace {

using config::Value;
using kernelbypass::NicRecord;

NicRecord nic(std::string slot, std::string vendor) { return NicRecord{std::move(slot), std::move(vendor), {}}; }

// The package as the PTP questions see it: a NIC list and a display that
// shows, on the console, which records it was given.
class FakePackage final : public kernelbypass::Package {
 public:
  FakePackage(console::Console& console, std::optional<std::vector<NicRecord>> nics) : console_(console), nics_(std::move(nics)) {}

  std::optional<std::vector<NicRecord>> reserve_nic() override { return std::nullopt; }
  // An absent list stands for a failed call: the package writes the error line itself, and the
  // tests expect no second one from the section.
  std::optional<std::vector<NicRecord>> get_nic_list() override {
    ++nic_list_calls;
    if (!nics_) console::print_error(console_, "get_nic_list failed");
    return nics_;
  }
  bool disp_nic_list(const std::vector<NicRecord>& nics) override {
    // The rows are written before a failure is reported, so the output of a failing display still
    // holds them.
    for (std::size_t i = 0; i < nics.size(); ++i) console_.line("[" + std::to_string(i) + "] " + nics[i].slot);
    if (!display_works) console::print_error(console_, "disp_nic_list failed");
    return display_works;
  }
  std::optional<std::size_t> get_numa_entries() override { return std::nullopt; }
  bool save_config(const kernelbypass::SaveConfigRequest&, const std::string&) override { return false; }

  int nic_list_calls = 0;
  bool display_works = true;

 private:
  console::Console& console_;
  std::optional<std::vector<NicRecord>> nics_;
};

// One run of the PTP questions over a fake host of either OS.
struct PtpRun {
  // The hooks capture this, so a PtpRun must stay where it was built; a copy's hooks would still
  // use the first object. They read the member lists when called, which lets a test change the
  // interfaces after construction.
  explicit PtpRun(std::string input, bool windows = false) : source(std::move(input)), console{source, out, false}, state(console) {
    host.windows = windows;
    host.get_nics_list = [this](int nb_v_nics) {
      requested_virtual.push_back(nb_v_nics);
      // The list goes through the real helper, and the expected outputs show its effect: "veth9"
      // is dropped, "br-veth0" is kept, and the requested number of names from veth0 upwards is
      // added at the end.
      return zelvo::Result<std::vector<std::string>>(host::with_virtual_interfaces(os_interfaces, nb_v_nics));
    };
    host.is_hardware_ptp_available = [this](console::Console&, const std::string& name) {
      probed.push_back(name);
      return hardware.count(name) != 0;
    };
    host.get_interface_name_from_pci = [this](console::Console&, std::string_view address) -> std::optional<std::string> {
      // The address is recorded before the search, so a lookup that finds nothing is recorded too.
      looked_up.emplace_back(address);
      const auto found = pci_interfaces.find(std::string(address));
      return found == pci_interfaces.end() ? std::nullopt : std::optional(found->second);
    };
  }

  FakePackage& install_package(std::optional<std::vector<NicRecord>> nics) {
    auto package = std::make_unique<FakePackage>(console, std::move(nics));
    // The reference is taken before ownership moves to the run state. It stays valid as long as
    // state.package holds this object, because moving the pointer does not move the package.
    FakePackage& fake = *package;
    state.package = std::move(package);
    return fake;
  }

  // The first count in reserved is for Mellanox NICs and the second for the others, so {0, 2}
  // means two NICs of other vendors. By default both are zero.
  void run(ReservedNics reserved = {}) { run_ptp_section(state, reserved, config_dict, zelvo_config, host); }

  // Runs to the end that the section forces and gives its status.
  int run_to_fatal_end(ReservedNics reserved = {}) {
    try {
      run(reserved);
    } catch (const FatalExit& fatal) {
      return fatal.status;
    }
    // Reached only when the section returned normally; exceptions other than FatalExit pass
    // through to the test.
    return -1;
  }

  // Keys come in the section's own iteration order, so comparing them checks their order as well
  // as their presence.
  std::vector<std::string> keys() const {
    std::vector<std::string> names;
    for (const auto& [key, value] : zelvo_config) names.push_back(key);
    return names;
  }
  // The key must have been stored, since the result of find is dereferenced directly.
  const Value& at(const std::string& key) const { return *zelvo_config.find(key); }

  // Declaration order matters here: the console needs the source and the stream, and the state
  // needs the console. Destruction runs the other way, so the state and its package go before the
  // console they refer to.
  console::StringSource source;
  std::ostringstream out;
  console::Console console;
  run::RunState state;
  PtpHost host;
  config::ConfigDict config_dict;
  config::Section zelvo_config;

  std::vector<std::string> os_interfaces{"lo", "eth0", "veth9"};
  // Names for which the hardware probe answers yes; any other name gives software timestamps if it
  // is probed.
  std::set<std::string> hardware{"eth0"};
  std::map<std::string, std::string> pci_interfaces;
  std::vector<int> requested_virtual;
  std::vector<std::string> probed;
  std::vector<std::string> looked_up;
};

// The opening ends just after the yes or no question. An empty answer counts as yes, which is why
// many inputs below start with a line break.
constexpr const char* kOpening =
    "\nPTP configuration\n-----------------\n"
    "Do you want to use PTP with NORQ ? [Y/n] \n";
constexpr const char* kDomainPrompt = "Please enter the PTP domain of your PTP grand master (0-127) ? ";
constexpr const char* kSelectionTitle = "\nPTP NIC selection\n-----------------\n";

// Takes the last valid index, not the length: two interfaces give nic_prompt(1).
std::string nic_prompt(int high) {
  return "Please enter NIC ID (from 0 to " + std::to_string(high) + ") of device you are receiving PTP on : ";
}

TEST(PtpSection, NoStoresOnlyUsePtp) {
  PtpRun r("no\n");
  // A key stored earlier must survive the section and keep its place in front of use_ptp.
  r.zelvo_config.set("dpdk_mode", Value::from_bool(false));
  r.run();
  EXPECT_EQ(r.out.str(), kOpening);
  EXPECT_EQ(r.keys(), (std::vector<std::string>{"dpdk_mode", "use_ptp"}));
  EXPECT_EQ(r.at("use_ptp"), Value::from_bool(false));
  EXPECT_TRUE(r.requested_virtual.empty());
}

TEST(PtpSection, DomainRefusalsThenLinuxSocketModeWithoutVirtualNames) {
  // The empty first line accepts PTP. Then 128, -1, abc, 5 with a leading space, and an empty line
  // are refused, 007 is stored as 7, and 1 picks eth0.
  PtpRun r("\n128\n-1\nabc\n 5\n\n007\n1\n");
  r.run({0, 2});  // counts left from another mode give no virtual interface in Socket mode
  const std::string refusal = "ERROR : PTP domain must be in range of 0 to 127 included\n";
  std::string expected = kOpening;
  for (int i = 0; i < 5; ++i) expected += kDomainPrompt + refusal;
  expected += std::string(kDomainPrompt) + kSelectionTitle +
              "Index Available Networks  \n"
              "=========================\n"
              "0     lo                  \n"
              "1     eth0                \n" +
              nic_prompt(1);
  EXPECT_EQ(r.out.str(), expected);
  EXPECT_EQ(r.requested_virtual, std::vector<int>{0});
  // Only the chosen interface is probed, not each one in the list.
  EXPECT_EQ(r.probed, std::vector<std::string>{"eth0"});
  EXPECT_EQ(r.keys(), (std::vector<std::string>{"ptp_domain", "ptp_nic", "timestamp_mode", "use_ptp"}));
  EXPECT_EQ(r.at("ptp_domain"), Value::from_int(7));
  EXPECT_EQ(r.at("ptp_nic"), Value::from_text("eth0"));
  EXPECT_EQ(r.at("timestamp_mode"), Value::from_text("hardware"));
  EXPECT_EQ(r.at("use_ptp"), Value::from_bool(true));
}

TEST(PtpSection, InterfaceWithoutHardwareTimestampingGetsSoftware) {
  // Domain 0 is the lower bound and is accepted; NIC 0 is lo, which is not in the hardware set.
  PtpRun r("y\n0\n0\n");
  r.run();
  EXPECT_EQ(r.probed, std::vector<std::string>{"lo"});
  EXPECT_EQ(r.at("ptp_domain"), Value::from_int(0));
  EXPECT_EQ(r.at("timestamp_mode"), Value::from_text("software"));
}

TEST(PtpSection, LinuxDpdkOffersOneVirtualInterfacePerOtherNicAndTheyGetSoftware) {
  // Domain 127 is the upper bound. The two other NICs extend the list to lo, eth0, veth0, veth1,
  // so answer 3 is veth1.
  PtpRun r("\n127\n3\n");
  r.state.dpdk_mode = true;
  r.hardware.insert("veth1");  // never asked: a virtual interface is not probed
  r.run({0, 2});
  EXPECT_EQ(r.requested_virtual, std::vector<int>{2});
  EXPECT_NE(r.out.str().find("2     veth0               \n3     veth1               \n" + nic_prompt(3)),
            std::string::npos);
  EXPECT_TRUE(r.probed.empty());
  EXPECT_EQ(r.at("ptp_nic"), Value::from_text("veth1"));
  EXPECT_EQ(r.at("timestamp_mode"), Value::from_text("software"));
}

TEST(PtpSection, ANameHoldingVethAnywhereGetsSoftwareWithoutProbing) {
  PtpRun r("\n1\n1\n");
  r.os_interfaces = {"lo", "br-veth0"};
  // The probe would say hardware for this name, so the software result can only come from the test
  // on the name.
  r.hardware = {"br-veth0"};
  r.run();
  EXPECT_TRUE(r.probed.empty());
  EXPECT_EQ(r.at("ptp_nic"), Value::from_text("br-veth0"));
  EXPECT_EQ(r.at("timestamp_mode"), Value::from_text("software"));
}

TEST(PtpSection, WindowsDpdkCountsTheReservedNicsOfTheSettings) {
  // Two names in the settings add veth0 and veth1 after the two adapters, so answer 2 is veth0.
  PtpRun r("\n5\n2\n", true);
  r.state.dpdk_mode = true;
  r.os_interfaces = {"Loopback Pseudo-Interface 1", "Ethernet"};
  r.config_dict[config::kQxdpdkSection].set("reserved_nics", Value::from_text("a,b"));
  r.run({3, 0});  // Mellanox counts are a Linux matter
  EXPECT_EQ(r.state.package, nullptr);
  EXPECT_EQ(r.requested_virtual, std::vector<int>{2});
  EXPECT_TRUE(r.probed.empty());
  EXPECT_EQ(r.at("ptp_nic"), Value::from_text("veth0"));
  EXPECT_EQ(r.at("timestamp_mode"), Value::from_text("software"));
}

// The count is the number of commas plus one: "a,b," has two commas and gives 3, the empty last
// piece included. A missing section, a missing key and a none value give 0.
TEST(PtpSection, WindowsVirtualInterfaceCountByTheSettingsTextForm) {
  const struct {
    std::optional<Value> reserved_nics;  // no value: the key is absent
    bool has_section;
    int expected;
  } cases[] = {
      {std::nullopt, false, 0},
      {std::nullopt, true, 0},
      {Value::none(), true, 0},
      {Value::from_text(""), true, 0},
      {Value::from_text("PCI\\VEN_8086"), true, 1},
      {Value::from_text("a,b,"), true, 3},
      {Value::tuple({Value::from_int(1), Value::from_int(2)}), true, 2},  // "1,2" read as a literal
  };
  for (const auto& c : cases) {
    PtpRun r("\n5\n0\n", true);
    r.state.dpdk_mode = true;
    if (c.has_section) {
      auto& section = r.config_dict[config::kQxdpdkSection];
      // Keeps the section non-empty, so the second case tests a missing reserved_nics key and not
      // an empty section.
      section.set("other_key", Value::from_int(1));
      if (c.reserved_nics) section.set("reserved_nics", *c.reserved_nics);
    }
    r.run();
    EXPECT_EQ(r.requested_virtual, std::vector<int>{c.expected});
  }
}

TEST(PtpSection, WindowsPhysicalAdapterAsksTheWindowsProbe) {
  PtpRun r("\n5\n1\n", true);
  r.os_interfaces = {"Loopback Pseudo-Interface 1", "Ethernet 2"};
  r.hardware.clear();  // the Windows probe never finds hardware timestamping
  r.run();
  // With DPDK mode off and no package settings, no virtual interface is requested on Windows
  // either.
  EXPECT_EQ(r.requested_virtual, std::vector<int>{0});
  EXPECT_EQ(r.probed, std::vector<std::string>{"Ethernet 2"});
  EXPECT_EQ(r.at("timestamp_mode"), Value::from_text("software"));
}

// Mellanox NICs sit at positions 1 and 2, with the vendor name in different letter case, so a
// filter that compared case or kept the original numbering would show up in the tests.
std::vector<NicRecord> host_nics() {
  return {nic("0000:3b:00.0", "Intel Corporation"), nic("0000:5e:00.0", "Mellanox Technologies"),
          nic("0000:5e:00.1", "MELLANOX TECHNOLOGIES"), nic("0000:af:00.0", "Broadcom Inc.")};
}

TEST(PtpSection, MellanoxCaseOffersEveryMellanoxNicOfThePackage) {
  // Answer 2 is refused because only two of the four records are offered. Answer 1 counts within
  // the filtered list and so means 0000:5e:00.1, although position 1 of the full list is
  // 0000:5e:00.0.
  PtpRun r("\n127\n2\n1\n");
  r.state.dpdk_mode = true;
  FakePackage& package = r.install_package(host_nics());
  r.pci_interfaces["0000:5e:00.1"] = "ens2f1np1";
  // One Mellanox NIC is enough to choose this case, even with another vendor's NIC reserved. Both
  // Mellanox records are still offered, not just as many as were reserved.
  r.run({1, 1});
  EXPECT_EQ(r.out.str(), std::string(kOpening) + kDomainPrompt + kSelectionTitle +
                             "NIC where you receive PTP. This is mandatory for narrow linear traffic shaping "
                             "profile with mellanox NICs.\n"
                             "[0] 0000:5e:00.0\n[1] 0000:5e:00.1\n" +
                             nic_prompt(1) + "ERROR : Index too high \"2\": you must choose one valid NIC Id\n\n" +
                             nic_prompt(1));
  EXPECT_EQ(package.nic_list_calls, 1);
  EXPECT_TRUE(r.requested_virtual.empty());
  EXPECT_TRUE(r.probed.empty());
  EXPECT_EQ(r.looked_up, std::vector<std::string>{"0000:5e:00.1"});
  EXPECT_EQ(r.keys(), (std::vector<std::string>{"ptp_domain", "main_nic", "ptp_nic", "timestamp_mode", "use_ptp"}));
  // The same choice is stored twice: main_nic keeps the PCI address, ptp_nic the kernel interface
  // name looked up from it. Timestamping is set to hardware without a probe.
  EXPECT_EQ(r.at("main_nic"), Value::from_text("0000:5e:00.1"));
  EXPECT_EQ(r.at("ptp_nic"), Value::from_text("ens2f1np1"));
  EXPECT_EQ(r.at("timestamp_mode"), Value::from_text("hardware"));
}

TEST(PtpSection, MellanoxNicWithoutKernelInterfaceLeavesPtpNicWithoutValue) {
  PtpRun r("\n127\n0\n");
  r.state.dpdk_mode = true;
  // No PCI address is mapped to an interface here, so the lookup gives nothing; the key must still
  // be stored, with a none value.
  r.install_package(host_nics());
  r.run({2, 0});
  EXPECT_EQ(r.at("main_nic"), Value::from_text("0000:5e:00.0"));
  EXPECT_TRUE(r.zelvo_config.contains("ptp_nic"));
  EXPECT_EQ(r.at("ptp_nic"), Value::none());
  EXPECT_EQ(r.at("timestamp_mode"), Value::from_text("hardware"));
}

TEST(PtpSection, MellanoxOutsideDpdkModeIsTheOrdinaryList) {
  // DPDK mode is left off, so the Mellanox count and the installed package change nothing: the
  // second 1 picks from the operating system's list.
  PtpRun r("\n1\n1\n");
  r.install_package(host_nics());
  r.run({1, 0});
  EXPECT_FALSE(r.zelvo_config.contains("main_nic"));
  EXPECT_EQ(r.requested_virtual, std::vector<int>{0});
}

TEST(PtpSection, NothingToOfferEndsTheRunWithOneErrorLine) {
  PtpRun empty("\n1\n");
  // Both names are dropped as virtual, and outside DPDK mode none is added back, which leaves the
  // list empty.
  empty.os_interfaces = {"veth0", "veth1"};
  EXPECT_EQ(empty.run_to_fatal_end(), kExitFailure);
  EXPECT_EQ(empty.out.str(), std::string(kOpening) + kDomainPrompt + kSelectionTitle +
                                 "ERROR : No network interface found to receive PTP on\n");

  PtpRun failing("\n1\n");
  // Replaces the recording hook with one that fails; the message of the error ends the line, its
  // number is not shown.
  failing.host.get_nics_list = [](int) { return zelvo::Result<std::vector<std::string>>(zelvo::Error{"Bad address", 14}); };
  EXPECT_EQ(failing.run_to_fatal_end(), kExitFailure);
  EXPECT_EQ(failing.out.str(), std::string(kOpening) + kDomainPrompt + kSelectionTitle +
                                   "ERROR : Could not list the network interfaces - Bad address\n");
}

TEST(PtpSection, MellanoxCaseEndsTheRunWhenThePackageFailsOrHasNoMellanoxNic) {
  const std::string mellanox_line =
      "NIC where you receive PTP. This is mandatory for narrow linear traffic shaping profile with mellanox NICs.\n";
  const std::string before = std::string(kOpening) + kDomainPrompt + kSelectionTitle + mellanox_line;

  PtpRun no_list("\n1\n");
  no_list.state.dpdk_mode = true;
  // The package call fails and has already written its error, so the run ends without a further
  // message.
  no_list.install_package(std::nullopt);
  EXPECT_EQ(no_list.run_to_fatal_end({1, 0}), kExitFailure);
  EXPECT_EQ(no_list.out.str(), before + "ERROR : get_nic_list failed\n");

  PtpRun no_display("\n1\n");
  no_display.state.dpdk_mode = true;
  no_display.install_package(host_nics()).display_works = false;
  EXPECT_EQ(no_display.run_to_fatal_end({1, 0}), kExitFailure);
  EXPECT_EQ(no_display.out.str(), before + "[0] 0000:5e:00.0\n[1] 0000:5e:00.1\nERROR : disp_nic_list failed\n");

  PtpRun no_mellanox("\n1\n");
  no_mellanox.state.dpdk_mode = true;
  // The reserved counts promise a Mellanox NIC but the package lists none. The filtered list is
  // checked before the display, so no row is written.
  no_mellanox.install_package(std::vector<NicRecord>{nic("0000:3b:00.0", "Intel Corporation")});
  EXPECT_EQ(no_mellanox.run_to_fatal_end({1, 0}), kExitFailure);
  EXPECT_EQ(no_mellanox.out.str(), before + "ERROR : No Mellanox NIC found to receive PTP on\n");

  // No package is installed, so the state holds a null pointer; the section reports this after the
  // introductory line and does not call through it.
  PtpRun no_package("\n1\n");
  no_package.state.dpdk_mode = true;
  EXPECT_EQ(no_package.run_to_fatal_end({1, 0}), kExitFailure);
  EXPECT_EQ(no_package.out.str(), before + "ERROR : The QXDPDK package is not loaded\n");
}

}  // namespace
}  // namespace zelvo::wizard
