/*
 * Checks that real_wizard_host() gives the same CPU topology as a direct read of the Linux CPU
 * tree, and prints nothing while doing so.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "host/linux/cpu_topology.h"
#include "wizard/core_test_support.h"
#include "wizard/wizard.h"

namespace zelvo::wizard {
namespace {

TEST(RealWizardHost, ReadsThisHostsCpuTree) {
  if (!std::filesystem::exists(std::filesystem::path(host::kLinuxCpuRoot) / "kernel_max")) {
    GTEST_SKIP() << "no " << host::kLinuxCpuRoot << " here";
  }
  ConsoleOverStrings io;
  run::RunState state(io.console);
  const WizardHost host = real_wizard_host();
  const auto expected = host::read_cpu_topology_linux(host::kLinuxCpuRoot);
  ASSERT_TRUE(expected.ok());
  EXPECT_EQ(host.get_cpu_topology(state), expected.value());
  // A repeated call must give the same answer and still print nothing.
  EXPECT_EQ(host.get_cpu_topology(state), expected.value());
  EXPECT_EQ(io.out.str(), "");
}

}  // namespace
}  // namespace zelvo::wizard
