#include "console/console_setup.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace zelvo::console {
namespace {

// A console of the test's own when it runs without one (its output piped),
// so the code pages have something to belong to.
class OwnConsole {
 public:
  OwnConsole() : allocated_(GetConsoleWindow() == nullptr && GetConsoleOutputCP() == 0 && AllocConsole() != FALSE) {}
  OwnConsole(const OwnConsole&) = delete;
  OwnConsole& operator=(const OwnConsole&) = delete;
  ~OwnConsole() {
    if (allocated_) FreeConsole();
  }

 private:
  bool allocated_;
};

TEST(ConsoleSetupWindowsTest, ConsoleTakesUtf8BothWays) {
  const OwnConsole console;
  if (GetConsoleOutputCP() == 0) GTEST_SKIP() << "no console can be had here";
  SetConsoleOutputCP(437);
  SetConsoleCP(437);
  prepare_console();
  EXPECT_EQ(GetConsoleOutputCP(), static_cast<UINT>(CP_UTF8));
  EXPECT_EQ(GetConsoleCP(), static_cast<UINT>(CP_UTF8));
}

}  // namespace
}  // namespace zelvo::console
