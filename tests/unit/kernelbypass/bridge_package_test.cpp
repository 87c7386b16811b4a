/*
 * Checks how the bridge turns channel exchanges into typed results, console lines or a FatalExit,
 * without starting a process. Each test scripts the exchanges in the order its calls will use
 * them, and the channel records the request lines in `sent`. What the package object returns, what
 * it prints and what it sent are then compared, including that calls after an ended co-process
 * send nothing.
 */
#include "kernelbypass/bridge_package.h"

#include <deque>
#include <sstream>

#include <gtest/gtest.h>

#include "console/exit_status.h"

namespace zelvo::kernelbypass {
namespace {

// Answers requests from a script and keeps what it was sent.
class ScriptedChannel final : public Channel {
 public:
  // The channel is handed over to the package, so a test can no longer reach it. The sent lines
  // therefore go by reference into a vector of the fixture, which has to outlive the package.
  ScriptedChannel(std::deque<Exchange> script, std::vector<std::string>& sent) : script_(std::move(script)), sent_(sent) {}
  Exchange exchange(const std::string& request_line) override {
    sent_.push_back(request_line);
    // One request more than the script holds raises an exception, so a surplus request cannot pass
    // as an ordinary failed call.
    if (script_.empty()) throw std::logic_error("unexpected request " + request_line);
    Exchange next = script_.front();
    script_.pop_front();
    return next;
  }

 private:
  std::deque<Exchange> script_;
  std::vector<std::string>& sent_;
};

class BridgePackageTest : public ::testing::Test {
 protected:
  BridgePackage package_with(std::deque<Exchange> script) {
    return BridgePackage(console, std::make_unique<ScriptedChannel>(std::move(script), sent));
  }

  console::StringSource input{""};
  std::ostringstream out;
  // The true at the end turns colours on, so error lines are expected between the red code
  // \x1b[31m and the reset code \x1b[0m.
  console::Console console{input, out, true};
  std::vector<std::string> sent;
};

TEST_F(BridgePackageTest, ResultsOfEachCall) {
  // The replies are used strictly in this order, so the calls below have to follow it: reserve,
  // list, count, display, save. The null results of the last two count as success.
  auto package = package_with({
      Exchange::reply(R"({"ok": [{"Slot": "0000:5e:00.0", "Vendor_str": "Mellanox Technologies"}]})"),
      Exchange::reply(R"({"ok": []})"),
      Exchange::reply(R"({"ok": 4})"),
      Exchange::reply(R"({"ok": null})"),
      Exchange::reply(R"({"ok": null})"),
  });
  const auto reserved = package.reserve_nic();
  ASSERT_TRUE(reserved.has_value());
  ASSERT_EQ(reserved->size(), 1U);
  EXPECT_TRUE(is_mellanox((*reserved)[0]));
  const auto listed = package.get_nic_list();
  ASSERT_TRUE(listed.has_value());
  // An empty list is a valid answer and differs from nullopt, which stands for a failed call.
  EXPECT_TRUE(listed->empty());
  EXPECT_EQ(package.get_numa_entries(), std::optional<std::size_t>(4));
  EXPECT_TRUE(package.disp_nic_list(*reserved));
  EXPECT_TRUE(package.save_config(SaveConfigRequest{}, "f"));
  EXPECT_EQ(out.str(), "");
  ASSERT_EQ(sent.size(), 5U);
  EXPECT_EQ(sent[0], R"({"call":"reserve_nic"})");
  EXPECT_EQ(sent[1], R"({"call":"get_nic_list"})");
  EXPECT_EQ(sent[2], R"({"call":"get_numa_entries"})");
}

// Four causes end in the same form of line: an exception in the package, a record without
// Vendor_str, a result of the wrong type and a reply that is not JSON. None of them stops the next
// call from being sent.
TEST_F(BridgePackageTest, FailuresPrintOneRedErrorLineNamingTheCall) {
  auto package = package_with({
      Exchange::reply(R"({"error": "ValueError: bad slot"})"),
      Exchange::reply(R"({"ok": [{"Slot": "a"}]})"),
      Exchange::reply(R"({"ok": "two"})"),
      Exchange::reply("garbage"),
  });
  EXPECT_EQ(package.reserve_nic(), std::nullopt);
  EXPECT_EQ(package.get_nic_list(), std::nullopt);
  EXPECT_EQ(package.get_numa_entries(), std::nullopt);
  EXPECT_FALSE(package.disp_nic_list({}));
  EXPECT_EQ(out.str(),
            "\x1b[31mERROR : QXDPDK call reserve_nic failed: ValueError: bad slot\x1b[0m\n"
            "\x1b[31mERROR : QXDPDK call get_nic_list failed: a NIC record has no text Vendor_str: "
            "{\"Slot\":\"a\"}\x1b[0m\n"
            "\x1b[31mERROR : QXDPDK call get_numa_entries failed: the package did not return a count: "
            "\"two\"\x1b[0m\n"
            "\x1b[31mERROR : QXDPDK call disp_nic_list failed: unreadable reply from the package process\x1b[0m\n");
}

// Once the co-process is gone, later calls fail at once without a request.
TEST_F(BridgePackageTest, EndedCoprocessFailsEveryLaterCallTheSameWay) {
  // The script holds a single exchange, so a second request would throw. Together with the count
  // of one sent line this shows that the end is remembered.
  auto package = package_with({Exchange::ended("the package process ended with status 3")});
  EXPECT_EQ(package.get_nic_list(), std::nullopt);
  EXPECT_EQ(package.reserve_nic(), std::nullopt);
  EXPECT_FALSE(package.save_config(SaveConfigRequest{}, "f"));
  EXPECT_EQ(sent.size(), 1U);
  EXPECT_EQ(out.str(),
            "\x1b[31mERROR : QXDPDK call get_nic_list failed: the package process ended with status 3\x1b[0m\n"
            "\x1b[31mERROR : QXDPDK call reserve_nic failed: the package process ended with status 3\x1b[0m\n"
            "\x1b[31mERROR : QXDPDK call save_config failed: the package process ended with status 3\x1b[0m\n");
}

TEST_F(BridgePackageTest, InterruptionEndsTheRunWithItsStatus) {
  struct Case {
    Exchange exchange;
    int status;
  };
  // An interruption can come as a reply from the package or as a signal number from the channel.
  // Signal 2 is SIGINT and shares its status with the reply; 15 is SIGTERM and has its own.
  const Case cases[] = {
      {Exchange::reply(R"({"interrupted": true})"), kExitInterrupted},
      {Exchange::interrupted(2), kExitInterrupted},
      {Exchange::interrupted(15), kExitTerminated},
  };
  for (const auto& c : cases) {
    // A new package for each case keeps one interruption from affecting the next.
    auto package = package_with({c.exchange});
    try {
      package.reserve_nic();
      ADD_FAILURE() << "no FatalExit";
    } catch (const FatalExit& fatal) {
      // The status travels in the exception, and the empty output checked below shows that an
      // interruption is not reported as a failed call.
      EXPECT_EQ(fatal.status, c.status);
    }
  }
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace zelvo::kernelbypass
