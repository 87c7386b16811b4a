/*
 * Runs the Windows restart sequence through the real shell, with a helper program copied in as
 * sc.exe. The fixture points PATH at a temporary folder and tells the helper, through environment
 * variables, where to log its calls and what to print.
 */
#include "app/service_restart.h"

#include <gtest/gtest.h>

#include <sstream>

#include "host/files.h"
#include "host/windows_test_support.h"

namespace zelvo::app {
namespace {

using host::testing::ScopedEnvironment;

// A folder whose stand-in sc.exe is the only program the shell can find; it
// logs its arguments and answers every call with a stopped service.
class ServiceRestartWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = host::TempDir::create("zelvo_sc_");
    ASSERT_TRUE(made) << made.error().message;
    folder_.emplace(std::move(made.value()));
    std::filesystem::copy_file(host::testing::helper_program(L"zelvo_fake_tool"), folder_->path() / L"sc.exe");
    // The text holds both STATE and STOPPED, so the first poll already ends the wait.
    ASSERT_TRUE(host::replace_file_atomically(folder_->path() / L"query.txt",
                                              "SERVICE_NAME: NOSTREL Norq\r\n        STATE              : 1  STOPPED\r\n"));
    path_.emplace(L"PATH", folder_->path().wstring());
    log_.emplace(L"ZELVO_FAKE_TOOL_LOG_FILE", (folder_->path() / L"calls.log").wstring());
    output_.emplace(L"ZELVO_FAKE_TOOL_OUTPUT_FILE", (folder_->path() / L"query.txt").wstring());
  }
  std::string calls() const {
    const auto log = host::read_file(folder_->path() / L"calls.log");
    // A log that cannot be read counts as empty, so a run without calls shows up as a failed
    // comparison.
    return log ? log.value() : "";
  }

  // Optional because they are filled in SetUp. Members are destroyed in reverse order, so the
  // environment objects go before the folder they refer to.
  std::optional<host::TempDir> folder_;
  std::optional<ScopedEnvironment> path_;
  std::optional<ScopedEnvironment> log_;
  std::optional<ScopedEnvironment> output_;
};

TEST_F(ServiceRestartWindows, StopsPollsAndStartsTheServiceThroughTheShell) {
  // Both modes must behave alike, since DPDK mode leads to a reboot on Linux only. Removing the
  // log keeps the calls of one mode out of the other's comparison.
  for (const bool dpdk_mode : {false, true}) {
    std::filesystem::remove(folder_->path() / L"calls.log");
    console::StringSource input("");
    std::ostringstream out;
    console::Console console{input, out, false};
    run::RunState state(console);
    state.dpdk_mode = dpdk_mode;
    restart_service_or_reboot(state);
    EXPECT_EQ(out.str(), "The NOSTREL Norq service has been stopped.\n");
    // The service name must arrive as one argument despite its space.
    EXPECT_EQ(calls(), "stop|NOSTREL Norq\nquery|NOSTREL Norq\nstart|NOSTREL Norq\n");
  }
}

}  // namespace
}  // namespace zelvo::app
