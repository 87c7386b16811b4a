/*
 * Checks the pure planning steps for the kernel bypass package: choosing NICs from its list,
 * sorting them by vendor into a save request, building the PTP sync command and rewriting the
 * saved settings text. The tests pass values in and compare what comes back, with no process
 * started and no file written. One NIC list is shared by the selection and request tests.
 */
#include "apply/kernelbypass_plan.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fake_package.h"

namespace zelvo::apply {
namespace {

using config::Value;
using testing_support::nic;

// Reduces records to their slots, so that comparisons check both choice and order and failures
// print readable text.
std::vector<std::string> slots(const std::vector<kernelbypass::NicRecord>& nics) {
  std::vector<std::string> result;
  for (const auto& record : nics) result.push_back(record.slot);
  return result;
}

// The vendors are interleaved and one name is spelled in two ways, so neither position nor exact
// spelling can stand in for the vendor test.
const std::vector<kernelbypass::NicRecord> kNicList = {
    nic("0000:01:00.0", "Intel"), nic("0000:3b:00.0", "Mellanox Technologies"), nic("0000:3b:00.1", "mellanox"),
    nic("0000:01:00.1", "Intel")};

// The result follows kNicList, not the request: 3b:00.1 is asked for first but comes second. The
// unknown slot 99:00.0 is dropped without an error, and an empty list selects nothing.
TEST(KernelBypassPlan, SelectsByListOrTupleInThePackagesOrder) {
  EXPECT_EQ(slots(select_nics(kNicList, Value::text_list({"0000:3b:00.1", "0000:01:00.0", "0000:99:00.0"}))),
            (std::vector<std::string>{"0000:01:00.0", "0000:3b:00.1"}));
  EXPECT_EQ(slots(select_nics(kNicList, Value::tuple({Value::from_text("0000:01:00.1")}))),
            (std::vector<std::string>{"0000:01:00.1"}));
  EXPECT_TRUE(select_nics(kNicList, Value::list({})).empty());
}

// A plain text is not split into names; a NIC is chosen when its slot occurs somewhere in the
// text.
TEST(KernelBypassPlan, SelectsByOccurrenceWithinASingleText) {
  EXPECT_EQ(slots(select_nics(kNicList, Value::from_text("0000:3b:00.0,0000:01:00.1"))),
            (std::vector<std::string>{"0000:3b:00.0", "0000:01:00.1"}));
}

// Both spellings of the vendor land in mellanox_addresses, so case and trailing words do not
// matter; the remaining NICs go to other_addresses. Order within each group is that of the list.
TEST(KernelBypassPlan, RequestSplitsByVendor) {
  const auto request = build_save_config_request(kNicList, 3, {Value::from_int(4)});
  EXPECT_EQ(request.other_addresses, (std::vector<std::string>{"0000:01:00.0", "0000:01:00.1"}));
  EXPECT_EQ(request.mellanox_addresses, (std::vector<std::string>{"0000:3b:00.0", "0000:3b:00.1"}));
  EXPECT_EQ(request.numa_nodes, 3U);
  EXPECT_EQ(request.isolated_cores, (std::vector<Value>{Value::from_int(4)}));
}

// After the script come the domain, the main NIC and then the other addresses without the main
// one: 3b:00.1 moves to the front and is not repeated. Domain 0 is a real value and still yields a
// command.
TEST(KernelBypassPlan, SyncCommandNamesDomainMainNicAndTheOtherMellanoxNics) {
  config::Section section;
  section.set("use_ptp", Value::from_bool(true));
  section.set("ptp_domain", Value::from_int(0));
  section.set("main_nic", Value::from_text("0000:3b:00.1"));
  const std::vector<std::string> mellanox = {"0000:3b:00.0", "0000:3b:00.1", "0000:af:00.0"};
  EXPECT_EQ(nic_sync_command("/opt/norq", config::ZelvoRecord(section), mellanox),
            (std::vector<std::string>{"python3", (std::filesystem::path("/opt/norq") / "config_nic_sync.py").string(),
                                      "0", "0000:3b:00.1", "0000:3b:00.0", "0000:af:00.0"}));
  // The main NIC is not in this list, and no command results; the same holds below when main_nic
  // is none.
  EXPECT_EQ(nic_sync_command("/opt/norq", config::ZelvoRecord(section), {"0000:3b:00.0"}), std::nullopt);
  section.set("main_nic", Value::none());
  EXPECT_EQ(nic_sync_command("/opt/norq", config::ZelvoRecord(section), mellanox), std::nullopt);
}

// A header is dropped only if its bracket is the first character of the line, so the indented one
// stays. Line ends of either kind become the given one, and a last line without an end receives
// one.
TEST(KernelBypassPlan, SectionHeadersDroppedAndLinesEndedTheHostsWay) {
  const std::string written =
      "# ===\r\n# ZELVO configuration file\r\n\r\n[qxdpdk_config]\r\nreserved_nics = a,b\r\nx = 1\r\n\tcont\r\n\r\n";
  EXPECT_EQ(drop_section_headers(written, "\r\n"),
            "# ===\r\n# ZELVO configuration file\r\n\r\nreserved_nics = a,b\r\nx = 1\r\n\tcont\r\n\r\n");
  EXPECT_EQ(drop_section_headers("[s]\nk = v\n", "\r\n"), "k = v\r\n");
  EXPECT_EQ(drop_section_headers(" [not a header]\nlast", "\n"), " [not a header]\nlast\n");
}

}  // namespace
}  // namespace zelvo::apply
