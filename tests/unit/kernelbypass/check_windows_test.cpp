/*
 * Checks that check_qxdpdk, on a machine without the product, prints one error line and throws
 * FatalExit with status 1.
 */
#include "kernelbypass/check.h"

#include <gtest/gtest.h>

#include <sstream>

#include "console/exit_status.h"
#include "host/windows_test_support.h"

namespace zelvo::kernelbypass {
namespace {

TEST(CheckQxdpdkWindows, MissingInstallKeyEndsTheRun) {
  // The lookup reads this machine's own registry, so an installed product would make the expected
  // failure impossible.
  if (host::testing::product_install_key_present()) GTEST_SKIP() << "the product is installed on this machine";
  console::StringSource input("");
  std::ostringstream out;
  console::Console console{input, out, false};
  std::unique_ptr<Package> package;
  try {
    check_qxdpdk(console, package);
    FAIL() << "the run went on";
  } catch (const FatalExit& fatal) {
    EXPECT_EQ(fatal.status, 1);
  }
  EXPECT_EQ(out.str(), "ERROR : Could not find the registry key SOFTWARE\\Nostrel\\ZelvoSuite\n");
}

}  // namespace
}  // namespace zelvo::kernelbypass
