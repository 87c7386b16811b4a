/*
 * Runs the whole wizard over a faked host and checks which core questions appear, which answers
 * they refuse, and what ends up in the configuration. Each test sets the fixture's fields, then
 * calls run, which installs the hooks and passes the typed answers through the console. The NICs
 * reserved by the fake package decide the core questions on Linux, while Windows gets its own set
 * and a generated settings section. Results are read back from the returned dictionary and from
 * the recorded text, so the number and order of typed lines must match the questions asked.
 */
#include "wizard/wizard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/value.h"
#include "config/zelvo_keys.h"
#include "console/exit_status.h"
#include "kernelbypass/package.h"

namespace zelvo::wizard {
namespace {

using config::Value;
using kernelbypass::NicRecord;

// The package as the wizard sees it: it reserves what the test says.
class ReservingPackage final : public kernelbypass::Package {
 public:
  explicit ReservingPackage(std::vector<NicRecord> reserved) : reserved_(std::move(reserved)) {}
  // The vendors in this list drive the test table: they decide which core rows are asked and
  // whether core 0 is refused.
  std::optional<std::vector<NicRecord>> reserve_nic() override { return reserved_; }
  std::optional<std::vector<NicRecord>> get_nic_list() override { return reserved_; }
  bool disp_nic_list(const std::vector<NicRecord>&) override { return true; }
  std::optional<std::size_t> get_numa_entries() override { return 1; }
  bool save_config(const kernelbypass::SaveConfigRequest&, const std::string&) override { return true; }

 private:
  std::vector<NicRecord> reserved_;
};

NicRecord mellanox(std::string slot) { return {std::move(slot), "Mellanox Technologies", {}}; }
NicRecord intel(std::string slot) { return {std::move(slot), "Intel Corporation", {}}; }

// One socket of four two-thread cores: logical CPUs 0 to 7.
host::CpuTopology four_by_two() {
  host::CpuTopology topology;
  topology.sockets = {"0"};
  for (int core = 0; core < 4; ++core) {
    topology.cores.push_back(core);
    // Siblings are four apart: core 0 holds CPUs 0 and 4, core 3 holds 3 and 7. This is why the
    // prompts end at 7.
    topology.core_map[{"0", core}] = {core, core + 4};
  }
  return topology;
}

struct WizardRun {
  explicit WizardRun(std::string answers) : input(std::move(answers)) {}

  // The order of these members matters: the console is built from the input and the stream, and
  // the state from the console.
  console::StringSource input;
  std::ostringstream out;
  console::Console console{input, out, false};
  run::RunState state{console};
  WizardHost host;
  bool installed = true;
  bool check_passes = true;
  std::vector<NicRecord> reserved;
  int settings_generated = 0;

  // Fields such as installed, check_passes and reserved must be set before this call, because the
  // hooks read them while the wizard runs.
  config::ConfigDict run(bool windows) {
    host.windows = windows;
    host.is_qxdpdk_installed = [this] { return installed; };
    host.check_qxdpdk = [this](run::RunState& s) {
      // The package is put into the state only when the check passes, as the later reservation of
      // NICs needs it there.
      if (check_passes) s.package = std::make_unique<ReservingPackage>(reserved);
      return check_passes;
    };
    host.get_cpu_topology = [](run::RunState&) { return std::optional(four_by_two()); };
    host.generate_qxdpdk_settings = [this](run::RunState&) {
      ++settings_generated;
      config::Section settings;
      // Two names separated by a comma, so the PTP section later asks for two virtual interfaces
      // on Windows.
      settings.set("reserved_nics", Value::from_text("nic_a,nic_b"));
      return settings;
    };
    // The PTP questions have their own host record, so the platform must be set in both.
    host.ptp.windows = windows;
    host.ptp.get_nics_list = [](int nb_v_nics) {
      std::vector<std::string> names{"lo", "eth0"};
      for (int i = 0; i < nb_v_nics; ++i) names.push_back("veth" + std::to_string(i));
      return zelvo::Result<std::vector<std::string>>(names);
    };
    // No interface has hardware timestamping here, so a run that accepts PTP stores software.
    host.ptp.is_hardware_ptp_available = [](console::Console&, const std::string&) { return false; };
    return wizard_config(state, host);
  }

  // The titles of the core parameter rows, in the order asked, each with its description.
  std::vector<std::string> rows() const {
    // A title is recognised by its underline: a non-empty line followed by exactly as many dashes.
    // The description is the line after the underline. Titles starting with "PTP " are underlined
    // in the same way and must be left out.
    std::vector<std::string> lines;
    std::istringstream text(out.str());
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    std::vector<std::string> found;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
      const bool underlined = !lines[i].empty() && lines[i + 1] == std::string(lines[i].size(), '-');
      if (underlined && lines[i].rfind("PTP ", 0) != 0) found.push_back(lines[i] + " | " + lines[i + 2]);
    }
    return found;
  }

  int refusals_of_core_0() const {
    int count = 0;
    const std::string needle = "you cannot select logical core ID 0";
    // Each search starts one character after the last match, so every refusal is counted once;
    // npos ends the loop.
    for (std::size_t at = out.str().find(needle); at != std::string::npos; at = out.str().find(needle, at + 1)) ++count;
    return count;
  }
};

const std::string kRowA = "Virtual Interface Polling Core | CPU core that will be reserved and used by NORQ to communicate "
                          "with the Virtual Interface.";
const std::string kRowB = "Main DPDK Core | CPU core that will be reserved for the DPDK master core. This core is "
                          "mandatory for narrow linear traffic shaping profile.";
const std::string kRowC = "Conductor Cores | CPU Core(s) that will be able to run Conductors (see documentation about "
                          "Conductor).";
const std::string kRowD = "Forbidden Cores | CPU core(s) that will be ignored by NORQ. This is optional.";
// Added to a row's description when core 0 is not allowed there; the Windows and other-vendor
// cases expect it on the polling core row.
const std::string kNotCore0 = " This core cannot be core 0.";

// Puts key and value into one string, such as "forbidden_cores=[0, 5]", so a single comparison
// covers names, values and order.
std::vector<std::string> keys_of(const config::Section& section) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : section) keys.push_back(key + "=" + config::text_form(value));
  return keys;
}

// Whether every key the wizard set is a key of the table, in the order of a
// saved file.
testing::AssertionResult in_saved_order(const config::Section& section) {
  // Starts below zero so that a first key with place 0 passes. Places must then rise strictly,
  // which also rejects two keys that share one; gaps are fine, as optional keys may be absent.
  int last = -1;
  for (const auto& entry : section) {
    const std::string& key = entry.first;
    const auto row = std::find_if(config::kZelvoKeys.begin(), config::kZelvoKeys.end(),
                                  [&](const config::ZelvoKey& k) { return k.name == key; });
    if (row == config::kZelvoKeys.end()) return testing::AssertionFailure() << key << " is not in the key table";
    if (row->saved_place <= last) return testing::AssertionFailure() << key << " comes before its saved place";
    last = row->saved_place;
  }
  return testing::AssertionSuccess();
}

TEST(WizardFlow, WithoutThePackageOnlyTheForbiddenCoresAreAsked) {
  // No answer is given for DPDK because that question is skipped: the first line goes to the
  // forbidden cores and the second declines PTP.
  WizardRun r("0,5\nn\n");
  r.installed = false;
  const auto dict = r.run(false);
  EXPECT_EQ(r.rows(), std::vector<std::string>{kRowD});
  EXPECT_NE(r.out.str().find("\nQXDPDK is not installed on your system. Configuration will continue for socket mode "
                             "only.\n"),
            std::string::npos);
  EXPECT_EQ(r.out.str().find("Do you want to use DPDK"), std::string::npos);
  EXPECT_EQ(keys_of(*dict.find("zelvo_config")),
            (std::vector<std::string>{"dpdk_mode=False", "forbidden_cores=[0, 5]", "use_ptp=False"}));
  EXPECT_FALSE(r.state.dpdk_mode);
}

TEST(WizardFlow, SocketModeOffersCoresFromOneButAcceptsZeroAsForbidden) {
  // The prompt offers 1 to 7, yet the typed 0 must be stored: the offered range is narrower than
  // what this row accepts.
  WizardRun r("n\n0\nn\n");
  const auto dict = r.run(false);
  EXPECT_NE(r.out.str().find("Do you want to use DPDK with NORQ ? [y/N] \n"), std::string::npos);
  EXPECT_NE(r.out.str().find("Please enter logical cores ID(s) (from 1 to 7)\n"), std::string::npos);
  EXPECT_EQ(keys_of(*dict.find("zelvo_config")),
            (std::vector<std::string>{"dpdk_mode=False", "forbidden_cores=[0]", "use_ptp=False"}));
}

// One line of the table: the NICs reserved, the answers typed, and the rows, core 0 refusals and
// stored keys expected from them.
struct RowCase {
  const char* name;
  std::vector<NicRecord> reserved;
  std::string answers;
  std::vector<std::string> rows;
  int core_0_refusals;
  std::vector<std::string> keys;
};

class LinuxDpdkRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(LinuxDpdkRows, RowsAndCore0FollowTheReservedNics) {
  const RowCase& c = GetParam();
  WizardRun r(c.answers);
  r.reserved = c.reserved;
  const auto dict = r.run(false);
  EXPECT_EQ(r.rows(), c.rows);
  EXPECT_EQ(r.refusals_of_core_0(), c.core_0_refusals);
  EXPECT_EQ(keys_of(*dict.find("zelvo_config")), c.keys);
  EXPECT_TRUE(in_saved_order(*dict.find("zelvo_config")));
  EXPECT_TRUE(r.state.dpdk_mode);
  // On Linux only zelvo_config is returned; the generated package settings belong to the Windows
  // run.
  EXPECT_EQ(dict.size(), 1U);
}

// Answers start with y for DPDK and end with n for PTP; an empty line skips the optional forbidden
// cores. In OnlyOther, 0 is refused for the polling core and "0,2" for the conductors, which makes
// two refusals. In NoneReserved, 0 is refused for the conductors but accepted as forbidden. With a
// Mellanox NIC reserved, 0 is accepted for the first core asked: the main core in OnlyMellanox,
// the polling core in OneOfEach.
INSTANTIATE_TEST_SUITE_P(
    Table, LinuxDpdkRows,
    ::testing::Values(
        RowCase{"OnlyMellanox", {mellanox("0000:3b:00.0")}, "y\n0\n1\n\nn\n", {kRowB, kRowC, kRowD}, 0,
                {"dpdk_mode=True", "nics=['0000:3b:00.0']", "main_core=[0]", "conductor_cores=[1]", "use_ptp=False"}},
        RowCase{"OnlyOther",
                {intel("0000:af:00.0")},
                "y\n0\n1\n0,2\n2,3\n\nn\n",
                {kRowA + kNotCore0, kRowC, kRowD},
                2,
                {"dpdk_mode=True", "nics=['0000:af:00.0']", "virtual_interface_polling_core=[1]",
                 "conductor_cores=[2, 3]", "use_ptp=False"}},
        RowCase{"NoneReserved", {}, "y\n0\n2\n0\nn\n", {kRowC, kRowD}, 1,
                {"dpdk_mode=True", "nics=[]", "conductor_cores=[2]", "forbidden_cores=[0]", "use_ptp=False"}},
        RowCase{"OneOfEach",
                {mellanox("0000:3b:00.0"), intel("0000:af:00.0")},
                "y\n0\n1\n2\n3\nn\n",
                {kRowA, kRowB, kRowC, kRowD},
                0,
                {"dpdk_mode=True", "nics=['0000:3b:00.0', '0000:af:00.0']", "virtual_interface_polling_core=[0]",
                 "main_core=[1]", "conductor_cores=[2]", "forbidden_cores=[3]", "use_ptp=False"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(WizardFlow, WindowsDpdkAsksRowsACAndDThenPlacesTheSettingsFirst) {
  // In order: DPDK yes, polling core 1, conductor core 2, no forbidden cores, PTP yes, domain 5,
  // NIC 3. The list is lo, eth0, veth0, veth1, so 3 is veth1.
  WizardRun r("y\n1\n2\n\ny\n5\n3\n");
  const auto dict = r.run(true);
  EXPECT_EQ(r.rows(), (std::vector<std::string>{kRowA + kNotCore0, kRowC, kRowD}));
  EXPECT_EQ(r.settings_generated, 1);
  ASSERT_EQ(dict.size(), 2U);
  // The package settings must come before zelvo_config in the dictionary, so the order is checked
  // and not just the presence of both.
  EXPECT_EQ(dict.begin()->first, "qxdpdk_config");
  EXPECT_EQ(std::next(dict.begin())->first, "zelvo_config");
  EXPECT_TRUE(in_saved_order(*dict.find("zelvo_config")));
  // The two reserved NICs become veth0 and veth1, which are timed in software.
  EXPECT_EQ(keys_of(*dict.find("zelvo_config")),
            (std::vector<std::string>{"dpdk_mode=True", "virtual_interface_polling_core=[1]", "conductor_cores=[2]",
                                      "ptp_domain=5", "ptp_nic=veth1", "timestamp_mode=software", "use_ptp=True"}));
}

TEST(WizardFlow, AFailedPackageCheckEndsTheRun) {
  WizardRun r("y\n");
  // The package counts as installed, so DPDK is still offered and accepted; only the check that
  // follows fails.
  r.check_passes = false;
  try {
    r.run(false);
    FAIL() << "the wizard went on";
  } catch (const FatalExit& fatal) {
    EXPECT_EQ(fatal.status, kExitFailure);
  }
  // The run must end before the parameter questions begin, so their title may not appear in the
  // output.
  EXPECT_EQ(r.out.str().find("ZELVO parameters configuration"), std::string::npos);
}

}  // namespace
}  // namespace zelvo::wizard
