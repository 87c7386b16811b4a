/*
 * Drives hand_over_settings from configuration to external commands, with a FakePackage as the
 * package and stub programs as the commands. The hand-over has two parts, applying the settings
 * and synchronising the Mellanox NICs, and a failure in either makes the result false. The tests
 * read the outcome from the fake's recorded calls, the stubs' log and the console text. The
 * settings file outlives the call, so tests that reach save_config delete it themselves.
 */
#include "kernelbypass/handover.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "fake_package.h"
#include "host/stub_programs.h"

namespace zelvo::kernelbypass {
namespace {

using config::Value;
using host::testing_support::CapturedStdout;
using host::testing_support::StubPrograms;
using testing_support::FakePackage;
using testing_support::nic;

const std::string kReboot = "\x1b[33mYou need to reboot the system to apply the new configuration\x1b[0m\n";
const std::filesystem::path kServiceFolder = "/srv/norq";

// The defaults allow every step to run: three of the four NICs are selected and two of those are
// Mellanox. One vendor name is in capitals, so the vendor match has to ignore case, and the
// selection is in another order than the package's list.
struct StepsFixture : ::testing::Test {
  StepsFixture() {
    auto fake = std::make_unique<FakePackage>();
    package = fake.get();
    package->nic_list = std::vector<NicRecord>{
        nic("0000:01:00.0", "Intel Corporation"), nic("0000:3b:00.0", "Mellanox Technologies"),
        nic("0000:3b:00.1", "MELLANOX TECHNOLOGIES"), nic("0000:5e:00.0", "Broadcom Inc.")};
    package->numa_entries = 2;
    // Ownership moves to loaded, while package keeps pointing at the same object for setting
    // answers and reading calls. It dangles once loaded is reset.
    loaded = std::move(fake);
    zelvo_config.set("dpdk_mode", Value::from_bool(true));
    zelvo_config.set("nics", Value::text_list({"0000:3b:00.1", "0000:01:00.0", "0000:3b:00.0"}));
    zelvo_config.set("main_core", Value::int_list({1}));
    zelvo_config.set("conductor_cores", Value::int_list({2, 3}));
    zelvo_config.set("ptp_domain", Value::from_int(24));
    zelvo_config.set("main_nic", Value::from_text("0000:3b:00.1"));
    zelvo_config.set("use_ptp", Value::from_bool(true));
  }

  // Builds the dictionary afresh from zelvo_config, so a test may edit the section between runs.
  // The record is taken from the dictionary's own copy of the section.
  bool run() {
    config::ConfigDict dict;
    dict.set(config::kZelvoSection, zelvo_config);
    // Catches what reaches the process's standard output, as opposed to the text written to the
    // console object.
    CapturedStdout captured;
    const bool result =
        hand_over_settings(console, loaded.get(), config::ZelvoRecord(*dict.find(config::kZelvoSection)), dict,
                           kServiceFolder);
    child_stdout = captured.text();
    return result;
  }

  console::StringSource no_input{""};
  std::ostringstream out;
  // Colour is on here; tests that compare plain text switch it off before run().
  console::Console console{no_input, out, true};
  std::unique_ptr<Package> loaded;
  FakePackage* package = nullptr;
  config::Section zelvo_config;
  // A program that a test does not add here cannot be found by the hand-over, which is how a
  // missing tool is produced.
  StubPrograms stubs;
  std::string child_stdout;
};

TEST_F(StepsFixture, SavesAppliesAndSynchronisesTwoMellanoxNics) {
  stubs.add("qxconfig_apply.py", 0);
  stubs.add("python3", 0);
  EXPECT_TRUE(run());

  EXPECT_EQ(package->calls, (std::vector<std::string>{"get_nic_list", "get_numa_entries", "save_config"}));
  ASSERT_EQ(package->saved.size(), 1U);
  const SaveConfigRequest& request = package->saved[0];
  // 0000:5e:00.0 was not selected and appears in neither list. The Mellanox addresses follow the
  // package's order, .0 before .1, although the configuration names .1 first.
  EXPECT_EQ(request.other_addresses, (std::vector<std::string>{"0000:01:00.0"}));
  EXPECT_EQ(request.mellanox_addresses, (std::vector<std::string>{"0000:3b:00.0", "0000:3b:00.1"}));
  EXPECT_EQ(request.numa_nodes, 2U);
  // Conductor cores come first and the main core last: {2, 3} and {1} give 2, 3, 1.
  EXPECT_EQ(request.isolated_cores, (std::vector<Value>{Value::from_int(2), Value::from_int(3), Value::from_int(1)}));

  const std::string settings_file = package->saved_file_names[0];
  struct stat info {};
  ASSERT_EQ(::stat(settings_file.c_str(), &info), 0);
  // The mask drops the file type and leaves the permission bits: read and write for the owner,
  // nothing for anyone else.
  EXPECT_EQ(info.st_mode & 0777U, 0600U);
  std::filesystem::remove(settings_file);

  // The sync arguments are the PTP domain, then the main NIC, then the remaining Mellanox NIC. The
  // Intel address is left out.
  EXPECT_EQ(stubs.log(), "qxconfig_apply.py -s " + settings_file +
                             "\npython3 /srv/norq/config_nic_sync.py 24 0000:3b:00.1 0000:3b:00.0\n");
  EXPECT_EQ(out.str(), kReboot);
  EXPECT_EQ(child_stdout, "");
}

TEST_F(StepsFixture, FailedApplyIsReportedAndTheRebootNoticeAndSyncStillCome) {
  stubs.add("qxconfig_apply.py", 3);
  stubs.add("python3", 0);
  EXPECT_FALSE(run());
  std::filesystem::remove(package->saved_file_names.at(0));
  EXPECT_EQ(out.str(),
            "\x1b[31mERROR : Failed to apply the QXDPDK configuration - "
            "qxconfig_apply.py exited with status 3\x1b[0m\n" +
                kReboot);
  // The leading line break shows that python3 was logged after another program, so the sync ran
  // after the failed apply.
  EXPECT_NE(stubs.log().find("\npython3 "), std::string::npos);
}

TEST_F(StepsFixture, MissingSettingsToolIsAFailedApply) {
  // qxconfig_apply.py is deliberately not added, so starting it fails instead of returning a
  // status.
  stubs.add("python3", 0);
  console.colour = false;
  EXPECT_FALSE(run());
  std::filesystem::remove(package->saved_file_names.at(0));
  EXPECT_EQ(out.str(),
            "ERROR : Failed to apply the QXDPDK configuration - qxconfig_apply.py: command not found\n"
            "You need to reboot the system to apply the new configuration\n");
}

TEST_F(StepsFixture, FailedSaveConfigStopsBeforeTheSettingsToolAndNoRebootIsAnnounced) {
  // The stub is present although it must not run: its absence from the log then proves that the
  // step was skipped, not that the program was missing.
  stubs.add("qxconfig_apply.py", 0);
  stubs.add("python3", 0);
  package->save_result = false;
  console.colour = false;
  EXPECT_FALSE(run());
  std::filesystem::remove(package->saved_file_names.at(0));
  EXPECT_EQ(out.str(), "ERROR : Failed to apply the QXDPDK configuration - the package's save_config call failed\n");
  // The NIC synchronisation does not depend on the package's settings.
  EXPECT_EQ(stubs.log(), "python3 /srv/norq/config_nic_sync.py 24 0000:3b:00.1 0000:3b:00.0\n");
}

TEST_F(StepsFixture, FailedSyncIsReported) {
  stubs.add("qxconfig_apply.py", 0);
  stubs.add("python3", 1);
  console.colour = false;
  EXPECT_FALSE(run());
  std::filesystem::remove(package->saved_file_names.at(0));
  // The order matters: the settings were applied, so the reboot notice is printed before the sync
  // is tried and fails.
  EXPECT_EQ(out.str(),
            "You need to reboot the system to apply the new configuration\n"
            "ERROR : Failed to configure mellanox NIC sync - python3 exited with status 1\n");
  EXPECT_EQ(child_stdout, "");
}

TEST_F(StepsFixture, SyncRunsOnlyWithPtpTwoMellanoxNicsADomainAndAMainNic) {
  stubs.add("qxconfig_apply.py", 0);
  stubs.add("python3", 0);
  // Each entry breaks one condition and leaves the rest intact. The nics entry, for example, keeps
  // one Mellanox and one Intel address, so no second clock is left to synchronise.
  const std::vector<std::pair<std::string, Value>> spoilers = {
      {"use_ptp", Value::from_bool(false)},
      {"nics", Value::text_list({"0000:3b:00.0", "0000:01:00.0"})},
      {"ptp_domain", Value::none()},
      {"main_nic", Value::none()},
  };
  for (const auto& [key, value] : spoilers) {
    // A copy, because the next line replaces the value that find() points to.
    const Value original = *zelvo_config.find(key);
    zelvo_config.set(key, value);
    EXPECT_TRUE(run()) << key;
    zelvo_config.set(key, original);
  }
  EXPECT_EQ(stubs.log().find("python3"), std::string::npos);
  // With every value restored the sync does run, which shows that its absence above came from the
  // spoilers and not from the setup.
  EXPECT_TRUE(run());
  // Five runs saved five files: four with a spoiler and this last one.
  for (const std::string& file : package->saved_file_names) std::filesystem::remove(file);
  EXPECT_NE(stubs.log().find("python3"), std::string::npos);
}

TEST_F(StepsFixture, NicsAsOneTextSelectsEveryAddressWithinIt) {
  stubs.add("qxconfig_apply.py", 0);
  stubs.add("python3", 0);
  // The package's addresses are looked for inside this text: 0000:5e:00.0 and 0000:3b:00.0 occur
  // in it, the other two do not.
  zelvo_config.set("nics", Value::from_text("0000:5e:00.0,0000:3b:00.0"));
  EXPECT_TRUE(run());
  std::filesystem::remove(package->saved_file_names.at(0));
  EXPECT_EQ(package->saved.at(0).other_addresses, (std::vector<std::string>{"0000:5e:00.0"}));
  EXPECT_EQ(package->saved.at(0).mellanox_addresses, (std::vector<std::string>{"0000:3b:00.0"}));
}

TEST_F(StepsFixture, MissingNicsOrPackageAnswersStopBeforeAnythingIsApplied) {
  stubs.add("qxconfig_apply.py", 0);
  stubs.add("python3", 0);
  console.colour = false;
  zelvo_config.erase("nics");
  EXPECT_FALSE(run());
  EXPECT_EQ(out.str(), "ERROR : Failed to apply the QXDPDK configuration - no NICs are selected ('nics' is missing)\n");

  zelvo_config.set("nics", Value::text_list({"0000:3b:00.0"}));
  package->nic_list.reset();
  // Clears the first run's message so the next comparison sees the second run alone.
  out.str("");
  EXPECT_FALSE(run());
  EXPECT_EQ(out.str(), "ERROR : Failed to apply the QXDPDK configuration - the package's NIC list is not available\n");
  EXPECT_TRUE(package->saved.empty());
  // Covers both runs. The sync is skipped as well, since without a selection or a NIC list no
  // Mellanox addresses are known.
  EXPECT_EQ(stubs.log(), "");
}

// The Mellanox NICs are known from the NIC list alone: their clocks are
// still synchronised when the package cannot tell its NUMA nodes.
TEST_F(StepsFixture, MissingNumaNodesStopTheSaveButNotTheSync) {
  stubs.add("qxconfig_apply.py", 0);
  stubs.add("python3", 0);
  console.colour = false;
  package->numa_entries.reset();
  EXPECT_FALSE(run());
  EXPECT_EQ(out.str(), "ERROR : Failed to apply the QXDPDK configuration - the package's NUMA nodes are not available\n");
  EXPECT_TRUE(package->saved.empty());
  EXPECT_EQ(stubs.log(), "python3 /srv/norq/config_nic_sync.py 24 0000:3b:00.1 0000:3b:00.0\n");
}

TEST_F(StepsFixture, NoLoadedPackageIsAFailedApplyWithoutSync) {
  stubs.add("qxconfig_apply.py", 0);
  stubs.add("python3", 0);
  console.colour = false;
  // Destroys the fake, so run() passes a null package and the package member must not be used from
  // here on.
  loaded.reset();
  EXPECT_FALSE(run());
  EXPECT_EQ(out.str(), "ERROR : Failed to apply the QXDPDK configuration - the package is not loaded\n");
  EXPECT_EQ(stubs.log(), "");
}

}  // namespace
}  // namespace zelvo::kernelbypass
