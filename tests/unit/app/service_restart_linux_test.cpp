/*
 * Runs the Linux restart code against stub commands, so that neither a reboot nor a service
 * restart really happens. Each test sets up the stubs, narrows PATH to their folder, then compares
 * the captured output, the result flag and, where stubs exist, the log of calls.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "host/stub_programs.h"
#include "app/service_restart.h"

namespace zelvo::app {
namespace {

using host::testing_support::StubPrograms;

// PATH holds only the stub folder, so a program not stubbed there is missing.
class OnlyStubsOnPath {
 public:
  explicit OnlyStubsOnPath(const StubPrograms& stubs) {
    const char* path = std::getenv("PATH");
    // Copied into a string because the setenv below may invalidate the pointer getenv returned. An
    // unset PATH is put back as an empty one.
    old_path_ = path != nullptr ? path : "";
    ::setenv("PATH", stubs.folder().c_str(), 1);
  }
  ~OnlyStubsOnPath() { ::setenv("PATH", old_path_.c_str(), 1); }
  // A copy would restore PATH a second time, possibly while another guard is active.
  OnlyStubsOnPath(const OnlyStubsOnPath&) = delete;
  OnlyStubsOnPath& operator=(const OnlyStubsOnPath&) = delete;

 private:
  std::string old_path_;
};

struct Restart {
  std::string output;
  bool result;
};

// Call it only while an OnlyStubsOnPath is alive; otherwise the machine's own reboot could be
// found.
Restart restart(bool dpdk_mode) {
  console::StringSource input("");
  std::ostringstream out;
  console::Console console{input, out, false};
  run::RunState state(console);
  state.dpdk_mode = dpdk_mode;
  restart_service_or_reboot(state);
  return {out.str(), state.result};
}

TEST(RestartServiceOrReboot, AFailingCommandIsNotReported) {
  StubPrograms stubs;
  stubs.add("reboot", 1);
  stubs.add("systemctl", 5);
  // Declared after the stubs, so PATH is restored before they are destroyed.
  const OnlyStubsOnPath path(stubs);
  const Restart reboot = restart(true);
  const Restart service = restart(false);
  EXPECT_EQ(stubs.log(), "reboot now\nsystemctl restart norq\n");
  EXPECT_EQ(reboot.output, "System will reboot...\n");
  EXPECT_EQ(service.output, "Restarting norq service...\n");
  EXPECT_TRUE(reboot.result);
  EXPECT_TRUE(service.result);
}

// No stub is added, so both commands are missing from PATH. Unlike a nonzero exit status, this is
// reported.
TEST(RestartServiceOrReboot, ACommandThatCannotStartIsOneErrorLineAndKeepsTheResult) {
  StubPrograms stubs;
  const OnlyStubsOnPath path(stubs);
  const Restart reboot = restart(true);
  EXPECT_EQ(reboot.output, "System will reboot...\nERROR : Could not run 'reboot': reboot: command not found\n");
  EXPECT_TRUE(reboot.result);
  const Restart service = restart(false);
  EXPECT_EQ(service.output,
            "Restarting norq service...\nERROR : Could not run 'systemctl': systemctl: command not found\n");
  EXPECT_TRUE(service.result);
}

}  // namespace
}  // namespace zelvo::app
