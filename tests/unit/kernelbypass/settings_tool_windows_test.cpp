#include "kernelbypass/settings_tool.h"

#include <gtest/gtest.h>

#include <sstream>

#include "console/exit_status.h"
#include "host/files.h"
#include "host/windows/wide_text.h"
#include "host/windows_test_support.h"

namespace zelvo::kernelbypass {
namespace {

using host::testing::ScopedEnvironment;

// The real shell, quoting and reader, with a stand-in setup tool in a service
// folder whose path holds a blank; only the registry lookup is replaced.
class SettingsToolWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = host::TempDir::create("zelvo_setup_");
    ASSERT_TRUE(made) << made.error().message;
    folder_.emplace(std::move(made.value()));
    service_ = folder_->path() / L"Zelvo Suite" / L"norq";
    std::filesystem::create_directories(service_);
    std::filesystem::copy_file(host::testing::helper_program(L"zelvo_fake_tool"), service_ / L"qxconfig_setup.exe");
    start_ = std::filesystem::current_path();
    parts_ = real_settings_tool_parts();
    // Reads service_ when called, so no installed product is needed.
    parts_.get_norq_path = [this](console::Console&) { return service_; };
    log_.emplace(L"ZELVO_FAKE_TOOL_LOG_FILE", (folder_->path() / L"calls.log").wstring());
  }
  // A successful run leaves the process inside the temporary folder, which Windows could not
  // delete while it is the current directory.
  void TearDown() override { std::filesystem::current_path(start_); }

  void tool_writes(const std::string& settings) {
    ASSERT_TRUE(host::replace_file_atomically(folder_->path() / L"settings.txt", settings));
    output_.emplace(L"ZELVO_FAKE_TOOL_OUTPUT_FILE", (folder_->path() / L"settings.txt").wstring());
  }
  // A log that cannot be read counts as no calls and gives an empty string.
  std::string calls() const {
    const auto log = host::read_file(folder_->path() / L"calls.log");
    return log ? log.value() : "";
  }

  std::optional<host::TempDir> folder_;
  std::filesystem::path service_;
  std::filesystem::path start_;
  SettingsToolParts parts_;
  std::optional<ScopedEnvironment> log_;
  std::optional<ScopedEnvironment> output_;
  console::StringSource input_{""};
  std::ostringstream out_;
  console::Console console_{input_, out_, false};
};

TEST_F(SettingsToolWindows, RunsTheToolInTheServiceFolderAndReadsItsSettings) {
  tool_writes("reserved_nics = 0000:3b:00.0\r\nmemory_channels = 4\r\n");
  const config::Section settings = generate_qxdpdk_settings(console_, parts_);
  EXPECT_EQ(out_.str(), "");
  ASSERT_EQ(settings.size(), 2U);
  // Comparing the text form leaves the stored type open; it also shows that the carriage return is
  // not part of the value.
  EXPECT_EQ(config::text_form(*settings.find("reserved_nics")), "0000:3b:00.0");
  EXPECT_EQ(config::text_form(*settings.find("memory_channels")), "4");
  EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), service_));

  const std::string logged = calls();
  const std::string start = "--output-file|";
  ASSERT_EQ(logged.substr(0, start.size()), start) << logged;
  EXPECT_TRUE(logged.ends_with("\\qxtempconf.conf|--zelvo-silent\n")) << logged;
  // The log joins the arguments with a bar, so the path is what lies between "--output-file|" and
  // "|--zelvo-silent".
  const std::string settings_file = logged.substr(start.size(), logged.find("|--zelvo-silent") - start.size());
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(host::to_wide(settings_file)).parent_path()))
      << "the temporary folder is removed";
}

// The shell must not act on the characters of the temporary folder's path.
TEST_F(SettingsToolWindows, TemporaryFolderWithShellCharactersReachesTheToolWhole) {
  // In the Windows command shell & separates commands, ^ escapes the next character and
  // parentheses group commands. Unquoted, R&D would be cut after the R.
  for (const wchar_t* name : {L"R&D", L"x^y (1)", L"a)b"}) {
    const std::filesystem::path temp = folder_->path() / name;
    std::filesystem::create_directories(temp);
    // Windows looks at TMP before TEMP when it chooses the temporary folder; setting both leaves
    // no other choice. Both are restored at the end of each round.
    const ScopedEnvironment tmp(L"TMP", temp.wstring());
    const ScopedEnvironment temp_variable(L"TEMP", temp.wstring());
    // Removes the previous round's log, so the checks below read this round's call. Removing a
    // file that does not exist is no error, which covers the first round.
    std::filesystem::remove(folder_->path() / L"calls.log");
    tool_writes("reserved_nics = 0000:3b:00.0\r\n");
    const config::Section settings = generate_qxdpdk_settings(console_, parts_);
    EXPECT_EQ(out_.str(), "") << host::to_utf8(name);
    EXPECT_EQ(settings.size(), 1U) << host::to_utf8(name);
    const std::string logged = calls();
    const std::string expected_start = "--output-file|" + host::to_utf8(temp.wstring()) + "\\";
    EXPECT_EQ(logged.substr(0, expected_start.size()), expected_start) << logged;
    EXPECT_TRUE(logged.ends_with("\\qxtempconf.conf|--zelvo-silent\n")) << logged;
    // The call left the process in the service folder; the next round starts from the original
    // one.
    std::filesystem::current_path(start_);
  }
}

TEST_F(SettingsToolWindows, AFailingToolEndsTheRun) {
  tool_writes("");
  const ScopedEnvironment status(L"ZELVO_FAKE_TOOL_STATUS", L"3");
  try {
    generate_qxdpdk_settings(console_, parts_);
    FAIL() << "the run went on";
  } catch (const FatalExit& fatal) {
    // The run ends with its own status 1; the tool's 3 appears only in the message.
    EXPECT_EQ(fatal.status, 1);
  }
  EXPECT_EQ(out_.str(), "ERROR : Could not generate DPDK config - qxconfig_setup.exe ended with status 3\n");
  EXPECT_EQ(std::filesystem::current_path(), start_);
}

}  // namespace
}  // namespace zelvo::kernelbypass
