/*
 * Checks the planning functions of the hand-over on plain values, with no process started and no
 * package asked. select_nics narrows the package's list to the configured NICs,
 * build_save_config_request splits NICs by vendor, and nic_sync_command turns the Mellanox
 * addresses into an argument list or nothing.
 */
#include "kernelbypass/handover_plan.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fake_package.h"

namespace zelvo::kernelbypass {
namespace {

using config::Value;
using testing_support::nic;

// Reduces records to their addresses, so selections can be compared as lists of strings.
std::vector<std::string> slots(const std::vector<NicRecord>& nics) {
  std::vector<std::string> result;
  for (const auto& record : nics) result.push_back(record.slot);
  return result;
}

// The Intel NICs stand at both ends and the Mellanox ones between them, so a lost order or a wrong
// split shows. The vendor is spelled in two ways.
const std::vector<NicRecord> kNicList = {
    nic("0000:01:00.0", "Intel"), nic("0000:3b:00.0", "Mellanox Technologies"), nic("0000:3b:00.1", "mellanox"),
    nic("0000:01:00.1", "Intel")};

TEST(HandoverPlan, SelectsByListOrTupleInThePackagesOrder) {
  // The unknown 0000:99:00.0 is ignored without an error, and 0000:01:00.0 comes first because the
  // package lists it first.
  EXPECT_EQ(slots(select_nics(kNicList, Value::text_list({"0000:3b:00.1", "0000:01:00.0", "0000:99:00.0"}))),
            (std::vector<std::string>{"0000:01:00.0", "0000:3b:00.1"}));
  EXPECT_EQ(slots(select_nics(kNicList, Value::tuple({Value::from_text("0000:01:00.1")}))),
            (std::vector<std::string>{"0000:01:00.1"}));
  EXPECT_TRUE(select_nics(kNicList, Value::list({})).empty());
}

TEST(HandoverPlan, SelectsByOccurrenceWithinASingleText) {
  EXPECT_EQ(slots(select_nics(kNicList, Value::from_text("0000:3b:00.0,0000:01:00.1"))),
            (std::vector<std::string>{"0000:3b:00.0", "0000:01:00.1"}));
}

TEST(HandoverPlan, RequestSplitsByVendor) {
  const auto request = build_save_config_request(kNicList, 3, {Value::from_int(4)});
  EXPECT_EQ(request.other_addresses, (std::vector<std::string>{"0000:01:00.0", "0000:01:00.1"}));
  EXPECT_EQ(request.mellanox_addresses, (std::vector<std::string>{"0000:3b:00.0", "0000:3b:00.1"}));
  EXPECT_EQ(request.numa_nodes, 3U);
  EXPECT_EQ(request.isolated_cores, (std::vector<Value>{Value::from_int(4)}));
}

TEST(HandoverPlan, SyncCommandNamesDomainMainNicAndTheOtherMellanoxNics) {
  config::Section section;
  section.set("use_ptp", Value::from_bool(true));
  // Zero is a real domain number and must not be taken for a missing one.
  section.set("ptp_domain", Value::from_int(0));
  section.set("main_nic", Value::from_text("0000:3b:00.1"));
  const std::vector<std::string> mellanox = {"0000:3b:00.0", "0000:3b:00.1", "0000:af:00.0"};
  // The main NIC is second in the input but moves to the front, and it is not repeated among the
  // others.
  EXPECT_EQ(nic_sync_command("/opt/norq", config::ZelvoRecord(section), mellanox),
            (std::vector<std::string>{"python3", (std::filesystem::path("/opt/norq") / "config_nic_sync.py").string(),
                                      "0", "0000:3b:00.1", "0000:3b:00.0", "0000:af:00.0"}));
  // A single Mellanox NIC has no partner to synchronise with, so there is no command.
  EXPECT_EQ(nic_sync_command("/opt/norq", config::ZelvoRecord(section), {"0000:3b:00.0"}), std::nullopt);
  section.set("main_nic", Value::none());
  EXPECT_EQ(nic_sync_command("/opt/norq", config::ZelvoRecord(section), mellanox), std::nullopt);
}

}  // namespace
}  // namespace zelvo::kernelbypass
