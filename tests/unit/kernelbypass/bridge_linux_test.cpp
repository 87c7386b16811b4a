/*
 * Starts the bridge with python3 against a simulated package, whose modules sit in a tools folder
 * that the fixture owns. A test that needs a scenario writes it before the start, because the
 * modules act on it as they load and answer calls. Results are then checked from three sides: the
 * values the package object returns, the text the console wrote to `out`, and the log the
 * simulated modules keep of their imports and calls. The last tests follow the co-process by its
 * pid and expect it to be reaped, not merely ended.
 */
#include "kernelbypass/bridge.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include <gtest/gtest.h>

#include "console/byte_source.h"
#include "console/console.h"
#include "kernelbypass/simulated_package.h"

namespace zelvo::kernelbypass {
namespace {

using nlohmann::json;
using testing::ScopedEnv;
using testing::SimulatedPackage;

// The vendor is spelled once as "Mellanox Technologies" and once as "MELLANOX", so a vendor check
// that minds upper and lower case would miss the last card. Only the first record has the nested
// Ports list.
const json kNics = json::parse(R"([
  {"Slot": "0000:3b:00.0", "Vendor_str": "Intel Corporation", "Device": "X710", "Ports": [1, 2]},
  {"Slot": "0000:5e:00.0", "Vendor_str": "Mellanox Technologies", "Device": "ConnectX-5"},
  {"Slot": "0000:af:00.0", "Vendor_str": "MELLANOX", "Device": "ConnectX-6"}
])");

// Signal 0 delivers nothing and only asks whether the pid can be signalled. A refusal for lack of
// permission still means the process exists, so only ESRCH counts as gone. The pid > 0 test comes
// first because kill takes 0 and negative numbers as process groups. A zombie counts as existing,
// so false also means reaped.
bool process_exists(int pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno != ESRCH); }

class BridgeTest : public ::testing::Test {
 protected:
  // Tests hold the result in a local or a temporary, so the co-process is ended before the fixture
  // destroys the console and the tools folder it works with.
  std::unique_ptr<Package> start() { return start_package_bridge(console, sim.tools()); }

  SimulatedPackage sim;
  console::StringSource input{""};
  std::ostringstream out;
  // Built from `input` and `out`, so it has to be declared after them. With false as the last
  // argument the expected error lines carry no colour codes.
  console::Console console{input, out, false};
};

TEST_F(BridgeTest, LoadsTheThreeModulesInOrderFromTheToolsFolderAppendedLast) {
  sim.write_scenario({{"nics", kNics}});
  auto package = start();
  ASSERT_NE(package, nullptr) << out.str();
  EXPECT_EQ(out.str(), "");

  std::vector<std::string> order;
  // The log mixes several kinds of event; only the imports matter for the order.
  for (const auto& entry : sim.log()) {
    if (entry["event"] == "import") order.push_back(entry["module"]);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"qxtools", "qxconfig_setup", "qxutils"}));
  // The first log entry carries the sys.path that the co-process saw when it began to load the
  // modules.
  const auto search_path = sim.log().front()["sys_path"].get<std::vector<std::string>>();
  ASSERT_FALSE(search_path.empty());
  // Python takes the first match along sys.path, so a folder in last place cannot hide a standard
  // module of the same name.
  EXPECT_EQ(search_path.back(), sim.tools().string());
  // Python reads an empty entry as the current folder, so both spellings of that folder are ruled
  // out.
  for (const auto& entry : search_path) {
    EXPECT_NE(entry, "");
    EXPECT_NE(entry, std::filesystem::current_path().string());
  }
}

// Only a dry run keeps the tools folder free of byte code; the application
// loads the modules as python3 normally does.
TEST_F(BridgeTest, ADryRunWritesNoByteCodeBesideTheModules) {
  sim.write_scenario({{"nics", kNics}});
  const auto cache = sim.tools() / "__pycache__";
  // This run has to come first: the second one leaves the cache folder behind, and the check for
  // its absence would then fail. The package is a temporary, so its co-process has ended before
  // the folder is looked at.
  ASSERT_NE(start_package_bridge(console, sim.tools(), ByteCode::kNotWritten), nullptr) << out.str();
  EXPECT_FALSE(std::filesystem::exists(cache));
  ASSERT_NE(start_package_bridge(console, sim.tools(), ByteCode::kWritten), nullptr) << out.str();
  EXPECT_TRUE(std::filesystem::exists(cache));
}

// A module of the same name in the current folder must not shadow the package.
TEST_F(BridgeTest, IgnoresModulesInTheCurrentFolder) {
  const auto here = std::filesystem::current_path();
  const auto elsewhere = sim.root() / "cwd";
  std::filesystem::create_directory(elsewhere);
  // The decoy raises when imported. If it were picked up, the start would return null and print an
  // error, instead of passing unnoticed.
  std::ofstream(elsewhere / "qxtools.py") << "raise RuntimeError('shadowed')\n";
  // A child process inherits the current folder, so the change has to happen before the start.
  std::filesystem::current_path(elsewhere);
  auto package = start();
  // The current folder belongs to the whole test process. It is put back before the checks so that
  // later tests do not run inside this test's folder.
  std::filesystem::current_path(here);
  EXPECT_NE(package, nullptr) << out.str();
  EXPECT_EQ(out.str(), "");
}

// The absolute PYTHONPATH folders still count; relative ones would name the
// current folder and stay out.
TEST_F(BridgeTest, KeepsAbsolutePythonPathEntriesBeforeTheToolsFolder) {
  const auto extra = sim.root() / "extra";
  std::filesystem::create_directory(extra);
  // The value splits at the colons into three entries: the absolute folder, "relative", and an
  // empty one after the last colon.
  ScopedEnv python_path("PYTHONPATH", extra.string() + ":relative:");
  auto package = start();
  ASSERT_NE(package, nullptr) << out.str();
  const auto search_path = sim.log().front()["sys_path"].get<std::vector<std::string>>();
  EXPECT_EQ(search_path.front(), extra.string());
  EXPECT_EQ(search_path.back(), sim.tools().string());
  EXPECT_EQ(std::count(search_path.begin(), search_path.end(), "relative"), 0);
}

// The module removed is the second of the three, so the load fails partway, after qxtools was
// found. The user gets the plain installation message, without the ERROR prefix.
TEST_F(BridgeTest, MissingModuleMeansNotInstalledCorrectly) {
  std::filesystem::remove(sim.tools() / "qxconfig_setup.py");
  EXPECT_EQ(start(), nullptr);
  EXPECT_EQ(out.str(), "QXDPDK is not installed correctly on your system\n");
}

TEST_F(BridgeTest, ModuleNeedingAMissingModuleMeansNotInstalledCorrectly) {
  // Here qxutils itself is present, but its import of qxhwinfo fails. The outcome is the same as
  // for an absent package module, and the message does not name qxhwinfo.
  sim.write_scenario({{"missing_dependency", {{"qxutils", "qxhwinfo"}}}});
  EXPECT_EQ(start(), nullptr);
  EXPECT_EQ(out.str(), "QXDPDK is not installed correctly on your system\n");
}

TEST_F(BridgeTest, NoPythonOnThePathMeansNotInstalledCorrectly) {
  const auto empty = sim.root() / "empty_bin";
  std::filesystem::create_directory(empty);
  // With PATH pointing at an empty folder no python3 can be found, so this failure comes before
  // any module is looked for.
  ScopedEnv path("PATH", empty.string());
  EXPECT_EQ(start(), nullptr);
  EXPECT_EQ(out.str(), "QXDPDK is not installed correctly on your system\n");
}

TEST_F(BridgeTest, ModuleRaisingOnImportGivesOneErrorLine) {
  // A module that is found but raises is told apart from a missing one: the line names the module,
  // the exception type and its text.
  sim.write_scenario({{"import_error", {{"qxconfig_setup", {"RuntimeError", "broken install"}}}}});
  EXPECT_EQ(start(), nullptr);
  EXPECT_EQ(out.str(), "ERROR : Could not load the QXDPDK module qxconfig_setup: RuntimeError: broken install\n");
}

TEST_F(BridgeTest, NicListCarriesSlotVendorAndTheWholeRecord) {
  sim.write_scenario({{"nics", kNics}});
  auto package = start();
  ASSERT_NE(package, nullptr) << out.str();
  const auto nics = package->get_nic_list();
  ASSERT_TRUE(nics.has_value()) << out.str();
  ASSERT_EQ(nics->size(), 3U);
  EXPECT_EQ((*nics)[1].slot, "0000:5e:00.0");
  EXPECT_EQ((*nics)[1].vendor_str, "Mellanox Technologies");
  // The whole record is compared, nested Ports list included, so a field the bridge itself does
  // not use must still arrive unchanged.
  EXPECT_EQ((*nics)[0].fields, kNics[0]);
  EXPECT_EQ(sim.calls("get_nic_list").size(), 1U);
}

TEST_F(BridgeTest, ReserveWithoutQuestionReturnsTheChosenRecords) {
  // The slots are given with af before 3b, yet the result is expected with 3b first: the records
  // come back in the order of the NIC list, not in the order of the choice.
  sim.write_scenario({{"nics", kNics}, {"reserve", {{"slots", {"0000:af:00.0", "0000:3b:00.0"}}}}});
  auto package = start();
  ASSERT_NE(package, nullptr) << out.str();
  const auto nics = package->reserve_nic();
  ASSERT_TRUE(nics.has_value()) << out.str();
  ASSERT_EQ(nics->size(), 2U);
  EXPECT_EQ((*nics)[0].slot, "0000:3b:00.0");
  EXPECT_EQ((*nics)[1].slot, "0000:af:00.0");
  // This record's vendor is "MELLANOX", so the check has to ignore case.
  EXPECT_TRUE(is_mellanox((*nics)[1]));
}

// Records shown go back as the package made them: same key order, tuples
// still tuples, not a copy rebuilt from JSON.
TEST_F(BridgeTest, DisplayedRecordsGoBackUnchanged) {
  // An ordered_json keeps the keys as written. The plain json type sorts them, which would turn
  // this record into Device, Numa, Slot, Vendor_str and hide the difference the test looks for.
  sim.write_ordered_scenario(nlohmann::ordered_json::parse(
      R"({"nics": [{"Vendor_str": "Mellanox", "Slot": "0000:5e:00.0", "Device": "CX5", "Numa": 1}]})"));
  auto package = start();
  ASSERT_NE(package, nullptr) << out.str();
  const auto listed = package->get_nic_list();
  ASSERT_TRUE(listed.has_value()) << out.str();
  EXPECT_TRUE(package->disp_nic_list(*listed));
  const auto shown = sim.calls("disp_nic_list");
  ASSERT_EQ(shown.size(), 1U);
  // The outer brackets are the argument list and the inner ones the NIC list. A record rebuilt
  // from sorted JSON would begin with 'Device' here.
  EXPECT_EQ(shown[0]["repr"], "[[{'Vendor_str': 'Mellanox', 'Slot': '0000:5e:00.0', 'Device': 'CX5', 'Numa': 1}]]");
  EXPECT_EQ(shown[0]["types"], json::array({"dict"}));
}

TEST_F(BridgeTest, NumaEntriesGiveTheNodeCount) {
  sim.write_scenario({{"numa_nodes", 2}});
  auto package = start();
  ASSERT_NE(package, nullptr) << out.str();
  EXPECT_EQ(package->get_numa_entries(), std::optional<std::size_t>(2));
}

TEST_F(BridgeTest, SaveConfigReceivesTheExactTupleAndTheFileName) {
  auto package = start();
  ASSERT_NE(package, nullptr) << out.str();
  const auto file = sim.root() / "settings.tmp";
  std::ofstream{file};
  // The mode of a new file depends on the umask, so it is set explicitly. The package must later
  // see this very file, still empty and with mode 0o600.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  SaveConfigRequest request;
  request.other_addresses = {"0000:3b:00.0"};
  request.mellanox_addresses = {"0000:5e:00.0", "0000:af:00.0"};
  request.numa_nodes = 2;
  // The cores mix plain integers, a text and 2 to the power of 70, which no 64-bit integer can
  // hold. In the expected repr '7' keeps its quotes and the large number keeps each digit.
  request.isolated_cores = {config::Value::from_int(2), config::Value::from_int(3), config::Value::from_text("7"),
                            config::Value::from_integer(config::Integer{false, "1180591620717411303424"})};
  EXPECT_TRUE(package->save_config(request, file.string()));

  const auto saved = sim.calls("save_config");
  ASSERT_EQ(saved.size(), 1U);
  // The repr lists both arguments, the tuple and then the file name. numa_nodes = 2 becomes two
  // dictionaries with zero pages, placed after '1G'.
  EXPECT_EQ(saved[0]["repr"],
            "[(['0000:3b:00.0'], ['0000:5e:00.0', '0000:af:00.0'], "
            "('1G', [{'1G_pages': 0, '2M_pages': 0}, {'1G_pages': 0, '2M_pages': 0}]), "
            "[2, 3, '7', 1180591620717411303424]), '" +
                file.string() + "']");
  EXPECT_EQ(saved[0]["file_was_empty"], true);
  EXPECT_EQ(saved[0]["file_mode"], "0o600");
  EXPECT_EQ(json::parse(std::ifstream(file))["repr"],
            "(['0000:3b:00.0'], ['0000:5e:00.0', '0000:af:00.0'], "
            "('1G', [{'1G_pages': 0, '2M_pages': 0}, {'1G_pages': 0, '2M_pages': 0}]), "
            "[2, 3, '7', 1180591620717411303424])");
}

TEST_F(BridgeTest, NoNumaNodesAndNoAddressesStillMakeATuple) {
  auto package = start();
  ASSERT_NE(package, nullptr) << out.str();
  const auto file = sim.root() / "settings.tmp";
  std::ofstream{file};
  EXPECT_TRUE(package->save_config(SaveConfigRequest{}, file.string()));
  // Zero nodes leave an empty list after '1G', and the tuple still has its four parts.
  EXPECT_EQ(json::parse(std::ifstream(file))["repr"], "([], [], ('1G', []), [])");
}

TEST_F(BridgeTest, ExceptionInACallGivesOneErrorLineAndTheBridgeGoesOn) {
  sim.write_scenario({{"nics", kNics}, {"raise", {{"reserve_nic", {"ValueError", "bad slot"}}}}});
  auto package = start();
  ASSERT_NE(package, nullptr) << out.str();
  EXPECT_EQ(package->reserve_nic(), std::nullopt);
  EXPECT_EQ(out.str(), "ERROR : QXDPDK call reserve_nic failed: ValueError: bad slot\n");
  // The same co-process serves this second call, so an exception costs only the call that raised
  // it.
  const auto nics = package->get_nic_list();
  ASSERT_TRUE(nics.has_value());
  EXPECT_EQ(nics->size(), 3U);
}

TEST_F(BridgeTest, DeadCoprocessFailsThisCallAndEveryLaterOneAtOnce) {
  sim.write_scenario({{"nics", kNics}, {"exit", {{"get_nic_list", 3}}}});
  auto package = start();
  ASSERT_NE(package, nullptr) << out.str();
  // The pid is read while the process still runs, because the next call ends it with status 3.
  const int pid = sim.package_pid();
  EXPECT_EQ(package->get_nic_list(), std::nullopt);
  // Reaped with the first failure (a zombie would still answer kill 0):
  // later calls have nothing left to wait for.
  EXPECT_FALSE(process_exists(pid));
  EXPECT_EQ(package->get_numa_entries(), std::nullopt);
  EXPECT_FALSE(package->save_config(SaveConfigRequest{}, "/nonexistent"));
  EXPECT_EQ(out.str(),
            "ERROR : QXDPDK call get_nic_list failed: the package process ended with status 3\n"
            "ERROR : QXDPDK call get_numa_entries failed: the package process ended with status 3\n"
            "ERROR : QXDPDK call save_config failed: the package process ended with status 3\n");
  // The log shows no such call, so the second failure came from the remembered end and not from
  // another attempt.
  EXPECT_TRUE(sim.calls("get_numa_entries").empty());
}

TEST_F(BridgeTest, DestroyingThePackageEndsAndReapsTheCoprocess) {
  auto package = start();
  ASSERT_NE(package, nullptr) << out.str();
  const int pid = sim.package_pid();
  // Without this check the later "does not exist" could pass on a pid that was never valid.
  ASSERT_TRUE(process_exists(pid));
  package.reset();
  EXPECT_FALSE(process_exists(pid));
  int status = 0;
  // With WNOHANG the result would be 0 for a child still running and its pid for a zombie. Only -1
  // with ECHILD shows that no child remains, so the test process must have no other children at
  // this point.
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);  // no child left, not even a zombie
  EXPECT_EQ(errno, ECHILD);
}

// A package that does not end when its requests stop is killed after the
// grace time. It would linger for ten minutes: the minute the test waits
// only catches a bridge that waits for it.
TEST_F(BridgeTest, CoprocessThatLingersIsKilled) {
  sim.write_scenario({{"linger_at_exit", 600}});
  auto package = start();
  ASSERT_NE(package, nullptr) << out.str();
  const int pid = sim.package_pid();
  // The reset runs on a second thread so that the test can limit how long it waits for it.
  auto ended = std::async(std::launch::async, [&package] { package.reset(); });
  if (ended.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
    // Killing the package here also frees the thread stuck in reset; otherwise the get below would
    // block until the ten minutes are over.
    ADD_FAILURE() << "the lingering package was not killed";
    ::kill(pid, SIGKILL);
  }
  // Joins the thread before the test touches the process state or lets `package` go out of scope.
  ended.get();
  EXPECT_FALSE(process_exists(pid));
}

}  // namespace
}  // namespace zelvo::kernelbypass
