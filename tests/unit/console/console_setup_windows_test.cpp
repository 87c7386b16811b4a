#include "console/console_setup.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace zelvo::console {
namespace {

TEST(ConsoleSetupWindowsTest, ConsoleTakesUtf8BothWays) {
  prepare_console();
  EXPECT_EQ(GetConsoleOutputCP(), static_cast<UINT>(CP_UTF8));
  EXPECT_EQ(GetConsoleCP(), static_cast<UINT>(CP_UTF8));
}

}  // namespace
}  // namespace zelvo::console
