#include <gtest/gtest.h>

#include <filesystem>

#include "host/cpu_topology_linux.h"
#include "wizard/core_selection.h"
#include "wizard/core_test_support.h"

namespace zelvo::wizard {
namespace {

TEST(HostTopologySource, ReadsThisHostsTreeAtEachCall) {
  if (!std::filesystem::exists(std::filesystem::path(host::kLinuxCpuRoot) / "kernel_max")) {
    GTEST_SKIP() << "no " << host::kLinuxCpuRoot << " here";
  }
  ConsoleOverStrings io;
  run::RunState state(io.console);
  const TopologySource source = host_topology(state);
  const auto expected = host::read_cpu_topology_linux(host::kLinuxCpuRoot);
  ASSERT_TRUE(expected.ok());
  EXPECT_EQ(source(), expected.value());
  EXPECT_EQ(io.out.str(), "");
}

}  // namespace
}  // namespace zelvo::wizard
