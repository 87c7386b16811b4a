/*
 * Checks ask_handover_request, which gathers what save_config will need: the selected NICs, the
 * NUMA node count and the isolated cores. The answer holds either a request or a failure text,
 * plus the Mellanox addresses needed for the clock sync. The questions run in a fixed order and
 * end at the first missing piece, which the fake's call list makes visible.
 */
#include "kernelbypass/handover_request.h"

#include <gtest/gtest.h>

#include "fake_package.h"

namespace zelvo::kernelbypass {
namespace {

using config::Value;
using testing_support::FakePackage;
using testing_support::nic;

// A package knowing two Mellanox NICs and an Intel one on three NUMA nodes,
// and a record selecting one of each kind.
struct RequestFixture : ::testing::Test {
  RequestFixture() {
    package.nic_list = std::vector<NicRecord>{nic("0000:3b:00.0", "Mellanox Technologies"),
                                              nic("0000:01:00.0", "Intel Corporation"),
                                              nic("0000:3b:00.1", "Mellanox Technologies")};
    package.numa_entries = 3;
    zelvo_config.set("dpdk_mode", Value::from_bool(true));
    zelvo_config.set("nics", Value::text_list({"0000:01:00.0", "0000:3b:00.1"}));
    zelvo_config.set("main_core", Value::int_list({1}));
    zelvo_config.set("conductor_cores", Value::int_list({4}));
  }
  // Wraps the section at the moment of the call, so changes a test makes to zelvo_config
  // beforehand take effect.
  HandoverRequest ask(Package* asked) { return ask_handover_request(asked, config::ZelvoRecord(zelvo_config)); }

  FakePackage package;
  config::Section zelvo_config;
};

TEST_F(RequestFixture, BuildsTheRequestFromThePackagesAnswers) {
  const HandoverRequest answer = ask(&package);
  ASSERT_TRUE(answer.request.has_value()) << answer.failure;
  EXPECT_EQ(answer.failure, "");
  // 0000:3b:00.0 is known to the package but not selected, so it must not appear.
  EXPECT_EQ(answer.request->mellanox_addresses, (std::vector<std::string>{"0000:3b:00.1"}));
  EXPECT_EQ(answer.request->other_addresses, (std::vector<std::string>{"0000:01:00.0"}));
  EXPECT_EQ(answer.request->numa_nodes, 3U);
  // The conductor core 4 precedes the main core 1; the values are not sorted.
  EXPECT_EQ(answer.request->isolated_cores, (std::vector<Value>{Value::from_int(4), Value::from_int(1)}));
  // The addresses are also kept outside the request, so that they remain available when no request
  // can be built.
  EXPECT_EQ(answer.mellanox, answer.request->mellanox_addresses);
  // Asking changes nothing: save_config is the caller's step.
  EXPECT_EQ(package.calls, (std::vector<std::string>{"get_nic_list", "get_numa_entries"}));
}

// Each missing piece stops the questions there, and the Mellanox NICs are
// known exactly when the NIC list was read.
TEST_F(RequestFixture, StopsAtTheFirstMissingPiece) {
  // The four flags say which pieces are present, and the last three members are the expected
  // results.
  struct Case {
    const char* name;
    bool nics;
    bool loaded;
    bool nic_list;
    bool numa;
    std::string failure;
    std::vector<std::string> calls;
    std::vector<std::string> mellanox;
  };
  // In the last row the NIC list is read before the NUMA question fails, so two calls are recorded
  // and the selected Mellanox address is still returned. In the first row the package is loaded
  // but not asked, because nics is checked first.
  const std::vector<Case> cases = {
      {"no nics", false, true, true, true, "no NICs are selected ('nics' is missing)", {}, {}},
      {"no package", true, false, true, true, "the package is not loaded", {}, {}},
      {"no NIC list", true, true, false, true, "the package's NIC list is not available", {"get_nic_list"}, {}},
      {"no NUMA nodes", true, true, true, false, "the package's NUMA nodes are not available",
       {"get_nic_list", "get_numa_entries"}, {"0000:3b:00.1"}},
  };
  for (const Case& c : cases) {
    // A new fake for each case starts with an empty call list, and the record below is a copy, so
    // no case affects the next.
    FakePackage fake;
    fake.nic_list = c.nic_list ? package.nic_list : std::nullopt;
    fake.numa_entries = c.numa ? package.numa_entries : std::nullopt;
    config::Section record = zelvo_config;
    if (!c.nics) record.erase("nics");
    const HandoverRequest answer = ask_handover_request(c.loaded ? &fake : nullptr, config::ZelvoRecord(record));
    EXPECT_FALSE(answer.request.has_value()) << c.name;
    EXPECT_EQ(answer.failure, c.failure) << c.name;
    EXPECT_EQ(fake.calls, c.calls) << c.name;
    EXPECT_EQ(answer.mellanox, c.mellanox) << c.name;
  }
}

// A hand-written file's nics as one text selects every address within it.
TEST_F(RequestFixture, NicsAsOneText) {
  zelvo_config.set("nics", Value::from_text("0000:3b:00.0,0000:3b:00.1"));
  const HandoverRequest answer = ask(&package);
  ASSERT_TRUE(answer.request.has_value()) << answer.failure;
  EXPECT_EQ(answer.request->mellanox_addresses, (std::vector<std::string>{"0000:3b:00.0", "0000:3b:00.1"}));
  // The Intel address does not occur in the text, so nothing is left for the other vendors.
  EXPECT_TRUE(answer.request->other_addresses.empty());
}

}  // namespace
}  // namespace zelvo::kernelbypass
